#include "dsp/EngineRig.h"
#include "dsp/HeldEntryReading.h"

#include <thread>

using namespace EngineRig;

// Loads that pass their time limit while the audio thread plays, a host moves both slots'
// microphones and slot panels load positions: every load leaves its slot with what it held, no more
// reads run than the engine allows at once, and the engine goes while reads are still held, one of
// them waited for by the worker, which then finish alone. The reads left behind run beside the
// worker, the audio thread and the destruction, so the sanitizers see any sharing.
TEST (BoundedLoadThreads, LoadsLeftBehindRunBesideTheEngineAndItsDestruction)
{
    Rig rig;
    auto& processor = *rig.processor;
    processor.prepareToPlay (48000.0, 256);
    rig.loadBothSlots();
    ASSERT_TRUE (rig.engine().waitForIdle());

    HeldEntryReading held;
    rig.engine().setEntryReading (held.reading());
    rig.engine().setLoadTimeLimit (5);

    // Should a load or the destruction wait for the held loads after all, the guard lets them go,
    // so that the test fails instead of hanging.
    HeldEntryReading::Watchdog guard (held);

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
            setByHost (processor, i % 2 == 0 ? "micAimX1" : "micAimX2", (float) (i % 13 - 6));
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
    expectSlotHolds (rig, 1, defaultSlot (1));
    expectSlotHolds (rig, 2, defaultSlot (2));
    EXPECT_GT (held.state->inside.load(), 0);

    EXPECT_LE (held.state->inside.load(), EntryReads::maxRunning);

    // One more load, which the worker is waiting for when the engine goes: the held reads are let
    // go so that it can start, and it is held by a reading of its own, whose time limit is far
    // beyond the guard's, so only the engine's going can end the wait. A pass waits for its reads
    // while somebody waits for it, even one who gave up waiting.
    // (Reads that had to wait for another read of their archive start once it ends, still with
    // the held reading, which lets them through from now on.)
    held.release();
    ASSERT_TRUE (held.state->allLeft.wait (60000));
    ASSERT_TRUE (rig.engine().waitForIdle());

    HeldEntryReading last;
    HeldEntryReading::Watchdog lastGuard (last);
    rig.engine().setEntryReading (last.reading());
    rig.engine().setLoadTimeLimit (60 * 60 * 1000);

    setByHost (processor, "micAimX1", 6.0f);
    runOneBlock (processor, 2, 256);
    ASSERT_TRUE (last.state->entered.wait (60000));
    EXPECT_FALSE (rig.engine().waitForIdle (100));

    rig.processor.reset();
    guard.stop();
    lastGuard.stop();

    EXPECT_FALSE (guard.hadToReleaseLoads()) << "the engine waited for its loads";
    EXPECT_FALSE (lastGuard.hadToReleaseLoads()) << "the engine waited for its loads";
    EXPECT_GT (last.state->inside.load(), 0);

    last.release();
    EXPECT_TRUE (last.state->allLeft.wait (60000));
    EXPECT_EQ (last.state->inside.load(), 0);
}

// Reads that end on their own threads while the audio thread plays, a host moves both slots'
// microphones, slot panels load positions and the export copies the response: every one of them
// looks at the reads they share while reads start, pass their time limit and end. In the end both
// slots hold what their parameters name.
TEST (BoundedLoadThreads, ReadsEndWhileEveryCallerLooksAtThem)
{
    Rig rig;
    auto& processor = *rig.processor;
    auto& engine = rig.engine();
    processor.prepareToPlay (48000.0, 256);
    rig.silentBlock();

    // Many reads pass their time limit and are only looked at from then on, until they end.
    engine.setLoadTimeLimit (5);
    engine.setEntryReading ([] (const IrEntryReader::Location& location, juce::AudioBuffer<float>& destination, int maxSamples)
    {
        juce::Thread::sleep (juce::Random().nextInt (20));
        return IrEntryReader::readAt (location, destination, maxSamples);
    });

    std::atomic<int> othersRunning { 3 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;

        for (int b = 0; othersRunning.load() > 0 && b < 100000; ++b)
        {
            block.clear();
            processor.processBlock (block, midi);
            std::this_thread::yield();
        }
    });

    std::thread host ([&]
    {
        juce::Random random (11);

        for (int i = 0; i < 80; ++i)
        {
            setByHost (processor, i % 2 == 0 ? "micAimX1" : "micAimX2", (float) (random.nextInt (13) - 6));
            juce::Thread::sleep (random.nextInt (4));
        }

        --othersRunning;
    });

    std::thread panels ([&]
    {
        juce::Random random (12);

        for (int i = 0; i < 30; ++i)
        {
            const auto slot = 1 + i % 2;
            engine.loadIR (slot == 1 ? defaultCabinet1 : defaultCabinet2, slot == 1 ? defaultMicrophone1 : defaultMicrophone2,
                           positionId (0, random.nextInt (13) - 6, 0), juce::String (slot));
        }

        --othersRunning;
    });

    std::thread exports ([&]
    {
        juce::AudioBuffer<float> exported;

        // A read past its limit leaves nothing to export; otherwise the response is there whole.
        for (int i = 0; i < 15; ++i)
        {
            const auto copy = engine.copyExportImpulseResponse (exported);
            EXPECT_NE (copy, DSPmain::ExportCopy::nothingToExport);

            if (copy == DSPmain::ExportCopy::copied)
                EXPECT_EQ (exported.getNumSamples(), DSPmain::irLength);
        }

        --othersRunning;
    });

    audio.join();
    host.join();
    panels.join();
    exports.join();

    const auto wanted = [&] (int slot)
    {
        const auto text = juce::String (slot);
        return expectedSlot (knownEntry (slot == 1 ? defaultCabinet1 : defaultCabinet2, slot == 1 ? defaultMicrophone1 : defaultMicrophone2,
                                         positionId (0, (int) getParameter (processor, "micAimX" + text), 0)), 0);
    };

    const auto holdWanted = [&] { return slotHolds (rig, 1, wanted (1)) && slotHolds (rig, 2, wanted (2)); };

    EXPECT_TRUE (playUntil (processor, holdWanted, 256));
    EXPECT_TRUE (engine.waitForIdle());
}
