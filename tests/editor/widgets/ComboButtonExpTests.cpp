#include "editor/widgets/ComboButtonExp.h"
#include "editor/widgets/SelectorTestSupport.h"
#include "editor/widgets/WidgetTestRig.h"
#include "editor/widgets/WindowStandIn.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct ExportSelectorFixture : public ::testing::Test
    {
        PluginAudioProcessor processor;
        juce::AudioProcessorValueTreeState& tree = processor.getValueTreeState();

        int exportIndex() const { return juce::roundToInt (tree.getRawParameterValue ("export")->load()); }

        void setExportIndex (int index)
        {
            auto* parameter = tree.getParameter ("export");
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
        }
    };
}

TEST_F (ExportSelectorFixture, ListsTheThirteenTargetsThenDefault)
{
    ComboButtonExp selector (processor, tree, "export", 14);

    ASSERT_EQ (selector.comboBox.getNumItems(), 14);

    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (selector.comboBox.getItemId (i), i + 1);

    EXPECT_EQ (selector.comboBox.getItemText (13), "DEFAULT");
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
}

TEST_F (ExportSelectorFixture, OpeningAnEditorShowsTheRestingItemAndKeepsAStoredTarget)
{
    setExportIndex (3);
    ASSERT_EQ (exportIndex(), 3);

    ComboButtonExp selector (processor, tree, "export", 14);
    juce::Array<int> notifiedIds, followedIds;
    selector.comboBox.onChange = [&]
    {
        (selector.isFollowingParameter() ? followedIds : notifiedIds).add (selector.comboBox.getSelectedId());
    };

    // Shown at once, heard by no one, written nowhere.
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
    pumpMessagesFor (20);
    EXPECT_TRUE (notifiedIds.isEmpty());
    EXPECT_EQ (exportIndex(), 3);

    // The stored target sent once more (a host repeating it, a late first update) moves nothing;
    // a new target from the host or a restore is no pick either: the box goes straight back to its
    // resting item, the owner hears of nothing but the box following the parameter, and the
    // parameter keeps the target.
    setExportIndex (3);
    pumpMessagesFor (10);
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
    EXPECT_TRUE (notifiedIds.isEmpty());

    setExportIndex (5);
    pumpMessagesFor (10);
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
    EXPECT_TRUE (notifiedIds.isEmpty());
    EXPECT_FALSE (followedIds.contains (6)) << "the owner never sees the host's target selected";
    EXPECT_EQ (exportIndex(), 5);

    // So a person can pick that very target: it is a change, heard as a pick, written as a gesture.
    selector.comboBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (notifiedIds, juce::Array<int> { 6 });
    EXPECT_EQ (exportIndex(), 5);
    selector.comboBox.setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (notifiedIds, juce::Array<int> ({ 6, 9 }));
    EXPECT_EQ (exportIndex(), 8);
}

TEST_F (ExportSelectorFixture, OpeningAnEditorOnDefaultNotifiesNothing)
{
    ASSERT_EQ (exportIndex(), 13);

    ComboButtonExp selector (processor, tree, "export", 14);
    int notifications = 0;
    selector.comboBox.onChange = [&] { ++notifications; };
    pumpMessagesFor (20);

    EXPECT_EQ (notifications, 0);
    EXPECT_EQ (exportIndex(), 13);
}

TEST_F (ExportSelectorFixture, UnknownParameterLeavesAnEmptyUnattachedBox)
{
    ComboButtonExp selector (processor, tree, "no-such-parameter", 14);
    EXPECT_EQ (selector.comboBox.getNumItems(), 0);
    EXPECT_EQ (selector.comboBox.getSelectedId(), 0);
}

TEST_F (ExportSelectorFixture, DefaultIsAOnePixelRowOfTheRealPopup)
{
    ComboButtonExp selector (processor, tree, "export", 14);
    selector.setSize (93, 38);
    auto& look = selector.comboBox.getLookAndFeel();

    tolerateXErrors();
    selector.comboBox.showPopup();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return findDesktopWindowsWithLook (look).size() == 1; }));
    auto* menu = findDesktopWindowsWithLook (look).getFirst();

    auto* defaultItem = findMenuItem (*menu, "DEFAULT");
    ASSERT_NE (defaultItem, nullptr);
    EXPECT_EQ (defaultItem->getHeight(), 1);

    for (const auto& name : { "Rackline R2", "Mini Q13" })
    {
        auto* item = findMenuItem (*menu, name);
        ASSERT_NE (item, nullptr) << name;
        EXPECT_GT (item->getHeight(), 10) << name;
    }

    // The button shows its open picture while the list is open.
    EXPECT_TRUE (selector.comboBox.isPopupActive());
    closeAllMenus (look);
}

