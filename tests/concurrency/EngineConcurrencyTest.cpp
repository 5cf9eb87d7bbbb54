#include "dsp/EngineCurves.h"
#include "dsp/EngineRig.h"

#include <random>
#include <thread>

using namespace EngineRig;

namespace
{
    const juce::StringArray automatedIds { "volume1", "volume2", "pan1", "pan2", "bypass1", "mix", "lowcut1", "lowcut2",
                                           "highcut1", "highcut2", "phase2", "swap1", "easySlider1", "bass", "mid",
                                           "treble", "freq", "gain", "listen", "wowfx", "magic" };

    /** A host thread's automation: random values of random engine parameters, one after another. */
    void automateRandomly (PluginAudioProcessor& processor, unsigned int seed, int numChanges)
    {
        std::mt19937 random (seed);

        for (int i = 0; i < numChanges; ++i)
        {
            auto* parameter = processor.valueTreeState.getParameter (automatedIds[(int) (random() % (unsigned) automatedIds.size())]);
            parameter->setValueNotifyingHost ((float) (random() % 1001) / 1000.0f);

            if (i % 8 == 0)
                std::this_thread::yield();
        }
    }
}

TEST (EngineConcurrency, ChangesLoadsAndBlocksAtOnceEndWithTheNewestSettings)
{
    Rig rig;
    auto& processor = *rig.processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> outputFinite { true };
    std::atomic<int> blocksRun { 0 };
    std::atomic<int> othersRunning { 3 };

    // The audio thread: blocks of two sizes, the larger one the prepared size.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);

        // At least 600 blocks, and on for as long as the other threads run (bounded all the same).
        for (int b = 0; b < 600 || (othersRunning.load() > 0 && b < 100000); ++b)
        {
            const auto size = (b / 50) % 2 == 0 ? 256 : 200;
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, size);
            fillWithNoise (view, random, 0.1f);
            processor.processBlock (view, midi);

            if (! allFinite (view))
                outputFinite = false;

            ++blocksRun;
        }
    });

    // Two host threads automating engine parameters.
    auto automation = [&] (unsigned int seed)
    {
        automateRandomly (processor, seed, 300);
        --othersRunning;
    };

    std::thread host1 (automation, 11u);
    std::thread host2 (automation, 23u);

    // The message thread's slot panels moving their microphones as a person does: the parameters
    // first, then the load of the entry the panel shows.
    struct Position { int micAimZ, micAimX, micDegree; };
    const Position positions[] = { { 0, 0, 0 }, { -1, -3, 1 }, { -2, 6, 2 }, { 0, 1, 0 }, { -1, -1, 0 } };

    std::thread panels ([&]
    {
        for (int i = 0; i < 40; ++i)
        {
            const auto slot = 1 + i % 2;
            const auto& position = positions[(size_t) i % std::size (positions)];
            const auto cabinet = slot == 1 ? defaultCabinet1 : defaultCabinet2;
            setByHost (processor, "microphones" + juce::String (slot), 8.0f);
            setPositionByHost (processor, slot, position.micAimZ, position.micAimX, position.micDegree);
            rig.engine().loadIR (cabinet, 8, positionId (position.micAimZ, position.micAimX, position.micDegree), juce::String (slot));
        }

        --othersRunning;
    });

    audio.join();
    host1.join();
    host2.join();
    panels.join();

    EXPECT_TRUE (outputFinite.load());
    EXPECT_GE (blocksRun.load(), 600);

    // What plays in the end is what a fresh processor renders for the final parameters: the final
    // values of the automated parameters and the entries the slots' parameters name.
    const auto expected = freshRender (processor);
    ASSERT_GT (expected.getMagnitude (0, 0, DSPmain::irLength), 1.0e-4f);
    EXPECT_LT (worstDifferenceAfterSettling (processor, expected, 2, 256, 400, 3.0e-5f), 3.0e-5f);
}

