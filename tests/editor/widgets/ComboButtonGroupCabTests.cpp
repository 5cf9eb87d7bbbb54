/*
 * Tests the cabinet selector and its popup look. The fixture gives each test a processor, its
 * parameter tree and an availability table with cabinets 2, 26 and 11 marked missing. The first
 * group checks the selector's menu layout and its two-way link with a cabinet parameter, where
 * item IDs are cabinet index plus one. The second paints single popup rows and counts pixels to
 * check text colours and the badge of missing cabinets. The last group opens real popup windows
 * and destroys a painted selector to check that the badge fits and that the look is released.
 */
#include "common/LockedHostThread.h"
#include "editor/widgets/ComboButtonGroupCab.h"
#include "editor/widgets/SelectorTestSupport.h"
#include "library/CabinetTables.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Reference colours for pixel matching: orange marks ticked text and the badge rim, grey is
    // normal item text, and light grey is the text of a missing cabinet.
    const auto orange = juce::Colour (0xffff8a00);
    const auto grey = juce::Colour (0xff808080);
    const auto lightGrey = juce::Colour (0xffc5c5c5);

    // Starts from numCabinets entries set to true and clears each listed index; for example { 2,
    // 26, 11 } leaves three false entries, and an empty list marks everything installed.
    juce::Array<bool> availability (std::initializer_list<int> missingCabinets)
    {
        juce::Array<bool> table;
        table.insertMultiple (0, true, CabinetTables::numCabinets);

        for (auto index : missingCabinets)
            table.set (index, false);

        return table;
    }

    struct CabinetSelectorFixture : public ::testing::Test
    {
        // The tree member binds to this processor, so the processor must be declared first;
        // installed is passed by pointer and outlives every selector built in a test.
        PluginAudioProcessor processor;
        juce::AudioProcessorValueTreeState& tree = processor.getValueTreeState();
        juce::Array<bool> installed = availability ({ 2, 26, 11 });

        // Reads the parameter's raw value, which holds the cabinet index, rounded to an int.
        int cabinetIndex (const juce::String& id) const { return juce::roundToInt (tree.getRawParameterValue (id)->load()); }

        // Converts the index to the normalised range first, because setValueNotifyingHost takes
        // 0..1; the notifying call reaches the selector's listeners as host automation would.
        void setCabinetIndex (const juce::String& id, int index)
        {
            auto* parameter = tree.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
        }
    };

    /** The sub-menus of the root menu: their names and the cabinet indices of their items. */
    std::vector<std::pair<juce::String, std::vector<int>>> groupsOf (juce::ComboBox& comboBox)
    {
        std::vector<std::pair<juce::String, std::vector<int>>> groups;

        // Each root item is a group header; items under it carry ID index + 1, so one is
        // subtracted, and a header without a sub-menu yields an empty list.
        for (juce::PopupMenu::MenuItemIterator it (*comboBox.getRootMenu()); it.next();)
        {
            const auto& header = it.getItem();
            std::vector<int> indices;

            if (header.subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator inner (*header.subMenu); inner.next();)
                    indices.push_back (inner.getItem().itemID - 1);

            groups.emplace_back (header.text, indices);
        }

        return groups;
    }

    juce::Image snapshot (juce::Component& window)
    {
        return window.createComponentSnapshot (window.getLocalBounds());
    }
}

//==============================================================================
TEST_F (CabinetSelectorFixture, ThreeSubMenusHoldTheCabinetsInNameOrder)
{
    // The expected groups list indices out of numeric order (26 sits between 1 and 2), so the menu
    // is sorted by display name rather than by index.
    ComboButtonGroupCab selector (processor, tree, "cabinets1", &installed);

    const std::vector<std::pair<juce::String, std::vector<int>>> expected = {
        { "1x12 cabs",        { 0, 1, 26, 2 } },
        { "2x10 & 2x12 cabs", { 3, 4, 5, 6, 7, 8, 9, 10, 34, 30, 31, 32, 11, 12, 27, 13, 28, 14, 15 } },
        { "4x12 cabs",        { 16, 17, 18, 33, 19, 20, 29, 21, 22, 23, 24, 25 } },
    };

    EXPECT_EQ (groupsOf (selector.comboBox), expected);
    // The count spans the items of all three sub-menus: 4 + 19 + 12 = 35.
    EXPECT_EQ (selector.comboBox.getNumItems(), 35);

    // Each cabinet's ID, index + 1, must lead to an item whose text is that cabinet's display
    // name.
    for (int index = 0; index < CabinetTables::numCabinets; ++index)
        EXPECT_EQ (selector.comboBox.getItemText (selector.comboBox.indexOfItemId (index + 1)),
                   CabinetTables::cabinet (index).displayName);
}

