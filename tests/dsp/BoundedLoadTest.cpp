#include "dsp/EngineRig.h"
#include "dsp/HeldEntryReading.h"

using namespace EngineRig;

// A load that never ends does not hold the engine's destruction: the destructor returns while the
// load is still stuck, and the load, let go afterwards, finishes alone without touching the engine
// that is gone (the sanitizers would see it).
TEST (BoundedLoads, TheEngineGoesWhileALoadIsStuck)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);

    // The time limit is far beyond the guard's below, so only the engine's going can end the wait.
    HeldEntryReading stuck;
    rig.engine().setEntryReading (stuck.reading());
    rig.engine().setLoadTimeLimit (60 * 60 * 1000);

    // The first block asks the worker for both slots; its first load sticks.
    runOneBlock (*rig.processor);
    ASSERT_TRUE (stuck.state->entered.wait (60000));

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

// A load that takes longer than its time limit leaves its slot silent, as an unreadable entry
// does, on the message thread and on the worker alike; the engine goes on loading and rendering,
// and what the late load brings is dropped.
TEST (BoundedLoads, ALoadPastItsTimeLimitLeavesTheSlotSilent)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    rig.silentBlock();

    HeldEntryReading stuck;
    rig.engine().setEntryReading (stuck.reading());
    rig.engine().setLoadTimeLimit (50);

    const auto silence = silentSlot();

    // A slot panel's load.
    rig.engine().loadIR (defaultCabinet1, 8, "Z02_XR03_W01", "1");
    ASSERT_TRUE (stuck.state->entered.wait (0));
    EXPECT_EQ (maxDifference (slotOf (rig, 1), 0, silence, 0, DSPmain::irLength), 0.0f);
    EXPECT_EQ (maxDifference (slotOf (rig, 2), 0, defaultSlot (2), 0, DSPmain::irLength), 0.0f);
    EXPECT_TRUE (rig.engine().slot1Loaded.load());

    // The worker's load for a parameter change.
    rig.set ("micAimX2", 4.0f);
    rig.silentBlock();
    EXPECT_EQ (maxDifference (slotOf (rig, 2), 0, silence, 0, DSPmain::irLength), 0.0f);
    EXPECT_FALSE (stuck.state->left.wait (0));

    // Let the late loads finish; nothing of theirs arrives, and loads work again.
    stuck.release();
    ASSERT_TRUE (stuck.state->left.wait (60000));
    rig.engine().setEntryReading (IrEntryReader::readAt);
    rig.engine().setLoadTimeLimit (DSPmain::defaultLoadTimeLimitMs);

    EXPECT_EQ (maxDifference (slotOf (rig, 1), 0, silence, 0, DSPmain::irLength), 0.0f);

    rig.engine().loadIR (defaultCabinet1, 0, "Z02_XR03_W01", "1");
    rig.set ("micAimX2", 5.0f);
    rig.silentBlock();

    EXPECT_EQ (maxDifference (slotOf (rig, 1), 0, expectedSlot (knownEntry (defaultCabinet1, 0, "Z02_XR03_W01"), 0), 0, DSPmain::irLength), 0.0f);
    EXPECT_EQ (maxDifference (slotOf (rig, 2), 0, expectedSlot (knownEntry (defaultCabinet2, defaultMicrophone2, "Z00_XR05_W00"), 0), 0, DSPmain::irLength), 0.0f);
}
