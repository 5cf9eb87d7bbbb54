/*
 * Drives slot panels built by the shared rig through their cabinet selector, microphone selector,
 * position sliders and arrow buttons. After each gesture it reads the marker sample of the entry
 * the engine loaded into the slot, along with parameter values and the list of opened pages. A
 * selector id is the table index plus one, so id 31 means cabinet 30 and writes 30.0 to the
 * parameter. Before a gesture, a test often calls forgetLoadedEntry, which loads cabinet 30's
 * "906" entry, so that any reload shows as a changed marker, even a reload of the same entry.
 */
#include "SlotEditorRig.h"

using SlotEditorRig::marker;
using SlotEditorRig::pump;
using SlotEditorRig::Rig;

// Slot 1 starts on cabinet 18 with "57" at Z00_XL01_W00; slot 2 on cabinet 23 with "545D" at
// Z00_XR01_W00. The small library lacks cabinet 7, and cabinet 18 lacks "87".

TEST (SlotChoice, AnInstalledCabinetIsLoadedAndWrittenToTheParameter)
{
    Rig rig;
    auto& panel = rig.open (1);

    // Id 31 is cabinet 30, which installs "57", so the shown microphone and position carry over
    // and only the cabinet part of the marker changes.
    panel.cabinetSelector->comboBox.setSelectedId (31, juce::sendNotificationSync);

    EXPECT_EQ (panel.selectedCabinet, 31);
    EXPECT_EQ (rig.loadedMarker (1), marker (30, "57", "Z00_XL01_W00"));
    EXPECT_EQ (rig.get ("cabinets1"), 30.0f);
    EXPECT_EQ (rig.hostValue ("cabinets1"), 30.0f);
    EXPECT_EQ (panel.cabinetArchiveName, rig.processor->cabinetArchiveNames[30]);
    // An installed choice opens no page.
    EXPECT_TRUE (rig.openedPages.empty());
}

TEST (SlotChoice, AnUninstalledCabinetIsRefusedOnceAndThePreviousOneLoadedAgain)
{
    for (int slot : { 1, 2 })
    {
        Rig rig;
        auto& panel = rig.open (slot);
        // Captured before the choice so the bounce-back can be compared with slot 1's id 19 or
        // slot 2's id 24.
        const auto previousId = panel.cabinetSelector->comboBox.getSelectedId();
        const auto stem = "cabinets" + juce::String (slot);
        const auto rawBefore = rig.get (stem);
        // Replaces the slot's entry, so the default marker expected below can only come from a
        // reload made by the refusal.
        rig.forgetLoadedEntry (slot);

        // Id 8 is cabinet 7, which the small library does not install.
        panel.cabinetSelector->comboBox.setSelectedId (8, juce::sendNotificationSync);
        // Pumping delivers the later notifications; the page count of exactly one checks that they
        // do not refuse a second time.
        pump();

        EXPECT_EQ (panel.cabinetSelector->comboBox.getSelectedId(), previousId) << slot;
        EXPECT_EQ (panel.selectedCabinet, previousId);
        ASSERT_EQ (rig.openedPages.size(), 1u) << slot;
        EXPECT_EQ (rig.openedPages.front().toString (true), SlotEditor::partnerShopPage().toString (true));
        // The refused choice reaches neither the tree's raw value nor the value the host reads.
        EXPECT_EQ (rig.get (stem), rawBefore);
        EXPECT_EQ (rig.hostValue (stem), rawBefore);

        const auto expected = slot == 1 ? marker (18, "57", "Z00_XL01_W00") : marker (23, "545D", "Z00_XR01_W00");
        EXPECT_EQ (rig.loadedMarker (slot), expected) << slot;
    }
}

TEST (SlotChoice, WhileAStateSyncIsPendingAnUninstalledCabinetStays)
{
    Rig rig;
    auto& panel = rig.open (1);
    // Set after opening, so the panel is built normally and only the choice runs under the pending
    // sync.
    rig.processor->stateSyncPending = true;

    panel.cabinetSelector->comboBox.setSelectedId (8, juce::sendNotificationSync);
    pump();

    // While a sync is pending, the choice stays shown and is written to the parameter (7.0 below),
    // but selectedCabinet keeps 19 and no page opens.
    EXPECT_EQ (panel.cabinetSelector->comboBox.getSelectedId(), 8);
    EXPECT_EQ (panel.selectedCabinet, 19);
    EXPECT_TRUE (rig.openedPages.empty());
    EXPECT_EQ (rig.get ("cabinets1"), 7.0f);
    // Handling the choice does not clear the flag.
    EXPECT_TRUE (rig.processor->stateSyncPending.load());
}