// Hosts move the slots' microphones from two threads while the audio thread plays: the worker
// follows the parameters, and once everything is done each slot holds the entry its parameters
// name, rendered as a fresh engine renders it.
TEST (EngineConcurrency, HostPositionChangesDuringPlaybackEndWithTheParametersEntries)
{
    Rig rig;
    auto& processor = *rig.processor;
    processor.prepareToPlay (48000.0, 128);
    rig.silentBlock (2, 128);

    std::atomic<int> hostsRunning { 2 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 128);
        juce::MidiBuffer midi;

        for (int b = 0; b < 400 || (hostsRunning.load() > 0 && b < 100000); ++b)
        {
            block.clear();
            block.setSample (0, 0, 0.5f);
            processor.processBlock (block, midi);
        }
    });

    const juce::StringArray positionIds { "micAimX1", "micAimZ1", "micDegree1", "micAimX2", "micAimZ2", "micDegree2", "offset1" };

    auto host = [&] (unsigned int seed)
    {
        std::mt19937 random (seed);

        for (int i = 0; i < 200; ++i)
        {
            auto* parameter = processor.valueTreeState.getParameter (positionIds[(int) (random() % (unsigned) positionIds.size())]);
            parameter->setValueNotifyingHost ((float) (random() % 1001) / 1000.0f);

            if (i % 4 == 0)
                std::this_thread::yield();
        }

        --hostsRunning;
    };

    std::thread host1 (host, 5u), host2 (host, 17u);
    host1.join();
    host2.join();
    audio.join();

    ASSERT_TRUE (rig.engine().waitForIdle());

    for (int slot = 1; slot <= 2; ++slot)
    {
        const auto text = juce::String (slot);
        const auto position = positionId ((int) getParameter (processor, "micAimZ" + text), (int) getParameter (processor, "micAimX" + text),
                                          (int) getParameter (processor, "micDegree" + text));
        const auto cabinet = slot == 1 ? defaultCabinet1 : defaultCabinet2;
        const auto microphone = slot == 1 ? defaultMicrophone1 : defaultMicrophone2;
        const auto offset = slot == 1 ? EngineCurves::offsetSamples ((int) getParameter (processor, "offset1")) : 0;

        juce::AudioBuffer<float> held;
        rig.engine().copySlotBuffer (slot, held);
        EXPECT_EQ (maxDifference (held, 0, expectedSlot (knownEntry (cabinet, microphone, position), offset), 0, DSPmain::irLength), 0.0f)
            << "slot " << slot << " " << position;
    }
}

// An export (offline blocks, each handing its response over before it plays) while a host thread
// automates and a slot panel moves its microphone: nothing is shared without guard, the output
// stays finite, and in the end the export plays what a fresh processor renders for the final
// settings.
TEST (EngineConcurrency, OfflineBlocksBesideHostChangesAndPanelLoads)
{
    Rig rig;
    auto& processor = *rig.processor;
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> outputFinite { true };
    std::atomic<int> othersRunning { 2 };

    std::thread offline ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (9);

        for (int b = 0; b < 300 || (othersRunning.load() > 0 && b < 20000); ++b)
        {
            fillWithNoise (block, random, 0.1f);

            processor.processBlock (block, midi);

            if (! allFinite (block))
                outputFinite = false;
        }
    });

    std::thread host ([&]
    {
        automateRandomly (processor, 31u, 200);
        --othersRunning;
    });

    std::thread panel ([&]
    {
        for (int i = 0; i < 10; ++i)
        {
            const auto x = i % 13 - 6;
            setByHost (processor, "micAimX1", (float) x);
            rig.engine().loadIR (defaultCabinet1, defaultMicrophone1, positionId (0, x, 0), "1");
        }

        --othersRunning;
    });

    offline.join();
    host.join();
    panel.join();

    EXPECT_TRUE (outputFinite.load());

    // The automation may end on a quiet setting: the tolerance follows the response's level.
    const auto expected = freshRender (processor);
    const auto peak = juce::jmax (expected.getMagnitude (0, 0, DSPmain::irLength), expected.getMagnitude (1, 0, DSPmain::irLength));
    ASSERT_GT (peak, 1.0e-6f);
    EXPECT_LT (worstDifferenceAfterSettling (processor, expected, 2, 256, 400, 1.0e-3f * peak), 1.0e-3f * peak);
}

