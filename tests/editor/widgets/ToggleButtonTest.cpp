/*
 * Tests ::ToggleButton, a Component wrapping a JUCE image button bound to one parameter, whose
 * type number picks a pair of pictures. The paintings are compared pixel by pixel with a reference
 * drawn into the area that FittedImageButton::fittedPictureArea gives. Clicks go through the rig's
 * clickAt and are checked on the parameter. The tests cover clicks on the margins, two switches
 * sharing one parameter, a disabled widget, destruction and an unknown parameter ID.
 */
#include "editor/widgets/ToggleButton.h"
#include "editor/widgets/WidgetTestRig.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <type_traits>

// Our switch and JUCE's share a name; ours lives at global scope and never replaces JUCE's.
static_assert (! std::is_same_v<::ToggleButton, juce::ToggleButton>);
static_assert (std::is_base_of_v<juce::Component, ::ToggleButton>);
// The switch holds a button instead of being one, so the tests reach it through imageButton.
static_assert (! std::is_base_of_v<juce::Button, ::ToggleButton>);

namespace
{
    // Pictures come through JUCE's image cache, so the same bytes give the same cached image each
    // time.
    juce::Image cached (EmbeddedResources::Picture picture)
    {
        const auto bytes = EmbeddedResources::get (picture);
        return juce::ImageCache::getFromMemory (bytes.data, bytes.size);
    }

    // The picture drawn as JUCE's image button draws it: fitted, in proportion, centred.
    juce::Image expectedPainting (const juce::Image& picture, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        const auto area = FittedImageButton::fittedPictureArea (picture.getWidth(), picture.getHeight(), width, height);
        g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     0, 0, picture.getWidth(), picture.getHeight(), false);
        return image;
    }

    // Needs equal sizes and identical pixel values, with no tolerance.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    struct ToggleCase
    {
        int type;
        const char* parameterId;
        EmbeddedResources::Picture off, on;
    };

    using P = EmbeddedResources::Picture;

    // Types 0 and 7 both give the listen pair, whatever their parameter.
    const ToggleCase toggleCases[] = {
        { 1, "bypass1",  P::bypassToggleOff,  P::bypassToggleOn },
        { 2, "wowfx",    P::wowfxToggleOff,   P::wowfxToggleOn },
        { 3, "magic",    P::magicToggleOff,   P::magicToggleOn },
        { 4, "linkcut2", P::linkcutToggleOff, P::linkcutToggleOn },
        { 5, "swap1",    P::swapToggleOff,    P::swapToggleOn },
        { 6, "listen",   P::listenToggleOff,  P::listenToggleOn },
        { 0, "listen",   P::listenToggleOff,  P::listenToggleOn },
        { 7, "bypass2",  P::listenToggleOff,  P::listenToggleOn },
    };

    class ToggleTypes : public ::testing::TestWithParam<ToggleCase> {};
}

TEST_P (ToggleTypes, TypeChoosesThePicturePairAndTheButtonShowsIt)
{
    const auto& c = GetParam();
    WidgetTestProcessor processor;
    ::ToggleButton toggle (processor.tree, c.parameterId, c.type);

    // juce::Image equality compares shared pixel data, so the switch must hold the cached image
    // itself.
    EXPECT_EQ (toggle.getOffPicture(), cached (c.off));
    EXPECT_EQ (toggle.getOnPicture(), cached (c.on));
    // The button is named after its parameter ID plus "_name" and shows no text.
    EXPECT_EQ (toggle.imageButton->getName(), juce::String (c.parameterId) + "_name");
    EXPECT_TRUE (toggle.imageButton->getButtonText().isEmpty());
    EXPECT_TRUE (toggle.imageButton->getClickingTogglesState());

    toggle.setBounds (0, 0, 80, 40);
    toggle.setVisible (true);
    EXPECT_TRUE (samePixels (paintComponent (toggle), expectedPainting (toggle.getOffPicture(), 80, 40)));

    // Hovering shows the off picture; only pressed or on shows the other.
    toggle.imageButton->setState (juce::Button::buttonOver);
    EXPECT_TRUE (samePixels (paintComponent (toggle), expectedPainting (toggle.getOffPicture(), 80, 40)));

    // buttonNormal is restored first, so only the toggle state decides which picture is shown.
    toggle.imageButton->setState (juce::Button::buttonNormal);
    toggle.imageButton->setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (samePixels (paintComponent (toggle), expectedPainting (toggle.getOnPicture(), 80, 40)));
}

INSTANTIATE_TEST_SUITE_P (EveryType, ToggleTypes, ::testing::ValuesIn (toggleCases));