TEST_F (CabinetSelectorFixture, HostWriteOfEveryCabinetSelectsThatCabinet)
{
    // A separate parameter is used here, so the writes in this test start from that parameter's
    // own default.
    ComboButtonGroupCab selector (processor, tree, "cabinets2", &installed);
    int notifications = 0;
    selector.comboBox.onChange = [&] { ++notifications; };

    for (int index = 0; index < CabinetTables::numCabinets; ++index)
    {
        SCOPED_TRACE (index);
        // Writing another index first makes the second write a real change; for index 0 the
        // parameter first goes to 7 and then back to 0.
        setCabinetIndex ("cabinets2", (index + 7) % CabinetTables::numCabinets);   // move away first
        setCabinetIndex ("cabinets2", index);

        // Both writes change the selection, so onChange fires twice per loop pass, which gives the
        // total checked after the loop.
        EXPECT_EQ (selector.comboBox.getSelectedId(), index + 1);
        EXPECT_EQ (selector.comboBox.getText(), CabinetTables::cabinet (index).displayName);
        EXPECT_EQ (cabinetIndex ("cabinets2"), index);   // selecting never writes back another choice
    }

    // A parameter change reaches the owner's handler, as automation must load the cabinet.
    EXPECT_EQ (notifications, 2 * CabinetTables::numCabinets);
}

TEST_F (CabinetSelectorFixture, PickOfEveryCabinetWritesItsIndex)
{
    // The synchronous notification makes the selector write the parameter before the check reads
    // it back.
    ComboButtonGroupCab selector (processor, tree, "cabinets1", &installed);

    for (int index = 0; index < CabinetTables::numCabinets; ++index)
    {
        SCOPED_TRACE (index);
        selector.comboBox.setSelectedId (index + 1, juce::sendNotificationSync);
        EXPECT_EQ (cabinetIndex ("cabinets1"), index);
    }
}

TEST_F (CabinetSelectorFixture, BuildingSelectsTheStoredCabinetById)
{
    // The indices cover the first cabinet, a missing one (2), the first of the 4x12 group (16), 29
    // and the last entry (34); building must select the stored cabinet and leave the parameter
    // unchanged.
    for (int index : { 0, 2, 16, 29, 34 })
    {
        SCOPED_TRACE (index);
        setCabinetIndex ("cabinets1", index);
        ComboButtonGroupCab selector (processor, tree, "cabinets1", &installed);
        EXPECT_EQ (selector.comboBox.getSelectedId(), index + 1);
        EXPECT_EQ (cabinetIndex ("cabinets1"), index);
    }
}

TEST_F (CabinetSelectorFixture, ShownWithoutWritingTheOwnerHearsAndTheParameterKeepsItsCabinet)
{
    // Cabinet 26 is one of the missing cabinets in the fixture's table.
    setCabinetIndex ("cabinets1", 26);
    ComboButtonGroupCab selector (processor, tree, "cabinets1", &installed);
    juce::Array<bool> heardWhileShowing;
    selector.comboBox.onChange = [&] { heardWhileShowing.add (selector.isShowingWithoutWriting()); };

    // A substitute for the stored cabinet, as the slot panel shows it.
    selector.showWithoutWriting (19);
    // The selector shows ID 19 while the parameter keeps index 26.
    EXPECT_EQ (selector.comboBox.getSelectedId(), 19);
    EXPECT_EQ (cabinetIndex ("cabinets1"), 26);

    // The stored cabinet sent again changes nothing; a new one is followed; a pick is written.
    setCabinetIndex ("cabinets1", 26);
    EXPECT_EQ (selector.comboBox.getSelectedId(), 19);
    setCabinetIndex ("cabinets1", 4);
    EXPECT_EQ (selector.comboBox.getSelectedId(), 5);
    selector.comboBox.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (cabinetIndex ("cabinets1"), 7);

    // The show and the followed host write are heard while the flag is set, and the pick is not;
    // the flag is clear at the end.
    EXPECT_EQ (heardWhileShowing, (juce::Array<bool> { true, true, false }));
    EXPECT_FALSE (selector.isShowingWithoutWriting());
}

// The selector is built on a locked host thread; it must show ID 30 (index 29) right away, and
// pumping messages afterwards must bring no deferred onChange and no parameter write.
TEST_F (CabinetSelectorFixture, BuiltOffTheMessageThreadItShowsItsCabinetAtOnceAndNotifiesNothingLater)
{
    setCabinetIndex ("cabinets1", 29);
    std::unique_ptr<ComboButtonGroupCab> selector;
    runOnLockedHostThread ([&] { selector = std::make_unique<ComboButtonGroupCab> (processor, tree, "cabinets1", &installed); });
    EXPECT_EQ (selector->comboBox.getSelectedId(), 30);

    int notifications = 0;
    selector->comboBox.onChange = [&] { ++notifications; };
    pumpMessagesFor (20);
    EXPECT_EQ (notifications, 0);
    EXPECT_EQ (cabinetIndex ("cabinets1"), 29);
}

