/*
 * Checks the per-slot placement tables returned by SlotEditor::layoutFor and that a built panel
 * follows them. rowOf looks up a child's relative bounds in a table, and pixelsOf turns those
 * bounds into the pixel rectangle a panel of a given size should hold. Together they let tests
 * compare the tables with real child bounds. Further tests check the child stacking order, which
 * children start hidden, overlays following the switch parameters, and that construction reads the
 * selection from the parameters without loading an entry.
 */
#include "SlotEditorRig.h"

using SlotEditorRig::Rig;
using Child = SlotEditor::Child;

namespace
{
    juce::Rectangle<float> rowOf (const juce::String& slotText, Child child)
    {
        // Returns the first placement for the child; a missing one fails the test and yields an
        // empty rectangle.
        for (const auto& placement : SlotEditor::layoutFor (slotText))
            if (placement.child == child)
                return placement.bounds;

        ADD_FAILURE() << "no row";
        return {};
    }

    /** Where setBoundsRelative puts a row inside a panel of the given size. */
    juce::Rectangle<int> pixelsOf (juce::Rectangle<float> row, int width, int height)
    {
        // Each field is scaled and rounded on its own: at the rig's 580 by 480, slot 1's bypass
        // row x 0.007 becomes 4.06 and rounds to 4, and its height 0.064 becomes 30.72 and rounds
        // to 31.
        return { juce::roundToInt (row.getX() * (float) width), juce::roundToInt (row.getY() * (float) height),
                 juce::roundToInt (row.getWidth() * (float) width), juce::roundToInt (row.getHeight() * (float) height) };
    }
}

TEST (SlotEditorLayout, TableRowsOfBothSlotsAndTheMirror)
{
    struct Row { Child child; const char* slot; juce::Rectangle<float> bounds; };

    // Exact float bounds per slot; for example, the easymode panel sits flush right in slot 1
    // (0.735 + 0.265 = 1) and flush left in slot 2.
    const Row rows[] = {
        { Child::bypassToggle,      "1", { 0.007f, 0.02f, 0.164f, 0.064f } },
        { Child::bypassToggle,      "2", { 0.828f, 0.0199f, 0.164f, 0.064f } },
        { Child::cabinetSelector,   "2", { 0.262f, 0.034f, 0.427f, 0.04f } },
        { Child::cabinetPicture,    "1", { 0.025f, 0.084f, 0.71f, 0.6394f } },
        { Child::cabinetPicture,    "2", { 0.257f, 0.084f, 0.7027f, 0.6394f } },
        { Child::microphonePicture, "2", { 0.265f, 0.084f, 0.7027f, 0.6394f } },
        { Child::microTouch,        "2", { 0.265f, 0.084f, 0.7027f, 0.6394f } },
        { Child::bypassOverlay,     "2", { 0.257f, 0.084f, 0.7027f, 0.6394f } },
        { Child::arrowJoystick,     "1", { 0.765f, 0.335f, 0.2f, 0.208f } },
        { Child::arrowJoystick,     "2", { 0.039f, 0.336f, 0.2f, 0.208f } },
        { Child::slotMeter,         "2", { 0.393f, 0.738f, 0.43f, 0.034f } },
        { Child::easymodePanel,     "1", { 0.735f, 0.04f, 0.265f, 0.7f } },
        { Child::easymodePanel,     "2", { 0.0f, 0.04f, 0.265f, 0.7f } },
        { Child::linkcutToggle,     "2", { 0.705375f, 0.935f, 0.09f, 0.05f } },
    };

    for (const auto& row : rows)
        EXPECT_EQ (rowOf (row.slot, row.child), row.bounds) << "slot " << row.slot << " child " << (int) row.child;

    // The knobs and the link switch sit alike in both slots.
    for (auto child : { Child::volumeKnob, Child::panKnob, Child::offsetKnob, Child::lowcutKnob, Child::linkcutToggle, Child::highcutKnob })
        EXPECT_EQ (rowOf ("1", child), rowOf ("2", child));
}

TEST (SlotEditorLayout, AnyOtherSlotTextTakesTheSecondLayout)
{
    // layoutFor returns a reference, so comparing addresses shows that "3" and the empty text get
    // slot 2's table itself, while "1" has its own.
    EXPECT_EQ (&SlotEditor::layoutFor ("3"), &SlotEditor::layoutFor ("2"));
    EXPECT_EQ (&SlotEditor::layoutFor (""), &SlotEditor::layoutFor ("2"));
    EXPECT_NE (&SlotEditor::layoutFor ("1"), &SlotEditor::layoutFor ("2"));
}