TEST_F (ExportSelectorFixture, TickedItemIsOrangeAndIndentedOthersGreyAtTheLeftEdge)
{
    ComboButtonExpLookAndFeel look;
    const auto orange = juce::Colour (0xffff8a00), grey = juce::Colour (0xff808080);

    const auto ticked = paintPopupItem (look, "Rackline R2", 160, 16, false, true);
    const auto plain = paintPopupItem (look, "Rackline R2", 160, 16, false, false);

    EXPECT_GT (countPixelsNear (ticked, ticked.getBounds(), orange), 10);
    EXPECT_EQ (countPixelsNear (ticked, ticked.getBounds(), grey), 0);
    EXPECT_GT (countPixelsNear (plain, plain.getBounds(), grey), 10);
    EXPECT_EQ (countPixelsNear (plain, plain.getBounds(), orange), 0);

    // An unticked item's text starts at the margin; the ticked one's after the tick strip.
    const auto firstInkColumn = [] (const juce::Image& image)
    {
        for (int x = 0; x < image.getWidth(); ++x)
            if (countOpaquePixels (image, { x, 0, 1, image.getHeight() }) > 0)
                return x;
        return -1;
    };

    EXPECT_LE (firstInkColumn (plain), 8);
    const auto tickedTextStart = [&]
    {
        // The first orange column after a gap following the tick.
        int x = firstInkColumn (ticked);
        while (x < ticked.getWidth() && countOpaquePixels (ticked, { x, 0, 1, 16 }) > 0) ++x;
        while (x < ticked.getWidth() && countOpaquePixels (ticked, { x, 0, 1, 16 }) == 0) ++x;
        return x;
    }();
    EXPECT_GT (tickedTextStart, firstInkColumn (plain) + 8);
}

TEST_F (ExportSelectorFixture, PaintShowsOnlyThePictureNeverTheSelectedName)
{
    ComboButtonExp selector (processor, tree, "export", 14);
    selector.setSize (93, 38);

    juce::Image image (juce::Image::ARGB, 93, 38, true);
    {
        juce::Graphics g (image);
        selector.paintEntireComponent (g, false);
    }

    // The closed picture covers the button face; the box and its label add nothing visible.
    EXPECT_GT (countOpaquePixels (image, image.getBounds()), 93 * 38 / 3);
    EXPECT_EQ (selector.comboBox.findColour (juce::ComboBox::textColourId).getAlpha(), 0);
    EXPECT_EQ (selector.comboBox.getBounds(), selector.getLocalBounds());
}

TEST_F (ExportSelectorFixture, DestructionReleasesTheLookBeforeItGoes)
{
    CapturedJuceAssertions assertions;
    {
        ComboButtonExp selector (processor, tree, "export", 14);
        selector.setSize (93, 38);
        juce::Image image (juce::Image::ARGB, 93, 38, true);
        juce::Graphics g (image);
        selector.paintEntireComponent (g, false);
    }
    pumpMessagesFor (5);
    EXPECT_FALSE (assertions.anyFired()) << assertions.text();
}

//==============================================================================
namespace
{
    // The export selector at its size in the editor.
    constexpr int selectorWidth = 93, selectorHeight = 38;

    /** Waits until the selector's list is on the screen. */
    bool listShows (juce::LookAndFeel& look)
    {
        return pumpMessagesUntil ([&] { return findDesktopWindowsWithLook (look).size() == 1; });
    }

    /** Closes the list and waits until the box has heard of it. */
    bool closeList (juce::LookAndFeel& look, juce::ComboBox& box)
    {
        closeAllMenus (look);
        return pumpMessagesUntil ([&] { return ! box.isPopupActive(); });
    }
}

