#include "dsp/EngineRig.h"
#include "dsp/HeldEntryReading.h"

using namespace EngineRig;

// A load that never ends does not hold the engine's destruction, even while the worker waits for
// it: the destructor returns while the load is still stuck, and the load, let go afterwards,
// finishes alone without touching the engine that is gone (the sanitizers would see it).
TEST (BoundedLoads, TheEngineGoesWhileALoadIsStuck)
{
    Rig rig;

    // The time limit is far beyond the guard's below, so only the engine's going can end the wait.
    HeldEntryReading stuck;
    rig.engine().setEntryReading (stuck.reading());
    rig.engine().setLoadTimeLimit (60 * 60 * 1000);

    // The preparation reads both slots for a short while; the first load sticks. A pass waits for
    // its loads while somebody waits for it, even one who gave up waiting.
    rig.processor->prepareToPlay (48000.0, 512);
    runOneBlock (*rig.processor);
    ASSERT_TRUE (stuck.state->entered.wait (60000));
    EXPECT_FALSE (rig.engine().waitForIdle (100));

    // Should the destructor wait for the load after all, the guard lets the load go so that the
    // test fails instead of hanging.
    HeldEntryReading::Watchdog guard (stuck);
    rig.processor.reset();
    guard.stop();

    EXPECT_FALSE (guard.hadToReleaseLoads());
    EXPECT_FALSE (stuck.state->left.wait (0)) << "the load ended before the engine went";

    stuck.release();
    EXPECT_TRUE (stuck.state->left.wait (60000));
}

// A load that takes longer than its time limit (a slow or waking disk) leaves its slot with what it
// held, whether the worker or a slot panel made it, and the engine goes on rendering. The load is
// tried again later: once the entry can be read, the slot holds it. (Only an entry that cannot be
// read at all silences its slot.)
TEST (BoundedLoads, ALoadPastItsTimeLimitKeepsTheSlotAndIsTriedAgain)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    rig.silentBlock();

    HeldEntryReading stuck;
    rig.engine().setEntryReading (stuck.reading());
    rig.engine().setLoadTimeLimit (50);

    // The worker's load for a parameter change.
    setByHost (*rig.processor, "micAimX2", 4.0f);
    ASSERT_TRUE (stuck.state->entered.wait (60000));
    rig.silentBlock();
    expectSlotHolds (rig, 2, defaultSlot (2));

    // A slot panel's load of the entry its parameters name.
    setByHost (*rig.processor, "micAimX1", 3.0f);
    rig.engine().loadIR (defaultCabinet1, defaultMicrophone1, "Z00_XR03_W00", "1");
    expectSlotHolds (rig, 1, defaultSlot (1));
    EXPECT_FALSE (stuck.state->left.wait (0));

    // The disk answers again: the loads are tried again and go through.
    const auto wanted1 = expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1, "Z00_XR03_W00"), 0);
    const auto wanted2 = expectedSlot (knownEntry (defaultCabinet2, defaultMicrophone2, "Z00_XR04_W00"), 0);
    stuck.release();
    EXPECT_TRUE (playUntil (*rig.processor, [&] { return slotHolds (rig, 1, wanted1) && slotHolds (rig, 2, wanted2); }));

    // And new changes load at once again.
    rig.engine().setEntryReading (IrEntryReader::readAt);
    rig.engine().setLoadTimeLimit (DSPmain::defaultLoadTimeLimitMs);
    rig.set ("micAimX2", 5.0f);
    rig.silentBlock();
    expectSlotHolds (rig, 2, expectedSlot (knownEntry (defaultCabinet2, defaultMicrophone2, "Z00_XR05_W00"), 0));
}

// An export waits for a slow load to its time limit: the first block after the change already plays
// the entry that took nearly the whole limit to read.
TEST (BoundedLoads, AnExportWaitsForASlowLoadToItsLimit)
{
    Rig rig;
    rig.processor->setNonRealtime (true);
    rig.processor->prepareToPlay (48000.0, 512);
    rig.silentBlock();

    constexpr int limitMs = 11000, readMs = 10300;
    rig.engine().setLoadTimeLimit (limitMs);
    rig.engine().setEntryReading ([] (const IrEntryReader::Location& location, juce::AudioBuffer<float>& destination, int maxSamples)
    {
        juce::Thread::sleep (readMs);
        return IrEntryReader::readAt (location, destination, maxSamples);
    });

    setByHost (*rig.processor, "micAimX1", 3.0f);
    runOneBlock (*rig.processor);

    expectSlotHolds (rig, 1, expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1, "Z00_XR03_W00"), 0));
}
