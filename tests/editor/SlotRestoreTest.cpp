/*
 * Tests how a slot panel shows and loads its stored cabinet after a host change, a restored preset
 * or an index outside the table, and checks that no page opens (openedPages) and nothing is
 * written back. Presets go through setStateInformation, then through takeStateSync, which
 * reproduces the editor timer's restore step. Combo box IDs are the cabinet index plus 1.
 */
#include "SlotEditorRig.h"

using SlotEditorRig::marker;
using SlotEditorRig::pump;
using SlotEditorRig::Rig;

namespace
{
    /** The editor window timer's restore step for both panels: the flag taken, then the stored
        cabinets shown. */
    void takeStateSync (Rig& rig)
    {
        // Filled only when takeStateSync returns true; otherwise neither panel is touched.
        int cabinet1 = -1, cabinet2 = -1;

        if (rig.processor->takeStateSync (cabinet1, cabinet2))
        {
            rig.panel (1).selectStoredCabinet (cabinet1);
            rig.panel (2).selectStoredCabinet (cabinet2);
        }
    }

    /** A state block of the processor's current state with one parameter changed. */
    juce::MemoryBlock stateWith (PluginAudioProcessor& processor, const juce::String& id, float value)
    {
        // The processor's whole current state is copied, and only the PARAM element whose id
        // matches gets the new value, so every other parameter is restored unchanged.
        auto xml = processor.valueTreeState.copyState().createXml();

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", value);

        juce::MemoryBlock block;
        // Packed with copyXmlToBinary, the form that setStateInformation reads.
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    // The position parts of the entries that slot 1 and slot 2 load in these tests.
    const char* const position1 = "Z00_XL01_W00";
    const char* const position2 = "Z00_XR01_W00";
}

TEST (SlotRestore, AHostChangeToEveryCabinetSelectsAndLoadsIt)
{
    Rig rig (SlotEditorRig::fullLibrary());
    auto& panel = rig.open (1);

    for (int cabinet = 0; cabinet < CabinetTables::numCabinets; ++cabinet)
    {
        rig.set ("cabinets1", (float) cabinet);
        // A single message is enough for the panel to follow the host's change.
        pump (1);

        EXPECT_EQ (panel.cabinetSelector->comboBox.getSelectedId(), cabinet + 1);
        EXPECT_EQ (panel.selectedCabinet, cabinet + 1);
        EXPECT_EQ (rig.loadedMarker (1), marker (cabinet, "57", position1)) << cabinet;
        EXPECT_EQ (rig.get ("cabinets1"), (float) cabinet);
        // The host sees the same value, so the panel wrote no other cabinet back.
        EXPECT_EQ (rig.hostValue ("cabinets1"), (float) cabinet);
    }

    EXPECT_TRUE (rig.openedPages.empty());
}

TEST (SlotRestore, APresetWithEveryCabinetSelectsAndLoadsItAndEverythingAgrees)
{
    Rig rig (SlotEditorRig::fullLibrary());
    rig.open (1);
    auto& panel = rig.open (2);

    for (int cabinet = 0; cabinet < CabinetTables::numCabinets; ++cabinet)
    {
        const auto block = stateWith (*rig.processor, "cabinets2", (float) cabinet);
        rig.processor->setStateInformation (block.getData(), (int) block.getSize());
        // The restore is delivered first, then the editor's restore step selects the cabinets.
        pump (1);
        takeStateSync (rig);

        EXPECT_EQ (panel.cabinetSelector->comboBox.getSelectedId(), cabinet + 1);
        EXPECT_EQ (rig.loadedMarker (2), marker (cabinet, "545D", position2)) << cabinet;
        EXPECT_EQ (rig.get ("cabinets2"), (float) cabinet);
        EXPECT_EQ (rig.hostValue ("cabinets2"), (float) cabinet);
        // The processor's own index agrees with the selector and the parameter.
        EXPECT_EQ (rig.processor->cabinet2Index.load(), cabinet);

        // The state saved now carries the cabinet that is loaded.
        juce::MemoryBlock saved;
        rig.processor->getStateInformation (saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            if (param->getStringAttribute ("id") == "cabinets2")
            {
                EXPECT_EQ (param->getIntAttribute ("value"), cabinet);
            }
        }

        // Cleared so that each iteration's restore starts with no sync pending.
        rig.processor->stateSyncPending = false;
    }

    EXPECT_TRUE (rig.openedPages.empty());
}

TEST (SlotRestore, ARestoredUninstalledCabinetShowsTheFallbackWithoutAPageAndKeepsTheStoredOne)
{
    for (int slot : { 1, 2 })
    {
        Rig rig;
        rig.open (1);
        rig.open (2);
        auto& panel = rig.panel (slot);
        const auto stem = "cabinets" + juce::String (slot);
        // Slot 1 falls back to cabinet 18 (ID 19) and slot 2 to cabinet 23 (ID 24).
        const auto fallback = slot == 1 ? 18 : 23;

        // Move away from the fallback first, so that going back to it shows.
        panel.cabinetSelector->comboBox.setSelectedId (31, juce::sendNotificationSync);

        // Cabinet 7 is absent from the default rig's library, so the restore must take the
        // fallback path.
        const auto block = stateWith (*rig.processor, stem, 7.0f);
        rig.processor->setStateInformation (block.getData(), (int) block.getSize());
        pump (1);
        takeStateSync (rig);
        pump();

        // The engine plays the same fallback for the stored cabinet by itself; the parameter keeps
        // it, so a project saved where that cabinet is missing keeps its choice.
        EXPECT_EQ (panel.cabinetSelector->comboBox.getSelectedId(), fallback + 1) << slot;
        // The parameter keeps 7 even though the fallback is shown.
        EXPECT_EQ (rig.get (stem), 7.0f);
        EXPECT_EQ (rig.hostValue (stem), 7.0f);
        EXPECT_EQ (rig.loadedMarker (slot), slot == 1 ? marker (18, "57", position1) : marker (23, "545D", position2));
        EXPECT_TRUE (rig.openedPages.empty()) << slot;
    }
}

TEST (SlotRestore, AStoredCabinetThatIsAlreadyShownLoadsAndWritesNothing)
{
    Rig rig;
    auto& panel = rig.open (1);
    rig.forgetLoadedEntry (1);

    // The selector shows ID 19 already; the stored cabinet 7 is not installed and falls back to it.
    rig.processor->stateSyncPending = true;
    rig.set ("cabinets1", 7.0f);
    panel.cabinetSelector->comboBox.setSelectedId (19, juce::dontSendNotification);
    rig.processor->stateSyncPending = false;
    // Forgotten again so that any load by selectStoredCabinet would replace otherMarker; finding
    // otherMarker afterwards proves nothing loaded.
    rig.forgetLoadedEntry (1);

    panel.selectStoredCabinet (7);

    EXPECT_EQ (rig.loadedMarker (1), Rig::otherMarker());
    EXPECT_EQ (rig.get ("cabinets1"), 7.0f);
    EXPECT_EQ (rig.hostValue ("cabinets1"), 7.0f);
    EXPECT_TRUE (rig.openedPages.empty());
}

TEST (SlotRestore, StoredIndicesOutsideTheTableAreIgnored)
{
    Rig rig;
    auto& panel = rig.open (2);
    rig.forgetLoadedEntry (2);

    for (int index : { -1, 35, 1000, -1000 })
    {
        // None of these indices names a table entry, so the selector stays at ID 24, nothing loads
        // and the parameter keeps 23.
        panel.selectStoredCabinet (index);
        EXPECT_EQ (panel.cabinetSelector->comboBox.getSelectedId(), 24) << index;
        EXPECT_EQ (rig.loadedMarker (2), Rig::otherMarker()) << index;
        EXPECT_EQ (rig.get ("cabinets2"), 23.0f);
    }

    EXPECT_TRUE (rig.openedPages.empty());
}

TEST (SlotRestore, AStoredInstalledCabinetIsShownAndLoadedAndNothingWritten)
{
    Rig rig;
    auto& panel = rig.open (1);

    // The parameter holds the stored cabinet, as the save or restore that stored it left it; the
    // selector still shows another one.
    rig.set ("cabinets1", 30.0f);
    panel.cabinetSelector->comboBox.setSelectedId (19, juce::dontSendNotification);

    // Counts value and gesture callbacks alike, so any write to the parameter, even one without a
    // value change, makes the count non-zero.
    struct WriteCounter : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++writes; }
        void parameterGestureChanged (int, bool) override { ++writes; }
        int writes = 0;
    } counter;

    // The listener is attached only around the call, so writes made during setup are not counted.
    auto* parameter = rig.processor->valueTreeState.getParameter ("cabinets1");
    parameter->addListener (&counter);
    panel.selectStoredCabinet (30);
    parameter->removeListener (&counter);

    EXPECT_EQ (panel.cabinetSelector->comboBox.getSelectedId(), 31);
    EXPECT_EQ (rig.loadedMarker (1), marker (30, "57", position1));
    EXPECT_EQ (rig.get ("cabinets1"), 30.0f);
    EXPECT_EQ (counter.writes, 0);
}
