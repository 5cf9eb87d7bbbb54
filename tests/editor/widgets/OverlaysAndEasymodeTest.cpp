/*
 * Tests the slot overlays, Bypass and EasyOverlay, and the Easymode panel. Overlays are checked
 * for drawing their picture on an opaque light-grey ground that fills any margin, for decoding
 * their picture only when first shown, and for taking mouse hits from a MicroTouch area beneath
 * them. Easymode is checked for the order and placement of its three children, its binding to the
 * slot's easySlider and swap parameters through a switch shared with another ToggleButton, and
 * destruction without assertions.
 */
#include "editor/widgets/Easymode.h"
#include "editor/widgets/MicroTouch.h"
#include "editor/widgets/Overlays.h"
#include "editor/widgets/WidgetTestRig.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace
{
    // Expected ground colour, also matched against OverlayPicture::groundColour().
    const juce::Colour grey (0xffe5e5e5);

    // Paints a slot-1 overlay at the given size, checks one margin pixel is exactly grey, then
    // samples every seventh pixel each way for full opacity.
    template <typename Overlay>
    void expectGreyMarginAndFullCover (int width, int height, juce::Point<int> marginPixel)
    {
        Overlay overlay ("1");
        overlay.setBounds (0, 0, width, height);
        overlay.setVisible (true);

        const auto image = paintComponent (overlay);
        EXPECT_EQ (image.getPixelAt (marginPixel.x, marginPixel.y), grey) << marginPixel.toString();

        // Opaque everywhere: nothing of the slot's pictures can show through.
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 7)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
    }
}

TEST (Overlays, ShowTheirPictureOnALightGreyGround)
{
    using P = EmbeddedResources::Picture;
    // Both slots' Bypass pictures must equal the ImageCache entry for the embedded bytes, so the
    // two slots share one image.
    const auto cachedBypass = juce::ImageCache::getFromMemory (EmbeddedResources::get (P::bypassOverlay).data,
                                                               EmbeddedResources::get (P::bypassOverlay).size);
    EXPECT_EQ (Bypass ("1").getPicture(), cachedBypass);
    EXPECT_EQ (Bypass ("2").getPicture(), cachedBypass);
    EXPECT_EQ (OverlayPicture::groundColour(), grey);

    // The picture area of slot 1 is wider than either picture: grey columns at both sides.
    expectGreyMarginAndFullCover<Bypass> (343, 304, { 1, 150 });
    // Columns 1 and 341 lie in the side margins of the 343-pixel-wide area.
    expectGreyMarginAndFullCover<Bypass> (343, 304, { 341, 150 });
    expectGreyMarginAndFullCover<EasyOverlay> (343, 304, { 1, 150 });
    // A tall area: grey above and below.
    expectGreyMarginAndFullCover<EasyOverlay> (200, 400, { 100, 2 });
    // Rows 2 and 397 lie in the top and bottom margins of the 400-pixel-tall area.
    expectGreyMarginAndFullCover<Bypass> (200, 400, { 100, 397 });
}

// A hidden overlay or easy-mode panel decodes nothing: its picture is decoded when it first shows.
TEST (Overlays, AHiddenOverlayOrPanelDecodesItsPictureWhenItFirstShows)
{
    WidgetTestProcessor processor;
    juce::Component area;
    Bypass bypass ("1");
    EasyOverlay easy ("2");
    Easymode panel (&processor.tree, "1");
    area.setBounds (0, 0, 343, 304);

    // Added hidden through addChildComponent, so painting the visible parent must decode none of
    // their pictures.
    for (auto* child : { (juce::Component*) &bypass, (juce::Component*) &easy, (juce::Component*) &panel })
    {
        area.addChildComponent (child);
        child->setBounds (area.getLocalBounds());
    }

    area.setVisible (true);
    paintComponent (area);
    EXPECT_FALSE (bypass.hasDecodedPicture());
    EXPECT_FALSE (easy.hasDecodedPicture());
    EXPECT_FALSE (panel.hasDecodedPicture());

    // Showing alone, with no further paint, is expected to decode each picture.
    bypass.setVisible (true);
    easy.setVisible (true);
    panel.setVisible (true);
    EXPECT_TRUE (bypass.hasDecodedPicture());
    EXPECT_TRUE (easy.hasDecodedPicture());
    EXPECT_TRUE (panel.hasDecodedPicture());

    const auto bytes = EmbeddedResources::get (EmbeddedResources::Picture::easyModePanel);
    // The panel's picture must be the ImageCache entry for its embedded bytes.
    EXPECT_EQ (panel.getPicture(), juce::ImageCache::getFromMemory (bytes.data, bytes.size));
}