TEST (SlotChoice, ARefusalAfterARestoredUninstalledCabinetStillOpensThePageOnce)
{
    // The parameters hold cabinet 7, which is not installed, when the panel opens; the next
    // uninstalled choice goes back to it, and the run that goes back must not refuse it again.
    Rig rig;
    // Written before opening, so the panel is constructed showing id 8 for a cabinet that has no
    // entry.
    rig.set ("cabinets1", 7.0f);
    auto& panel = rig.open (1);
    ASSERT_EQ (panel.selectedCabinet, 8);

    // Id 1 is cabinet 0, also not installed; the refusal restores id 8, and that restore must pass
    // without opening a second page.
    panel.cabinetSelector->comboBox.setSelectedId (1, juce::sendNotificationSync);
    pump();

    EXPECT_EQ (panel.cabinetSelector->comboBox.getSelectedId(), 8);
    EXPECT_EQ (rig.openedPages.size(), 1u);
    // The parameter keeps the uninstalled 7 it started with.
    EXPECT_EQ (rig.get ("cabinets1"), 7.0f);
}

TEST (SlotChoice, AnUninstalledMicrophoneIsRefusedOnceAndLoadsAgainLater)
{
    Rig rig;
    auto& panel = rig.open (1);
    rig.forgetLoadedEntry (1);

    panel.microphoneSelector->comboBox.setSelectedId (2, juce::sendNotificationSync);   // "87"

    // The selector shows the previous microphone at once, which is what is loaded.
    EXPECT_EQ (panel.microphoneSelector->comboBox.getSelectedId(), 1);
    // The reload of "57" happens inside the synchronous notification, before any pump.
    EXPECT_EQ (rig.loadedMarker (1), marker (18, "57", "Z00_XL01_W00"));
    EXPECT_EQ (rig.openedPages.size(), 1u);

    // Its own notification follows and loads once more, opening nothing.
    rig.forgetLoadedEntry (1);
    pump();
    EXPECT_EQ (rig.loadedMarker (1), marker (18, "57", "Z00_XL01_W00"));
    EXPECT_EQ (rig.openedPages.size(), 1u);
    // The microphone parameter stays at index 0, which is id 1.
    EXPECT_EQ (panel.selectedMicrophone, 1);
    EXPECT_EQ (rig.get ("microphones1"), 0.0f);
}

TEST (SlotChoice, WhileAStateSyncIsPendingAnUninstalledMicrophoneStays)
{
    Rig rig;
    auto& panel = rig.open (1);
    rig.processor->stateSyncPending = true;

    panel.microphoneSelector->comboBox.setSelectedId (2, juce::sendNotificationSync);
    pump();

    // As with cabinets, the pending sync leaves id 2 shown while selectedMicrophone keeps 1.
    EXPECT_EQ (panel.microphoneSelector->comboBox.getSelectedId(), 2);
    EXPECT_EQ (panel.selectedMicrophone, 1);
    EXPECT_TRUE (rig.openedPages.empty());
}

TEST (SlotChoice, AnInstalledMicrophoneIsLoadedAndShown)
{
    Rig rig;
    auto& panel = rig.open (1);

    // Cabinet 18 installs "421M", so the choice loads at the slot's default position.
    panel.microphoneSelector->comboBox.setSelectedId (getMicrophoneIndex ("421M") + 1, juce::sendNotificationSync);

    EXPECT_EQ (panel.selectedMicrophone, getMicrophoneIndex ("421M") + 1);
    EXPECT_EQ (panel.microphoneName, "421M");
    EXPECT_EQ (rig.loadedMarker (1), marker (18, "421M", "Z00_XL01_W00"));
    EXPECT_TRUE (rig.openedPages.empty());
}

TEST (SlotChoice, ACabinetWithoutTheShownMicrophoneTakesItsFirstInstalledOne)
{
    Rig rig;
    auto& panel = rig.open (1);

    panel.cabinetSelector->comboBox.setSelectedId (6, juce::sendNotificationSync);   // cabinet 5: "87" only

    // Cabinet 5 does not install the shown "57", so the panel moves the microphone selector to
    // that cabinet's first installed microphone and writes its index to the microphone parameter.
    EXPECT_EQ (panel.microphoneSelector->comboBox.getSelectedId(), getMicrophoneIndex ("87") + 1);
    EXPECT_EQ (panel.selectedMicrophone, getMicrophoneIndex ("87") + 1);
    EXPECT_EQ (panel.microphoneName, "87");
    EXPECT_EQ (rig.loadedMarker (1), marker (5, "87", "Z00_XL01_W00"));
    EXPECT_EQ (rig.get ("microphones1"), (float) getMicrophoneIndex ("87"));
    EXPECT_TRUE (rig.openedPages.empty());
}

TEST (SlotChoice, ASelectorShowingNothingLoadsNothing)
{
    Rig rig;
    auto& panel = rig.open (1);
    rig.forgetLoadedEntry (1);

    // Id 0 means no item is shown; the explicit calls that follow check that neither load path
    // falls back to some entry.
    panel.cabinetSelector->comboBox.setSelectedId (0, juce::sendNotificationSync);
    panel.loadSelectedIR();
    panel.updateMicrophone();

    EXPECT_EQ (rig.loadedMarker (1), Rig::otherMarker());
    // The cabinet parameter keeps its default of 18.
    EXPECT_EQ (rig.get ("cabinets1"), 18.0f);
    EXPECT_TRUE (rig.openedPages.empty());
}