TEST (ToggleButton, AClickFlipsTheParameterAndAnOnParameterShowsOnAtOnce)
{
    WidgetTestProcessor processor;
    processor.set ("wowfx", 1.0f);

    ::ToggleButton toggle (processor.tree, "wowfx", 2);
    toggle.setBounds (0, 0, 87, 40);
    // A parameter that is already 1 shows as on as soon as the switch is built.
    EXPECT_TRUE (toggle.imageButton->getToggleState());

    clickAt (toggle, { 43, 20 });
    // The click writes the flipped value to the parameter and also updates the button.
    EXPECT_EQ (processor.value ("wowfx"), 0.0f);
    EXPECT_FALSE (toggle.imageButton->getToggleState());

    clickAt (toggle, { 43, 20 });
    EXPECT_EQ (processor.value ("wowfx"), 1.0f);
}

TEST (ToggleButton, TwoTogglesOnOneParameterFollowEachOther)
{
    WidgetTestProcessor processor;
    ::ToggleButton panelSwitch (processor.tree, "swap2", 5);
    ::ToggleButton easyPanelSwitch (processor.tree, "swap2", 5);
    panelSwitch.setBounds (0, 0, 79, 30);
    easyPanelSwitch.setBounds (0, 0, 77, 33);

    int otherStateChanges = 0;
    // Counts state changes on the switch that was not clicked, to show it follows the parameter.
    easyPanelSwitch.imageButton->onStateChange = [&] { ++otherStateChanges; };

    clickAt (panelSwitch, { 40, 15 });
    EXPECT_EQ (processor.value ("swap2"), 1.0f);
    // Both switches are bound to swap2, so a click on one changes the other's toggle state.
    EXPECT_TRUE (easyPanelSwitch.imageButton->getToggleState());
    EXPECT_GT (otherStateChanges, 0);

    clickAt (easyPanelSwitch, { 38, 16 });
    EXPECT_EQ (processor.value ("swap2"), 0.0f);
    EXPECT_FALSE (panelSwitch.imageButton->getToggleState());
}

TEST (ToggleButton, AClickInTheMarginBesideThePictureDoesNothing)
{
    WidgetTestProcessor processor;
    ::ToggleButton toggle (processor.tree, "listen", 6);

    // A square widget: the 95 x 49 picture is fitted to 100 x 52 at y 24, leaving margins above
    // and below.
    toggle.setBounds (0, 0, 100, 100);
    // The widths give a scale of 100 / 95, so the height is 49 × 100 / 95 = 51.6, drawn as 52.
    // (100 - 52) / 2 = 24, so the picture covers rows 24 to 75.
    const auto drawn = FittedImageButton::fittedPictureArea (95, 49, 100, 100);
    ASSERT_EQ (drawn, juce::Rectangle<int> (0, 24, 100, 52));

    struct Click { juce::Point<int> at; bool flips; };
    // Rows 23 and 76 lie just outside the picture, and rows 24 and 75 just inside.
    const Click clicks[] = { { { 50, 5 }, false }, { { 50, 23 }, false }, { { 50, 24 }, true },
                             { { 50, 75 }, true }, { { 50, 76 }, false }, { { 50, 99 }, false } };

    for (const auto& click : clicks)
    {
        // Each click is judged by whether it changed the parameter, so the flips do not need to
        // alternate.
        const auto before = processor.value ("listen");
        clickAt (toggle, click.at);
        EXPECT_EQ (processor.value ("listen") != before, click.flips) << click.at.toString();
    }
}

TEST (ToggleButton, DisablingTheWidgetDisablesItsButton)
{
    WidgetTestProcessor processor;
    ::ToggleButton toggle (processor.tree, "magic", 3);
    toggle.setBounds (0, 0, 87, 40);
    toggle.setEnabled (false);

    clickAt (toggle, { 43, 20 });
    // A disabled widget passes no click to its button, so the parameter stays 0.
    EXPECT_EQ (processor.value ("magic"), 0.0f);
}

TEST (ToggleButton, DestructionFiresNoLookAndFeelAssertion)
{
    WidgetTestProcessor processor;
    AssertionWatch watch;

    // Each type is built, painted once and destroyed, and any look-and-feel assertion is collected
    // by the watch.
    for (auto type : { 1, 2, 3, 4, 5, 6 })
    {
        auto toggle = std::make_unique<::ToggleButton> (processor.tree, "bypass1", type);
        toggle->setBounds (0, 0, 79, 30);
        paintComponent (*toggle);
        toggle.reset();
    }

    EXPECT_FALSE (watch.anyFired()) << watch.text();
}

TEST (ToggleButton, AnUnknownParameterLeavesTheSwitchUnbound)
{
    WidgetTestProcessor processor;
    ::ToggleButton toggle (processor.tree, "swap3", 5);
    toggle.setBounds (0, 0, 79, 30);
    clickAt (toggle, { 40, 15 });
    // With no parameter behind it, the click still flips the button's own state.
    EXPECT_TRUE (toggle.imageButton->getToggleState());
}
