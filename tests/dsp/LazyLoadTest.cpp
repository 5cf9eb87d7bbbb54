#include "dsp/EngineRig.h"

using namespace EngineRig;

namespace
{
    juce::File archiveOf (Rig& rig, int cabinet)
    {
        return rig.folders.irFolder().getChildFile (getCabinetFileName (cabinet) + ".cab");
    }

    /** Slot 2's archive as the scan found it, but with undecodable bytes in every entry. */
    void writeUndecodableSlot2Archive (const juce::File& folder)
    {
        auto mic = knownMicrophone (defaultCabinet2, 0);
        mic.rawEntry = [] (const juce::String&) -> std::optional<juce::MemoryBlock>
        {
            return juce::MemoryBlock ("no audio format reads these bytes", 34);
        };

        auto undecodable = knownMicrophone (defaultCabinet2, 8);
        undecodable.rawEntry = mic.rawEntry;
        writeKnownArchive (folder, defaultCabinet2, { mic, undecodable });
    }
}

// While a slot cannot load, the blocks go on asking for it; the worker tries each choice once and
// touches no archive again until the cabinet, microphone or position changes. The proof: slot 2's
// archive is made whole again after the first attempt, and the slot still stays unloaded.
TEST (LazyLoad, AFailedSlotIsTriedAgainOnlyAfterItsChoiceChanges)
{
    enum class Damage { archiveGone, entriesUndecodable };

    struct Case
    {
        const char* name;
        Damage damage;
        const char* parameter;
        float value;
        int cabinet, microphone;
        const char* position;
    };

    const Case cases[] = {
        { "archive gone, position moved",       Damage::archiveGone,        "micAimX2",     2.0f,  defaultCabinet2, defaultMicrophone2, "Z00_XR02_W00" },
        { "archive gone, distance moved",       Damage::archiveGone,        "micAimZ2",     -1.0f, defaultCabinet2, defaultMicrophone2, "Z01_XR01_W00" },
        { "archive gone, angle moved",          Damage::archiveGone,        "micDegree2",   2.0f,  defaultCabinet2, defaultMicrophone2, "Z00_XR01_W02" },
        { "archive gone, microphone changed",   Damage::archiveGone,        "microphones2", 0.0f,  defaultCabinet2, 0,                  defaultPosition2 },
        { "entries undecodable, cabinet changed", Damage::entriesUndecodable, "cabinets2",  (float) defaultCabinet1, defaultCabinet1, defaultMicrophone2, defaultPosition2 },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.processor->prepareToPlay (48000.0, 512);

        if (c.damage == Damage::archiveGone)
            ASSERT_TRUE (archiveOf (rig, defaultCabinet2).deleteFile());
        else
            writeUndecodableSlot2Archive (rig.folders.irFolder());

        rig.silentBlock();
        ASSERT_TRUE (rig.engine().slot1Loaded.load()) << c.name;
        ASSERT_FALSE (rig.engine().slot2Loaded.load()) << c.name;

        writeDefaultSlotArchives (rig.folders.irFolder());

        for (int i = 0; i < 3; ++i)
            rig.silentBlock();

        EXPECT_FALSE (rig.engine().slot2Loaded.load()) << c.name << ": tried again without a change";
        EXPECT_FALSE (rig.engine().isImpulseResponsePending()) << c.name;

        rig.set (c.parameter, c.value);
        rig.silentBlock();
        ASSERT_TRUE (rig.engine().slot2Loaded.load()) << c.name;

        juce::AudioBuffer<float> slot;
        rig.engine().copySlotBuffer (2, slot);
        EXPECT_EQ (maxDifference (slot, 0, expectedSlot (knownEntry (c.cabinet, c.microphone, c.position), 0), 0,
                                  DSPmain::irLength), 0.0f) << c.name;
    }
}

// The blocks only ask: nothing is read from an archive until the worker gets to it, and a slot is
// never loaded before a block asked for it.
TEST (LazyLoad, OnlyBlocksAskForTheFirstLoads)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (rig.engine().waitForIdle());
    EXPECT_FALSE (rig.engine().slot1Loaded.load());
    EXPECT_FALSE (rig.engine().slot2Loaded.load());

    rig.silentBlock();
    EXPECT_TRUE (rig.engine().slot1Loaded.load());
    EXPECT_TRUE (rig.engine().slot2Loaded.load());
}