// Two instances with all four slots on one cabinet, over a share whose reads take a few
// milliseconds: hosts move every slot's microphone while both audio threads play and a slot
// panel loads what it shows into one of them. The reads of the one archive run side by side and
// end while every caller looks at them; in the end every slot holds what its parameters name.
TEST (EngineConcurrency, SlotsOfOneCabinetInTwoInstancesUnderAutomationAndPanelLoads)
{
    Rig rig;
    PluginAudioProcessor second;
    PluginAudioProcessor* instances[] { rig.processor.get(), &second };

    const auto slowShare = [] (const IrEntryReader::Location& location, juce::AudioBuffer<float>& destination, int maxSamples)
    {
        juce::Thread::sleep (3);
        return IrEntryReader::readAt (location, destination, maxSamples);
    };

    for (auto* instance : instances)
    {
        setByHost (*instance, "cabinets2", (float) defaultCabinet1);
        instance->dspEngine->setEntryReading (slowShare);
        instance->prepareToPlay (48000.0, 128);
        settle (*instance, 2, 128);
    }

    std::atomic<int> othersRunning { 3 };
    std::vector<std::thread> threads;

    for (auto* instance : instances)
    {
        threads.emplace_back ([instance, &othersRunning]
        {
            juce::AudioBuffer<float> block (2, 128);
            juce::MidiBuffer midi;

            for (int b = 0; b < 300 || (othersRunning.load() > 0 && b < 100000); ++b)
            {
                block.clear();
                block.setSample (0, 0, 0.5f);
                instance->processBlock (block, midi);
            }
        });

        threads.emplace_back ([instance, &othersRunning, seed = instance == &second ? 11u : 3u]
        {
            std::mt19937 random (seed);
            const juce::StringArray ids { "micAimX1", "micAimZ1", "micAimX2", "micDegree2" };

            for (int i = 0; i < 150; ++i)
            {
                auto* parameter = instance->valueTreeState.getParameter (ids[(int) (random() % (unsigned) ids.size())]);
                parameter->setValueNotifyingHost ((float) (random() % 1001) / 1000.0f);
                std::this_thread::sleep_for (std::chrono::microseconds (random() % 2000));
            }

            --othersRunning;
        });
    }

    // The slot panel of the second instance's slot 2: its controls set the parameters, then it loads.
    threads.emplace_back ([&second, &othersRunning]
    {
        std::mt19937 random (29u);

        for (int i = 0; i < 30; ++i)
        {
            const auto x = (int) (random() % 13) - 6;
            setByHost (second, "micAimX2", (float) x);
            second.dspEngine->loadIR (defaultCabinet1, defaultMicrophone2,
                                      positionId ((int) getParameter (second, "micAimZ2"), (int) getParameter (second, "micAimX2"),
                                                  (int) getParameter (second, "micDegree2")),
                                      "2");
        }

        --othersRunning;
    });

    for (auto& thread : threads)
        thread.join();

    for (auto* instance : instances)
    {
        ASSERT_TRUE (instance->dspEngine->waitForIdle());

        for (int slot = 1; slot <= 2; ++slot)
        {
            const auto text = juce::String (slot);
            const auto position = positionId ((int) getParameter (*instance, "micAimZ" + text), (int) getParameter (*instance, "micAimX" + text),
                                              (int) getParameter (*instance, "micDegree" + text));
            const auto microphone = slot == 1 ? defaultMicrophone1 : defaultMicrophone2;

            juce::AudioBuffer<float> held;
            instance->dspEngine->copySlotBuffer (slot, held);
            EXPECT_EQ (maxDifference (held, 0, expectedSlot (knownEntry (defaultCabinet1, microphone, position), 0), 0, DSPmain::irLength), 0.0f)
                << "slot " << slot << " " << position;
        }
    }
}
