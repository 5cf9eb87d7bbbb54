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
// archive is moved away for the first attempt and put back unchanged (the very file the scan
// walked), and the slot still stays unloaded until its choice changes. An archive whose entries
// cannot be decoded stays so until the choice moves to another cabinet.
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
        float storedCabinet2 = (float) defaultCabinet2;
    };

    const Case cases[] = {
        { "archive gone, position moved",       Damage::archiveGone,        "micAimX2",     2.0f,  defaultCabinet2, defaultMicrophone2, "Z00_XR02_W00" },
        { "archive gone, distance moved",       Damage::archiveGone,        "micAimZ2",     -1.0f, defaultCabinet2, defaultMicrophone2, "Z01_XR01_W00" },
        { "archive gone, angle moved",          Damage::archiveGone,        "micDegree2",   2.0f,  defaultCabinet2, defaultMicrophone2, "Z00_XR01_W02" },
        { "archive gone, microphone changed",   Damage::archiveGone,        "microphones2", 0.0f,  defaultCabinet2, 0,                  defaultPosition2 },
        { "entries undecodable, cabinet changed", Damage::entriesUndecodable, "cabinets2",  (float) defaultCabinet1, defaultCabinet1, defaultMicrophone2, defaultPosition2 },
        // Cabinet 5 is not installed: slot 2 plays cabinet 23 in its place, whose archive is gone.
        { "uninstalled cabinet, position moved", Damage::archiveGone,       "micAimX2",     2.0f,  defaultCabinet2, defaultMicrophone2, "Z00_XR02_W00", 5.0f },
    };

    for (const auto& c : cases)
    {
        const auto undecodable = c.damage == Damage::entriesUndecodable;
        Rig rig ([undecodable] (const juce::File& folder)
        {
            writeDefaultSlotArchives (folder);

            if (undecodable)
                writeUndecodableSlot2Archive (folder);
        });

        rig.set ("cabinets2", c.storedCabinet2);

        const auto archive = archiveOf (rig, defaultCabinet2);
        const auto movedAway = archive.getSiblingFile ("moved away");

        if (! undecodable)
        {
            ASSERT_TRUE (archive.moveFileTo (movedAway));
        }

        rig.processor->prepareToPlay (48000.0, 512);
        rig.silentBlock();
        ASSERT_TRUE (rig.engine().slot1Loaded.load()) << c.name;
        ASSERT_FALSE (rig.engine().slot2Loaded.load()) << c.name;

        if (! undecodable)
        {
            ASSERT_TRUE (movedAway.moveFileTo (archive));
        }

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

// Nothing is read from an archive before playback is prepared, whatever the parameters do; the
// preparation reads both slots, so that the first block plays them.
TEST (LazyLoad, ThePreparationReadsTheFirstLoads)
{
    Rig rig;
    rig.set ("micAimX1", 4.0f);
    ASSERT_TRUE (rig.engine().waitForIdle());
    EXPECT_FALSE (rig.engine().slot1Loaded.load());
    EXPECT_FALSE (rig.engine().slot2Loaded.load());

    rig.processor->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (rig.engine().slot1Loaded.load());
    EXPECT_TRUE (rig.engine().slot2Loaded.load());
    expectSlotHolds (rig, 1, expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1, positionId (0, 4, 0)), 0));
}

// A project or preset from a machine with a larger library names a cabinet or microphone that is not
// installed here. The slot plays what the slot panel would show in its place (cabinet 18 in slot 1,
// 23 in slot 2; the cabinet's first installed microphone) without the editor, and the parameters
// keep the stored choice.
TEST (LazyLoad, AStoredChoiceThatIsNotInstalledPlaysTheSlotPanelsSubstitute)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, float>> stored;
        int cabinet1, microphone1, cabinet2, microphone2;   // what the slots must play
    };

    // Installed: cabinets 18 and 23, each with microphones 0 and 8.
    const Case cases[] = {
        { "cabinet missing in slot 2",       { { "cabinets2", 5.0f } },                               18, 0, 23, 8 },
        { "cabinet missing in slot 1",       { { "cabinets1", 30.0f }, { "microphones1", 8.0f } },   18, 8, 23, 8 },
        { "microphone missing in slot 1",    { { "microphones1", 3.0f } },                            18, 0, 23, 8 },
        { "microphone missing in slot 2",    { { "microphones2", 11.0f } },                           18, 0, 23, 0 },
        { "cabinet and microphone missing",  { { "cabinets2", 7.0f }, { "microphones2", 4.0f } },     18, 0, 23, 0 },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        const auto state = stateWith (c.stored);
        rig.processor->setStateInformation (state.getData(), (int) state.getSize());
        rig.processor->prepareToPlay (48000.0, 512);
        rig.silentBlock();

        ASSERT_TRUE (rig.engine().slot1Loaded.load()) << c.name;
        ASSERT_TRUE (rig.engine().slot2Loaded.load()) << c.name;

        for (int slot = 1; slot <= 2; ++slot)
        {
            juce::AudioBuffer<float> buffer;
            rig.engine().copySlotBuffer (slot, buffer);
            const auto expected = slot == 1 ? expectedSlot (knownEntry (c.cabinet1, c.microphone1, defaultPosition1), 0)
                                            : expectedSlot (knownEntry (c.cabinet2, c.microphone2, defaultPosition2), 0);
            EXPECT_EQ (maxDifference (buffer, 0, expected, 0, DSPmain::irLength), 0.0f) << c.name << ", slot " << slot;
        }

        for (const auto& [id, value] : c.stored)
            EXPECT_EQ (getParameter (*rig.processor, id), value) << c.name << ": " << id;

        // Both slots were rendered into the response.
        EXPECT_GT (rig.engine().irPeak1.load(), 0.0f) << c.name;
        EXPECT_GT (rig.engine().irPeak2.load(), 0.0f) << c.name;
    }
}