TEST (SlotChoice, PositionGesturesLoadTheirEntries)
{
    Rig rig;
    auto& panel = rig.open (1);
    auto& x = *panel.aimJoystick->aimXSlider;
    auto& z = *panel.aimJoystick->aimZSlider;
    auto& angle = *panel.micDegreeSlider->slider;

    // Each gesture pairs a label for failure messages with its action and the position it must
    // load.
    struct Gesture { const char* what; std::function<void()> act; const char* position; };

    // The gestures run in order on shared state, so each position differs from the one before only
    // in the axis just moved. For example, lateral -3 gives XL03, then the host's 6 gives XR06,
    // and stepMicPosition (5) recentres to XC00 while keeping Z01 and W01.
    const Gesture gestures[] = {
        { "lateral slider", [&] { x.setValue (-3.0, juce::sendNotificationSync); }, "Z00_XL03_W00" },
        { "distance slider", [&] { z.setValue (-1.0, juce::sendNotificationSync); }, "Z01_XL03_W00" },
        { "angle slider", [&] { angle.setValue (2.0, juce::sendNotificationSync); }, "Z01_XL03_W02" },
        { "host lateral", [&] { rig.set ("micAimX1", 6.0f); }, "Z01_XR06_W02" },
        { "host distance", [&] { rig.set ("micAimZ1", -2.0f); }, "Z02_XR06_W02" },
        { "preset angle", [&] { rig.set ("micDegree1", 1.0f); }, "Z02_XR06_W01" },
        { "arrow left", [&] { panel.stepMicPosition (2); pump(); }, "Z02_XR05_W01" },
        { "arrow up", [&] { panel.stepMicPosition (1); pump(); }, "Z01_XR05_W01" },
        { "centre", [&] { panel.stepMicPosition (5); pump(); }, "Z01_XC00_W01" },
        { "touch area through the timer", [&] { x.setValue (-6.0, juce::sendNotificationAsync); pump(); }, "Z01_XL06_W01" },
        { "offset drag end", [&] { panel.offsetKnob->slider->onDragEnd(); }, "Z01_XL06_W01" },
    };

    for (const auto& gesture : gestures)
    {
        // Replacing the entry before every gesture lets "offset drag end", which repeats the
        // previous position, still show a fresh load.
        rig.forgetLoadedEntry (1);
        gesture.act();
        EXPECT_EQ (rig.loadedMarker (1), marker (18, "57", gesture.position)) << gesture.what;
    }

    // Slot 2's panel loads into slot 2 and leaves slot 1 alone.
    auto& second = rig.open (2);
    rig.forgetLoadedEntry (1);
    // Slot 2 starts at Z00_XR01_W00, so angle 1 changes only the W field.
    second.micDegreeSlider->slider->setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.loadedMarker (2), marker (23, "545D", "Z00_XR01_W01"));
    // Slot 1 keeps the entry loaded just before, untouched by slot 2's gesture.
    EXPECT_EQ (rig.loadedMarker (1), Rig::otherMarker());
}

TEST (SlotChoice, ArrowButtonsStepOncePerPressAndReleaseTheKnob)
{
    Rig rig;
    auto& panel = rig.open (1);
    auto& right = panel.arrowJoystick->rightArrow->shapeButton;
    auto& knob = *panel.arrowJoystick->joystick;

    // Puts the knob in a pushed state so that hovering can be seen to release it.
    knob.joystickDirection = JoystickComponent::right;
    knob.knobOffset = { 5.0f, 0.0f };

    // Hovering alone resets the direction and the offset, before any press.
    right.setState (juce::Button::buttonOver);
    EXPECT_EQ (knob.joystickDirection, JoystickComponent::none);
    EXPECT_EQ (knob.knobOffset, juce::Point<float>());

    // Pressing right steps the lateral value from slot 1's default -1 (XL01) to 0, loading the
    // centred XC00.
    right.setState (juce::Button::buttonDown);
    pump();
    EXPECT_EQ (panel.aimJoystick->aimXSlider->getValue(), 0.0);
    EXPECT_EQ (rig.loadedMarker (1), marker (18, "57", "Z00_XC00_W00"));

    // Going back to hover on release must not step again.
    right.setState (juce::Button::buttonOver);
    pump();
    EXPECT_EQ (panel.aimJoystick->aimXSlider->getValue(), 0.0);

    auto& down = panel.arrowJoystick->downArrow->shapeButton;
    // Down steps the distance axis, taking micAimZ1 from 0 to -1.
    down.setState (juce::Button::buttonDown);
    pump();
    EXPECT_EQ (rig.get ("micAimZ1"), -1.0f);
}
