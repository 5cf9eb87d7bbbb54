#include "editor/widgets/ComboButtonExp.h"
#include "editor/widgets/SelectorTestSupport.h"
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
    juce::Array<int> notifiedIds;
    selector.comboBox.onChange = [&] { notifiedIds.add (selector.comboBox.getSelectedId()); };

    // Shown at once, heard by no one, written nowhere.
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
    pumpMessagesFor (20);
    EXPECT_TRUE (notifiedIds.isEmpty());
    EXPECT_EQ (exportIndex(), 3);

    // The stored target sent once more (a host repeating it, a late first update) moves nothing;
    // a new target does, and reaches the owner.
    setExportIndex (3);
    pumpMessagesFor (10);
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
    EXPECT_TRUE (notifiedIds.isEmpty());

    setExportIndex (5);
    pumpMessagesFor (10);
    EXPECT_EQ (notifiedIds, juce::Array<int> { 6 });
    EXPECT_EQ (exportIndex(), 5);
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
    EXPECT_EQ (selector.comboBox.getBounds(), juce::Rectangle<int> (11, 14, 93, 21));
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