TEST_F (CabinetSelectorFixture, UnknownParameterLeavesAnEmptyUnattachedList)
{
    // With a parameter ID the tree does not hold, the list stays empty.
    ComboButtonGroupCab selector (processor, tree, "cabinets3", &installed);
    EXPECT_EQ (selector.comboBox.getNumItems(), 0);
}

//==============================================================================
TEST_F (CabinetSelectorFixture, MissingCabinetIsGreyWithBadgeInstalledOneIsNot)
{
    // The look reads the availability table through the pointer, so the table must outlive it.
    ComboButtonCabLookAndFeel look (&installed);
    const juce::String missing = CabinetTables::cabinet (2).displayName;
    const juce::String present = CabinetTables::cabinet (0).displayName;
    // Painting at the minimum item width makes the badge position the tightest case.
    const int width = ComboButtonCabLookAndFeel::minimumItemWidth, height = 18;

    struct Case
    {
        juce::String text;
        bool highlighted, ticked;
        juce::Colour textColour;
        bool badge;
    };

    // A missing, unhighlighted, unticked row has light grey text; a highlighted row uses the
    // look's highlighted text colour; a ticked row is orange whether or not the cabinet is
    // installed; header text never matches a cabinet and stays grey.
    const Case cases[] = {
        { missing, false, false, lightGrey, true },
        { missing, true,  false, look.findColour (juce::PopupMenu::highlightedTextColourId), true },
        { missing, false, true,  orange, true },
        { present, false, false, grey, false },
        { present, false, true,  orange, false },
        { "2x10 & 2x12 cabs", false, false, grey, false },   // headers are never greyed
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text + (c.highlighted ? " highlighted" : "") + (c.ticked ? " ticked" : ""));
        const auto image = paintPopupItem (look, c.text, width, height, c.highlighted, c.ticked);

        const auto badgeArea = c.highlighted ? ComboButtonCabLookAndFeel::highlightedBadgeArea()
                                             : ComboButtonCabLookAndFeel::badgeArea();
        // The text colour is searched across the row's left 300 pixels.
        const auto textArea = juce::Rectangle<int> (0, 0, 300, height);

        EXPECT_GT (countPixelsNear (image, textArea, c.textColour), 5);

        if (c.highlighted)
            continue;   // the highlight fills the whole row, badge area included

        if (c.badge)
            EXPECT_GT (countOpaquePixels (image, badgeArea), badgeArea.getWidth() * badgeArea.getHeight() / 2);
        else
            EXPECT_EQ (countOpaquePixels (image, badgeArea.expanded (2)), 0);
    }
}

TEST_F (CabinetSelectorFixture, HighlightedMissingCabinetShowsTheHighlightedBadge)
{
    ComboButtonCabLookAndFeel look (&installed);
    // Both rows are painted highlighted at width 360, so only cabinet 2's row, missing from the
    // table, should draw a badge.
    const auto withBadge = paintPopupItem (look, CabinetTables::cabinet (2).displayName, 360, 18, true, false);
    const auto withoutBadge = paintPopupItem (look, CabinetTables::cabinet (0).displayName, 360, 18, true, false);

    const auto area = ComboButtonCabLookAndFeel::highlightedBadgeArea();
    const auto background = look.findColour (juce::PopupMenu::highlightedBackgroundColourId);

    // Without a badge the highlighted badge area is all highlight background within tolerance 2;
    // with a badge under half of it is.
    EXPECT_EQ (countPixelsNear (withoutBadge, area, background, 2), area.getWidth() * area.getHeight());
    EXPECT_LT (countPixelsNear (withBadge, area, background, 2), area.getWidth() * area.getHeight() / 2);
}

TEST_F (CabinetSelectorFixture, EverythingInstalledMarksNothing)
{
    // An empty list gives a table where every cabinet is installed.
    const auto everything = availability ({});
    ComboButtonCabLookAndFeel look (&everything);

    for (int index = 0; index < CabinetTables::numCabinets; ++index)
        EXPECT_FALSE (look.isUnavailable (CabinetTables::cabinet (index).displayName)) << index;
}

