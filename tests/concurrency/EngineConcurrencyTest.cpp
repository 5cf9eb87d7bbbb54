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
}

TEST (EngineConcurrency, ChangesLoadsAndBlocksAtOnceEndWithTheNewestSettings)
{
    Rig rig;
    auto& processor = *rig.processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> outputFinite { true };
    std::atomic<int> blocksRun { 0 };
    std::atomic<int> othersRunning { 3 };

    // The audio thread: blocks of changing size, so that the engine is also prepared again on it.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);

        // At least 600 blocks, and on for as long as the other threads run (bounded all the same).
        for (int b = 0; b < 600 || (othersRunning.load() > 0 && b < 100000); ++b)
        {
            const auto size = (b / 50) % 2 == 0 ? 256 : 200;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    block.setSample (channel, i, random.nextFloat() * 0.2f - 0.1f);

            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, size);
            processor.processBlock (view, midi);

            if (! allFinite (view))
                outputFinite = false;

            ++blocksRun;
        }
    });

    // Two host threads automating engine parameters.
    auto automation = [&] (unsigned int seed)
    {
        std::mt19937 random (seed);

        for (int i = 0; i < 300; ++i)
        {
            auto* parameter = processor.valueTreeState.getParameter (automatedIds[(int) (random() % (unsigned) automatedIds.size())]);
            parameter->setValueNotifyingHost ((float) (random() % 1001) / 1000.0f);

            if (i % 8 == 0)
                std::this_thread::yield();
        }

        --othersRunning;
    };

    std::thread host1 (automation, 11u);
    std::thread host2 (automation, 23u);

    // The message thread's slot panels loading other positions.
    const juce::StringArray positions { "Z00_XC00_W00", "Z01_XL03_W01", "Z02_XR06_W02", "Z00_XR01_W00", "Z01_XL01_W00" };
    juce::String lastPosition[2];

    std::thread panels ([&]
    {
        for (int i = 0; i < 40; ++i)
        {
            const auto slot = 1 + i % 2;
            const auto position = positions[i % positions.size()];
            const auto cabinet = slot == 1 ? defaultCabinet1 : defaultCabinet2;
            rig.engine().loadIR (cabinet, 8, position, juce::String (slot));
            lastPosition[slot - 1] = position;
        }

        --othersRunning;
    });

    audio.join();
    host1.join();
    host2.join();
    panels.join();

    EXPECT_TRUE (outputFinite.load());
    EXPECT_GE (blocksRun.load(), 600);

    // The last render must be the one of the final settings and the final slot loads: a fresh
    // engine given the same values and positions renders the same response. The engine's worker
    // renders the changes made on the audio and host threads.
    ASSERT_TRUE (rig.engine().waitForIdle());
    juce::AudioBuffer<float> stressed;
    ASSERT_TRUE (rig.engine().copyExportImpulseResponse (stressed));

    PluginAudioProcessor reference;
    copyAllParameters (processor, reference);
    reference.prepareToPlay (48000.0, 200);

    for (int slot = 1; slot <= 2; ++slot)
        reference.dspEngine->loadIR (slot == 1 ? defaultCabinet1 : defaultCabinet2, 8, lastPosition[slot - 1], juce::String (slot));

    juce::AudioBuffer<float> expected;
    ASSERT_TRUE (reference.dspEngine->copyExportImpulseResponse (expected));

    // The filters carry a decayed tail from render to render, hence the small tolerance.
    EXPECT_LT (maxDifference (stressed, 0, expected, 0, DSPmain::irLength), 1.0e-4f);
    EXPECT_GT (expected.getMagnitude (0, 0, DSPmain::irLength), 1.0e-3f);

    // And the audio thread goes on with it.
    juce::AudioBuffer<float> block (2, 200);
    juce::MidiBuffer midi;

    for (int b = 0; b < 20; ++b)
    {
        block.clear();
        block.setSample (0, 0, 1.0f);
        processor.processBlock (block, midi);
        EXPECT_TRUE (allFinite (block));
    }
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