TEST (SlotEditorLayout, EveryChildIsPlacedOnceByItsRow)
{
    // One rig opens both panels in turn at 580 by 480.
    Rig rig;

    for (int slot : { 1, 2 })
    {
        auto& panel = rig.open (slot);
        std::set<juce::Component*> placed;

        for (const auto& placement : SlotEditor::layoutFor (panel.slotText))
        {
            auto& child = panel.getChild (placement.child);
            EXPECT_EQ (child.getParentComponent(), &panel);
            // A child's bounds must equal the rounded relative rectangle exactly.
            EXPECT_EQ (child.getBounds(), pixelsOf (placement.bounds, panel.getWidth(), panel.getHeight()))
                << "slot " << slot << " child " << (int) placement.child;
            placed.insert (&child);
        }

        // The set holds distinct children, so matching both counts means every child of the panel
        // is reached by some row.
        EXPECT_EQ ((int) placed.size(), SlotEditor::numPlacedChildren);
        EXPECT_EQ (panel.getNumChildComponents(), SlotEditor::numPlacedChildren);
    }
}

TEST (SlotEditorLayout, ChildrenStackInOrderAndOverlaysStartHidden)
{
    Rig rig;
    auto& panel = rig.open (1);

    // Expected child order, which is the panel's z-order from back to front.
    const std::vector<juce::Component*> order {
        panel.bypassToggle.get(), panel.cabinetSelector.get(), panel.microphoneSelector.get(), panel.cabinetPicture.get(),
        panel.microphonePicture.get(), panel.microTouch.get(), panel.easyOverlay.get(), panel.bypassOverlay.get(),
        panel.aimJoystick.get(), panel.arrowJoystick.get(), panel.micDegreeSlider.get(), panel.volumeKnob.get(),
        panel.panKnob.get(), panel.offsetKnob.get(), panel.lowcutKnob.get(), panel.highcutKnob.get(),
        panel.linkcutToggle.get(), panel.phaseSlider.get(), panel.swapToggle.get(), panel.easymodePanel.get(),
        panel.slotMeter.get() };

    ASSERT_EQ ((int) order.size(), panel.getNumChildComponents());

    for (int i = 0; i < (int) order.size(); ++i)
    {
        EXPECT_EQ (panel.getChildComponent (i), order[(size_t) i]) << i;
        // Only the two overlays and the easymode panel start hidden on a slot 1 panel with default
        // parameters.
        const auto hiddenAtStart = order[(size_t) i] == panel.easyOverlay.get() || order[(size_t) i] == panel.bypassOverlay.get()
                                || order[(size_t) i] == panel.easymodePanel.get();
        EXPECT_EQ (order[(size_t) i]->isVisible(), ! hiddenAtStart) << i;
    }

    // The link switch parameter id carries the slot text.
    EXPECT_EQ (panel.linkcutParameterId, "linkcut1");
}

TEST (SlotEditorLayout, SwitchesOnAtConstructionShowTheirOverlays)
{
    Rig rig;
    // Both switches are set and delivered before the panel exists, so the visibility checked below
    // must come from construction.
    rig.set ("swap2", 1.0f);
    rig.set ("bypass2", 1.0f);
    SlotEditorRig::pump();

    auto& panel = rig.open (2);
    EXPECT_TRUE (panel.easymodePanel->isVisible());
    EXPECT_TRUE (panel.easyOverlay->isVisible());
    EXPECT_TRUE (panel.bypassOverlay->isVisible());

    // The bypass picture follows the switch both ways, from the host too.
    rig.set ("bypass2", 0.0f);
    SlotEditorRig::pump();
    EXPECT_FALSE (panel.bypassOverlay->isVisible());
}

TEST (SlotEditorLayout, ConstructionLoadsNothingAndTakesTheSelectionFromTheParameters)
{
    Rig rig;
    // Set before opening, so the constructor must read them.
    rig.set ("cabinets1", 30.0f);
    rig.set ("lowcut1", 20.0f);
    rig.set ("highcut1", 80.0f);

    auto& panel = rig.open (1);

    // Cabinet 30 maps to id 31, and the default microphone id 1 is "57".
    EXPECT_EQ (panel.selectedCabinet, 31);
    EXPECT_EQ (panel.selectedMicrophone, 1);
    EXPECT_EQ (panel.cabinetArchiveName, rig.processor->cabinetArchiveNames[30]);
    EXPECT_EQ (panel.microphoneName, "57");
    EXPECT_EQ (panel.lastLowcutValue, 20);
    EXPECT_EQ (panel.lastHighcutValue, 80);
    // The engine's slot 1 buffer holds no entry, so building the panel loaded nothing.
    EXPECT_EQ (rig.loadedMarker (1), 0.0f);
    EXPECT_TRUE (rig.openedPages.empty());
}
