#include "dsp/EngineRig.h"

#include <thread>

using namespace EngineRig;

namespace
{
    /** An entry reading that holds every load until the test lets them all go, counting the loads
        still inside. What it shares with the test lives as long as either of them, since loads
        that are not waited for any more outlive the engine. */
    struct HeldReadings
    {
        struct State
        {
            juce::WaitableEvent entered, release { true }, allLeft { true };
            std::atomic<int> inside { 0 }, started { 0 };
        };

        std::shared_ptr<State> state = std::make_shared<State>();

        DSPmain::EntryReading reading() const
        {
            return [s = state] (const IrEntryReader::Location& location, juce::AudioBuffer<float>& destination, int maxSamples)
            {
                ++s->inside;
                ++s->started;
                s->entered.signal();
                s->release.wait();
                const auto result = IrEntryReader::readAt (location, destination, maxSamples);

                if (--s->inside == 0)
                    s->allLeft.signal();

                return result;
            };
        }
    };

    /** Sets a parameter as a host does, without waiting for the engine. */
    void automate (PluginAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    bool isSilent (DSPmain& engine, int slot)
    {
        juce::AudioBuffer<float> buffer;
        engine.copySlotBuffer (slot, buffer);
        return buffer.getNumSamples() > 0 && buffer.getMagnitude (0, 0, buffer.getNumSamples()) == 0.0f;
    }
}

// Loads that pass their time limit while the audio thread plays, a host moves both slots'
// microphones and slot panels load positions: every load is dropped and leaves its slot silent,
// and the engine goes while loads are still held, which then finish alone. The loads left behind
// run beside the worker, the audio thread and the destruction, so the sanitizers see any sharing.
TEST (BoundedLoadThreads, LoadsLeftBehindRunBesideTheEngineAndItsDestruction)
{
    Rig rig;
    auto& processor = *rig.processor;
    processor.prepareToPlay (48000.0, 256);
    rig.loadBothSlots();
    ASSERT_TRUE (rig.engine().waitForIdle());

    HeldReadings held;
    rig.engine().setEntryReading (held.reading());
    rig.engine().setLoadTimeLimit (5);

    // Should a load or the destruction wait for the held loads after all, the guard lets them go,
    // so that the test fails instead of hanging.
    juce::WaitableEvent finished;
    std::atomic<bool> guardHadToRelease { false };
    std::thread guard ([&]
    {
        if (! finished.wait (60000))
        {
            guardHadToRelease = true;
            held.state->release.signal();
        }
    });

    std::atomic<bool> outputFinite { true };
    std::atomic<int> othersRunning { 2 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;

        for (int b = 0; b < 300 || (othersRunning.load() > 0 && b < 100000); ++b)
        {
            block.clear();
            block.setSample (0, 0, 0.5f);
            processor.processBlock (block, midi);

            if (! allFinite (block))
                outputFinite = false;
        }
    });

    std::thread host ([&]
    {
        for (int i = 0; i < 60; ++i)
        {
            automate (processor, i % 2 == 0 ? "micAimX1" : "micAimX2", (float) (i % 13 - 6));
            std::this_thread::yield();
        }

        --othersRunning;
    });

    std::thread panels ([&]
    {
        const juce::StringArray positions { "Z00_XC00_W00", "Z01_XL03_W01", "Z02_XR06_W02" };

        for (int i = 0; i < 12; ++i)
        {
            const auto slot = 1 + i % 2;
            rig.engine().loadIR (slot == 1 ? defaultCabinet1 : defaultCabinet2, slot == 1 ? defaultMicrophone1 : defaultMicrophone2,
                                 positions[i % positions.size()], juce::String (slot));
        }

        --othersRunning;
    });

    audio.join();
    host.join();
    panels.join();

    EXPECT_TRUE (outputFinite.load());
    EXPECT_TRUE (rig.engine().waitForIdle());
    EXPECT_TRUE (isSilent (rig.engine(), 1));
    EXPECT_TRUE (isSilent (rig.engine(), 2));
    EXPECT_GT (held.state->inside.load(), 0);

    // One more load that the worker is still waiting for when the engine goes; its time limit is
    // far beyond the guard's, so only the engine's going can end the wait.
    rig.engine().setLoadTimeLimit (60 * 60 * 1000);
    const auto startedBefore = held.state->started.load();
    automate (processor, "micAimX1", 6.0f);

    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        block.clear();
        processor.processBlock (block, midi);
    }

    while (held.state->started.load() == startedBefore && held.state->entered.wait (60000))
    {
    }

    EXPECT_GT (held.state->started.load(), startedBefore);

    rig.processor.reset();
    finished.signal();
    guard.join();

    EXPECT_FALSE (guardHadToRelease.load()) << "the engine waited for its loads";
    EXPECT_GT (held.state->inside.load(), 0);

    held.state->release.signal();
    EXPECT_TRUE (held.state->allLeft.wait (60000));
    EXPECT_EQ (held.state->inside.load(), 0);
}
