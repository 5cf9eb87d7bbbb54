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

    std::unique_ptr<Rig> playingRig()
    {
        auto rig = std::make_unique<Rig>();
        rig->processor->prepareToPlay (48000.0, 512);
        rig->silentBlock();
        return rig;
    }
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
    ASSERT_TRUE (held.waitForStarted (2));   // the panel's, while the worker still loads
    held.releaseAll();
    panel.join();
    rig->silentBlock();

    expectSlotHolds (*rig, 1, slotEntry (1, 0, 3, 0));
    expectSlotHolds (*rig, 2, slotEntry (2, 0, 5, 0));
}

// A panel's load reads its entry while the host moves the microphone on, and the worker loads and
// puts in the newer entry before the panel's reading ends: the panel's late entry is not put over it.
TEST (SlotChoiceOrder, APanelLoadThatEndsLateDoesNotReplaceANewerChoice)
{
    auto rig = playingRig();
    NumberedEntryReading held;
    rig->engine().setEntryReading (held.reading());

    // One parameter at a time, so that every change makes one load.
    setByHost (*rig->processor, "micAimX1", 2.0f);
    ASSERT_TRUE (held.waitForStarted (1));   // load 0: the worker's

    auto panel = panelLoad (*rig, 1, 0, 2, 0);
    const PanelGuard guard { held, panel };
    ASSERT_TRUE (held.waitForStarted (2));   // load 1: the panel's

    held.release (0);
    ASSERT_TRUE (held.waitForFinished (1));

    setByHost (*rig->processor, "micAimX1", -4.0f);
    held.release (2);                        // load 2: the worker's, for the newer choice
    ASSERT_TRUE (held.waitForFinished (2));
    ASSERT_TRUE (rig->engine().waitForIdle());

    held.releaseAll();
    panel.join();
    rig->silentBlock();

    expectSlotHolds (*rig, 1, slotEntry (1, 0, -4, 0));
}
