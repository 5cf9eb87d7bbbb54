#include "dsp/EngineRig.h"
#include "dsp/HeldEntryReading.h"

#include <thread>

using namespace EngineRig;

// Loads from the worker and from the slot panels overlap with host changes of the slots' choices.
// Whatever order the loads finish in, each slot ends holding the entry its parameters name.

namespace
{
    juce::AudioBuffer<float> slotEntry (int slot, int micAimZ, int micAimX, int micDegree)
    {
        return slot == 1 ? expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1, positionId (micAimZ, micAimX, micDegree)), 0)
                         : expectedSlot (knownEntry (defaultCabinet2, defaultMicrophone2, positionId (micAimZ, micAimX, micDegree)), 0);
    }

    /** A slot panel's load of the entry its selectors show, on a thread of its own. */
    std::thread panelLoad (Rig& rig, int slot, int micAimZ, int micAimX, int micDegree)
    {
        return std::thread ([&rig, slot, micAimZ, micAimX, micDegree]
        {
            rig.engine().loadIR (slot == 1 ? defaultCabinet1 : defaultCabinet2, slot == 1 ? defaultMicrophone1 : defaultMicrophone2,
                                 positionId (micAimZ, micAimX, micDegree), juce::String (slot));
        });
    }

    /** Lets every load go and waits for the panel, however the test ends. */
    struct PanelGuard
    {
        const NumberedEntryReading& held;
        std::thread& panel;

        ~PanelGuard()
        {
            held.releaseAll();

            if (panel.joinable())
                panel.join();
        }
    };

}

// The worker is loading slot 1 when the host moves slot 2's microphone; slot 1's panel then loads
// the entry it shows. Slot 2's change, owed while the worker was busy, is still carried out.
TEST (SlotChoiceOrder, AChangeOwedWhileTheWorkerLoadsSurvivesAPanelLoad)
{
    auto rig = playingRig();
    NumberedEntryReading held;
    rig->engine().setEntryReading (held.reading());

    setByHost (*rig->processor, "micAimX1", 3.0f);
    ASSERT_TRUE (held.waitForStarted (1));   // the worker, loading slot 1

    setByHost (*rig->processor, "micAimX2", 5.0f);

    auto panel = panelLoad (*rig, 1, 0, 3, 0);
    const PanelGuard guard { held, panel };
    ASSERT_TRUE (held.waitForStarted (2));   // slot 2's, while slot 1's, which the panel's shares, is held
    held.releaseAll();
    panel.join();
    rig->silentBlock();

    expectSlotHolds (*rig, 1, slotEntry (1, 0, 3, 0));
    expectSlotHolds (*rig, 2, slotEntry (2, 0, 5, 0));
}

// A panel's load waits for the reading of its entry while the host moves the slot on to another
// cabinet, and the worker loads and puts in the newer entry before that reading ends: the panel's
// late entry is not put over it.
TEST (SlotChoiceOrder, APanelLoadThatEndsLateDoesNotReplaceANewerChoice)
{
    auto rig = playingRig();
    NumberedEntryReading held;
    rig->engine().setEntryReading (held.reading());

    // One parameter at a time, so that every change makes one load.
    setByHost (*rig->processor, "micAimX1", 2.0f);
    ASSERT_TRUE (held.waitForStarted (1));   // load 0: the worker's, which the panel's shares

    auto panel = panelLoad (*rig, 1, 0, 2, 0);
    const PanelGuard guard { held, panel };

    // The newer choice is in another archive, so that its read need not wait for the one the
    // panel's load waits for (an archive is read once at a time).
    setByHost (*rig->processor, "cabinets1", (float) defaultCabinet2);
    ASSERT_TRUE (held.waitForStarted (2));   // load 1: the worker's, for the newer choice
    held.release (1);
    ASSERT_TRUE (held.waitForFinished (1));
    ASSERT_TRUE (rig->engine().waitForIdle());
    const auto newer = expectedSlot (knownEntry (defaultCabinet2, defaultMicrophone1, positionId (0, 2, 0)), 0);
    expectSlotHolds (*rig, 1, newer);

    held.releaseAll();
    panel.join();
    rig->silentBlock();

    expectSlotHolds (*rig, 1, newer);
}

// The worker is loading the entry that the host's change of slot 2 names when slot 2's panel, which
// lags the parameters, loads the entry the slot already holds. That load changes nothing, and the
// worker's entry still goes in: whether the worker left the reading to a later pass (playing in
// real time) or was waiting for it (a pass that is waited for, as an offline block's is) when the
// panel's load came.
TEST (SlotChoiceOrder, APanelLoadOfWhatTheSlotHoldsDoesNotDropTheWorkersLoad)
{
    for (const auto passWaitedFor : { false, true })
    {
        auto rig = playingRig();
        NumberedEntryReading held;
        rig->engine().setEntryReading (held.reading());

        setByHost (*rig->processor, "micAimX2", 5.0f);
        ASSERT_TRUE (held.waitForStarted (1));

        std::thread waiting;
        const PanelGuard guard { held, waiting };

        if (passWaitedFor)
        {
            waiting = std::thread ([&rig] { rig->engine().waitForIdle (60000); });
            juce::Thread::sleep (200);   // the pass it waits for is waiting for the reading by now
        }

        rig->engine().loadIR (defaultCabinet2, defaultMicrophone2, defaultPosition2, "2");
        held.releaseAll();

        if (waiting.joinable())
            waiting.join();

        rig->silentBlock();
        expectSlotHolds (*rig, 2, slotEntry (2, 0, 5, 0));
    }
}