TEST (Overlays, AShownOverlayTakesTheMouseFromTheTouchAreaBeneath)
{
    WidgetTestProcessor processor;
    juce::Component area;
    MicroTouch touch (processor.tree, "1");
    Bypass bypass ("1");
    EasyOverlay easy ("1");

    area.setBounds (0, 0, 343, 304);
    area.addAndMakeVisible (touch);
    // Added hidden after touch, so once shown both overlays are in front of it, and bypass, added
    // last, is in front of easy.
    area.addChildComponent (easy);
    area.addChildComponent (bypass);

    for (auto* child : { (juce::Component*) &touch, (juce::Component*) &easy, (juce::Component*) &bypass })
        child->setBounds (area.getLocalBounds());

    area.setVisible (true);
    const juce::Point<int> centre (171, 152);
    // While the overlays are hidden the centre hit goes to the touch area.
    EXPECT_EQ (area.getComponentAt (centre), &touch);

    easy.setVisible (true);
    // The hit may land on a child of the overlay, so either the overlay or one of its descendants
    // passes.
    EXPECT_TRUE (easy.isParentOf (area.getComponentAt (centre)) || area.getComponentAt (centre) == &easy);

    bypass.setVisible (true);
    EXPECT_TRUE (bypass.isParentOf (area.getComponentAt (centre)) || area.getComponentAt (centre) == &bypass)
        << "the later child is in front";
}

TEST (Easymode, ChildrenStackAndArePlacedByFractionsOfThePanel)
{
    WidgetTestProcessor processor;
    Easymode panel (&processor.tree, "2");
    panel.setBounds (0, 0, 128, 333);

    // Exactly three children, back to front: panel image, slider, swap switch.
    ASSERT_EQ (panel.getNumChildComponents(), 3);
    EXPECT_EQ (panel.getChildComponent (0), &panel.getPanelImage());
    EXPECT_EQ (panel.getChildComponent (1), panel.easyModeSlider.get());
    EXPECT_EQ (panel.getChildComponent (2), panel.easyModeSwap.get());

    // At 128 x 333 the image overhangs every side, spanning (-12, -17) to (139, 359), while slider
    // and switch sit inside.
    EXPECT_EQ (panel.getPanelImage().getBounds(), juce::Rectangle<int> (-12, -17, 151, 376));
    EXPECT_EQ (panel.easyModeSlider->getBounds(), juce::Rectangle<int> (26, 50, 77, 236));
    EXPECT_EQ (panel.easyModeSwap->getBounds(), juce::Rectangle<int> (26, 291, 77, 33));

    EXPECT_EQ (panel.easyModeSlider->slider->getName(), "easySlider2_name");
    EXPECT_EQ (panel.easyModeSlider->slider->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (panel.easyModeSlider->slider->getValue(), 5.0) << "starts at the parameter's default";
    // Ids take the slot's suffix, here "2".
    EXPECT_EQ (panel.easyModeSwap->imageButton->getName(), "swap2_name");

    const auto bytes = EmbeddedResources::get (EmbeddedResources::Picture::swapToggleOn);
    EXPECT_EQ (panel.easyModeSwap->getOnPicture(), juce::ImageCache::getFromMemory (bytes.data, bytes.size));
}

TEST (Easymode, ItsSwitchLeavesEasyModeThroughTheParameter)
{
    WidgetTestProcessor processor;
    // swap1 starts at 1, and both the panel's switch and the separate slot switch are bound to it.
    processor.set ("swap1", 1.0f);

    Easymode panel (&processor.tree, "1");
    ::ToggleButton slotSwitch (processor.tree, "swap1", 5);
    panel.setBounds (0, 0, 128, 333);
    slotSwitch.setBounds (0, 0, 79, 30);
    EXPECT_TRUE (panel.easyModeSwap->imageButton->getToggleState());

    // Clicking the panel's switch writes 0 and the slot switch follows through the parameter;
    // clicking the slot switch writes 1 and the panel's switch follows.
    clickAt (panel, panel.easyModeSwap->getBounds().getCentre());
    EXPECT_EQ (processor.value ("swap1"), 0.0f);
    EXPECT_FALSE (slotSwitch.imageButton->getToggleState());

    clickAt (slotSwitch, { 40, 15 });
    EXPECT_EQ (processor.value ("swap1"), 1.0f);
    EXPECT_TRUE (panel.easyModeSwap->imageButton->getToggleState());
}

TEST (Easymode, DestructionFiresNoAssertion)
{
    WidgetTestProcessor processor;
    AssertionWatch watch;
    {
        Easymode panel (&processor.tree, "1");
        panel.setBounds (0, 0, 128, 333);
        // Painting before the panel goes, so its pictures and looks are in use when it is
        // destroyed.
        paintComponent (panel);
    }
    EXPECT_FALSE (watch.anyFired()) << watch.text();
}