// A click anywhere on the button face opens the list: its top third and its left edge too, after
// the face has been painted (the box never moves inside the widget).
TEST_F (ExportSelectorFixture, EveryPartOfTheFaceOpensTheList)
{
    ComboButtonExp selector (processor, tree, "export", 14);
    selector.setSize (selectorWidth, selectorHeight);
    selector.setVisible (true);
    paintComponent (selector);
    tolerateXErrors();

    struct Place { const char* what; juce::Point<int> point; };
    const Place places[] = { { "top left corner", { 0, 0 } }, { "top third", { 46, 4 } }, { "left edge", { 1, 20 } },
                             { "centre", { 46, 19 } }, { "bottom right corner", { 92, 37 } } };

    for (const auto& place : places)
    {
        EXPECT_EQ (selector.getComponentAt (place.point), &selector.comboBox) << place.what;
        EXPECT_TRUE (selector.comboBox.getBounds().contains (place.point)) << place.what;
    }

    // As a window delivers it: the press reaches the box and the list opens.
    WindowStandIn window (selector);
    auto& look = selector.comboBox.getLookAndFeel();

    for (const auto& place : { places[1], places[2] })
    {
        EXPECT_EQ (clickAt (selector, place.point), &selector.comboBox) << place.what;
        EXPECT_TRUE (listShows (look)) << place.what;
        EXPECT_TRUE (closeList (look, selector.comboBox)) << place.what;
    }
}

// Opening and closing the list changes the whole face on the screen: the window repaints what the
// selector marks dirty and nothing of the other picture is left behind, at the rim or elsewhere.
TEST_F (ExportSelectorFixture, OpeningAndClosingTheListRepaintsTheWholeFace)
{
    ComboButtonExp selector (processor, tree, "export", 14);
    selector.setSize (selectorWidth, selectorHeight);
    tolerateXErrors();

    WindowStandIn window (selector);
    window.paintAll();
    const auto closedFace = window.getPicture().createCopy();
    auto& look = selector.comboBox.getLookAndFeel();

    // The two pictures differ over the whole face, its top and left rim included.
    struct Change { const char* what; std::function<void()> act; };
    const Change changes[] = {
        { "opened by a click", [&] { clickAt (selector, { 46, 19 }); ASSERT_TRUE (listShows (look)); } },
        { "closed", [&] { ASSERT_TRUE (closeList (look, selector.comboBox)); } },
        { "opened by the box itself", [&] { selector.comboBox.showPopup(); ASSERT_TRUE (listShows (look)); } },
        { "closed again", [&] { ASSERT_TRUE (closeList (look, selector.comboBox)); } },
    };

    for (const auto& change : changes)
    {
        change.act();
        window.paintDirtyAreas();
        EXPECT_TRUE (window.staleArea().isEmpty()) << change.what << ": stale " << window.staleArea().toString();
    }

    // While it was open the face really was the other picture, from its top-left corner on.
    selector.comboBox.showPopup();
    ASSERT_TRUE (listShows (look));
    window.paintDirtyAreas();
    juce::Rectangle<int> changed;
    const juce::Image::BitmapData before (closedFace, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData now (window.getPicture(), juce::Image::BitmapData::readOnly);

    for (int y = 0; y < selectorHeight; ++y)
        for (int x = 0; x < selectorWidth; ++x)
            if (before.getPixelColour (x, y) != now.getPixelColour (x, y))
                changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });

    EXPECT_LE (changed.getX(), 3);
    EXPECT_LE (changed.getY(), 3);
    EXPECT_TRUE (closeList (look, selector.comboBox));
}

// The list hangs under the face's inner box, as wide as the selector.
TEST_F (ExportSelectorFixture, TheListHangsUnderTheInnerBox)
{
    ComboButtonExp selector (processor, tree, "export", 14);
    selector.setSize (selectorWidth, selectorHeight);
    auto& look = dynamic_cast<ComboButtonExpLookAndFeel&> (selector.comboBox.getLookAndFeel());
    juce::Label label;
    const auto options = look.getOptionsForComboBoxPopupMenu (selector.comboBox, label);

    EXPECT_EQ (options.getTargetScreenArea(), selector.comboBox.localAreaToGlobal (ComboButtonExpLookAndFeel::innerBox (selectorWidth)));
    EXPECT_EQ (ComboButtonExpLookAndFeel::innerBox (selectorWidth), juce::Rectangle<int> (11, 14, selectorWidth, 21));
    EXPECT_EQ (options.getMinimumWidth(), selectorWidth);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
}