TEST_F (CabinetSelectorFixture, TextsThatAreNoCabinetNeverIndexTheTable)
{
    // The two-entry table covers only cabinets 0 and 1; texts that match no display name, the
    // header and cabinet 20, whose index lies past the table, must all report available for both
    // looks.
    const juce::Array<bool> shortTable { false, false };
    ComboButtonCabLookAndFeel withShortTable (&shortTable), withoutTable (nullptr);

    for (const auto& text : { juce::String(), juce::String ("1x12 cabs"), juce::String ("4x12 Orng Ppc G12m"),
                              juce::String (CabinetTables::cabinet (20).displayName) })
    {
        EXPECT_FALSE (withShortTable.isUnavailable (text)) << text;
        EXPECT_FALSE (withoutTable.isUnavailable (text)) << text;
    }

    // Cabinet 1 lies inside the short table and is false there, so it counts as unavailable.
    EXPECT_TRUE (withShortTable.isUnavailable (CabinetTables::cabinet (1).displayName));
}

TEST_F (CabinetSelectorFixture, ListIsWideEnoughForTheBadgeOfAShortName)
{
    ComboButtonCabLookAndFeel look (&installed);
    int width = 0, height = 0;
    // The ideal width must reach the right edge of both badge areas, so a short name cannot give a
    // row that clips the badge.
    look.getIdealPopupMenuItemSize ("1x12 Bgnr Cube V30", false, 18, width, height);

    EXPECT_GE (width, ComboButtonCabLookAndFeel::highlightedBadgeArea().getRight());
    EXPECT_GE (width, ComboButtonCabLookAndFeel::badgeArea().getRight());
}

//==============================================================================
TEST_F (CabinetSelectorFixture, BadgeIsWhollyVisibleInARealOpenedPopup)
{
    ComboButtonGroupCab selector (processor, tree, "cabinets1", &installed);
    selector.setSize (206, 19);
    auto& look = selector.comboBox.getLookAndFeel();

    tolerateXErrors();
    selector.comboBox.showPopup();
    // Waits until exactly one desktop window uses this look, the root popup.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return findDesktopWindowsWithLook (look).size() == 1; }));
    auto* rootMenu = findDesktopWindowsWithLook (look).getFirst();

    auto* header = findMenuItem (*rootMenu, "1x12 cabs");
    ASSERT_NE (header, nullptr);
    ASSERT_NE (header->getAccessibilityHandler(), nullptr);
    // The accessibility showMenu action opens the sub-menu, so no mouse events are needed.
    header->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::showMenu);

    const auto windows = findDesktopWindowsWithLook (look);
    ASSERT_EQ (windows.size(), 2);
    // Of the two windows, the one that is not the root menu is the sub-menu.
    auto* subMenu = windows.getFirst() == rootMenu ? windows[1] : windows.getFirst();

    // Cabinet 2 is not installed; cabinet 0 is.
    auto* missingItem = findMenuItem (*subMenu, CabinetTables::cabinet (2).displayName);
    auto* presentItem = findMenuItem (*subMenu, CabinetTables::cabinet (0).displayName);
    ASSERT_NE (missingItem, nullptr);
    ASSERT_NE (presentItem, nullptr);

    const auto image = snapshot (*subMenu);
    // The badge area is relative to its item, so the item's position is added to move it into
    // window coordinates.
    const auto badgeInWindow = ComboButtonCabLookAndFeel::badgeArea() + missingItem->getPosition();
    const auto presentBadgeInWindow = ComboButtonCabLookAndFeel::badgeArea() + presentItem->getPosition();

    EXPECT_TRUE (subMenu->getLocalBounds().contains (badgeInWindow));
    // The highlighted badge must also fit inside the item's width.
    EXPECT_LE (ComboButtonCabLookAndFeel::highlightedBadgeArea().getRight(), missingItem->getWidth());
    // The window may be opaque (no compositor on Xvfb), so the badge shows by its orange rim and
    // caption, which nothing else of an unhighlighted, unticked row has.
    EXPECT_GT (countPixelsNear (image, badgeInWindow, orange, 60), 20);
    EXPECT_EQ (countPixelsNear (image, presentBadgeInWindow, orange, 60), 0);

    // Closes the popups so their windows do not outlive the selector and its look.
    closeAllMenus (look);
}

TEST_F (CabinetSelectorFixture, DestructionReleasesTheLookBeforeItGoes)
{
    // The selector is built, painted and destroyed inside the inner scope; a look deleted while a
    // component still uses it would trip a JUCE assertion, which the captured set reports.
    CapturedJuceAssertions assertions;
    {
        ComboButtonGroupCab selector (processor, tree, "cabinets1", &installed);
        selector.setSize (206, 19);
        juce::Image image (juce::Image::ARGB, 206, 19, true);
        juce::Graphics g (image);
        selector.paintEntireComponent (g, false);
    }
    EXPECT_FALSE (assertions.anyFired()) << assertions.text();
}
