#include "SlotEditorRig.h"
#include "editor/SlotTables.h"
#include "editor/ValuePopup.h"

#include <cmath>

using SlotEditorRig::Rig;

TEST (SlotValuePopup, TextTable)
{
    using namespace SlotTables;

    struct Case { int type; int value; const char* text; };

    const Case cases[] = {
        { volumePopup, 0, "-50.00dB" },    { volumePopup, 50, "0.00dB" },   { volumePopup, 100, "6.00dB" },
        { panPopup, -50, "L50" },          { panPopup, -17, "L17" },        { panPopup, 0, "0" },
        { panPopup, 50, "R50" },
        { offsetPopup, 0, "0ms" },         { offsetPopup, 25, "2.5ms" },    { offsetPopup, 30, "3ms" },
        { offsetPopup, 50, "5ms" },        { offsetPopup, 100, "10ms" },    { offsetPopup, 33, "3.3ms" },
        { lowcutPopup, 0, "20Hz" },
        { highcutPopup, 0, "500Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (popupText (c.type, c.value, "before"), c.text) << c.type << " at " << c.value;

    // The cut texts follow the engine's curves, 20 x 250^(v/100) and 500 x 40^(v/100), truncated.
    for (int v : { 50, 100 })
    {
        EXPECT_NEAR (popupText (lowcutPopup, v, {}).getIntValue(), 20.0 * std::pow (250.0, v / 100.0), 1.0) << v;
        EXPECT_NEAR (popupText (highcutPopup, v, {}).getIntValue(), 500.0 * std::pow (40.0, v / 100.0), 1.0) << v;
        EXPECT_TRUE (popupText (lowcutPopup, v, {}).endsWith ("Hz"));
    }

    // The volume curve between its fixed points: two decimals, dB.
    EXPECT_TRUE (popupText (volumePopup, 25, {}).matchesWildcard ("-*.??dB", false)) << popupText (volumePopup, 25, {});

    for (int type : { 0, 6, -1 })
        EXPECT_EQ (popupText (type, 10, "before"), "before");
}

TEST (SlotValuePopup, GesturesThatShowAndHideIt)
{
    Rig rig;
    auto& panel = rig.open (1);
    ASSERT_FALSE (panel.valuePopupVisible);

    // A value change of the volume knob (the mouse wheel, or the host through the attachment) shows
    // the pop-up above the knob, and it stays until a knob drag of the panel ends.
    rig.set ("volume1", 100.0f);
    EXPECT_TRUE (panel.valuePopupVisible);
    EXPECT_EQ (panel.valuePopupText, "6.00dB");
    EXPECT_EQ (panel.popupX, panel.volumeKnob->getX() + 4);
    EXPECT_EQ (panel.popupY, panel.volumeKnob->getY() - 19);

    rig.set ("pan1", -17.0f);
    EXPECT_EQ (panel.valuePopupText, "L17");
    EXPECT_EQ (panel.popupX, panel.panKnob->getX() + 4);

    SlotEditorRig::pump();
    EXPECT_TRUE (panel.valuePopupVisible);

    panel.offsetKnob->slider->onDragStart();
    EXPECT_EQ (panel.valuePopupText, "0ms");
    panel.offsetKnob->slider->onDragEnd();
    EXPECT_FALSE (panel.valuePopupVisible);

    // The cut knobs show it only while they are dragged.
    rig.set ("lowcut1", 40.0f);
    EXPECT_FALSE (panel.valuePopupVisible);

    panel.highcutKnob->slider->onDragStart();
    EXPECT_TRUE (panel.valuePopupVisible);
    EXPECT_EQ (panel.draggedCut, 2);
    panel.highcutKnob->slider->setValue (90.0, juce::sendNotificationSync);
    EXPECT_EQ (panel.valuePopupText, SlotTables::popupText (SlotTables::highcutPopup, 90, {}));
    panel.highcutKnob->slider->onDragEnd();
    EXPECT_FALSE (panel.valuePopupVisible);
    EXPECT_EQ (panel.draggedCut, 0);

    // Any knob's drag end hides a pop-up another knob opened.
    rig.set ("volume1", 50.0f);
    ASSERT_TRUE (panel.valuePopupVisible);
    panel.lowcutKnob->slider->onDragEnd();
    EXPECT_FALSE (panel.valuePopupVisible);
}

TEST (SlotValuePopup, IsDrawnOverTheChildrenOnlyWhileVisible)
{
    Rig rig;
    auto& panel = rig.open (1);

    const auto paint = [&panel]
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        panel.paintOverChildren (g);
        return image;
    };

    const auto countGrey = [] (const juce::Image& image)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++count;

        return count;
    };

    EXPECT_EQ (countGrey (paint()), 0);

    rig.set ("volume1", 0.0f);
    const auto shown = paint();
    EXPECT_GT (countGrey (shown), 0);

    // Nothing is drawn outside the 50 x 15 box.
    const juce::Rectangle<int> box (panel.popupX - 1, panel.popupY - 1, ValuePopup::width + 2, ValuePopup::height + 2);

    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            if (shown.getPixelAt (x, y).getAlpha() > 0)
            {
                ASSERT_TRUE (box.contains (x, y)) << x << "," << y;
            }
        }
}
