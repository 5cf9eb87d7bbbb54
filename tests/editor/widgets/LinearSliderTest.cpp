#include "editor/widgets/LinearSlider.h"
#include "editor/widgets/WidgetTestRig.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
    struct SliderCase
    {
        int type;
        const char* parameterId;
        const std::type_info* look;
        juce::Slider::SliderStyle style;
        juce::Rectangle<int> widgetBounds;   // the size the editor gives it
        juce::Rectangle<int> thumbAtMinimum;  // before clipping to the widget
        juce::Rectangle<int> thumbAtMaximum;
    };

    // Thumbs are drawn at half the picture's size, truncated: 52 -> 26, 46 x 76 -> 23 x 38,
    // 41 -> 20, 121 x 74 -> 60 x 37. The angle look keeps JUCE's default layout, which indents the
    // track by the thumb radius (12 pixels) at each end.
    const SliderCase sliderCases[] = {
        { 1, "micDegree1", &typeid (MicDegreeSliderLookAndFeel), juce::Slider::LinearHorizontal, { 0, 0, 92, 31 }, { -1, 2, 26, 26 }, { 67, 2, 26, 26 } },
        { 2, "mix",        &typeid (MixSliderLookAndFeel),       juce::Slider::LinearHorizontal, { 0, 0, 187, 32 }, { 8, -6, 23, 38 }, { 161, -6, 23, 38 } },
        { 3, "phase2",     &typeid (PhaseSliderLookAndFeel),     juce::Slider::LinearHorizontal, { 0, 0, 48, 24 }, { 10, 3, 20, 20 }, { 25, 3, 20, 20 } },
        { 4, "easySlider1", &typeid (VerticalSliderLookAndFeel), juce::Slider::LinearVertical,   { 0, 0, 77, 236 }, { 8, 196, 60, 37 }, { 8, 3, 60, 37 } },
    };

    class LinearSliderTypes : public ::testing::TestWithParam<SliderCase> {};
}

TEST_P (LinearSliderTypes, TypeChoosesLookStyleAndThumbRectangleAtBothEnds)
{
    const auto& c = GetParam();
    WidgetTestProcessor processor;
    LinearSlider widget (processor.tree, c.parameterId, c.type);
    widget.setBounds (c.widgetBounds);
    widget.setVisible (true);

    auto& look = widget.slider->getLookAndFeel();
    EXPECT_EQ (typeid (look), *c.look);
    EXPECT_EQ (widget.slider->getSliderStyle(), c.style);
    EXPECT_EQ (widget.slider->getName(), juce::String (c.parameterId) + "_name");

    // An opaque stand-in of the real picture's size shows exactly where the thumb is drawn.
    auto& thumbLook = dynamic_cast<ThumbLookAndFeel&> (look);
    const auto realSize = thumbLook.thumbPicture.getBounds();
    thumbLook.thumbPicture = solidPicture (realSize.getWidth(), realSize.getHeight());

    widget.slider->setValue (widget.slider->getMinimum());
    EXPECT_EQ (opaqueBounds (paintComponent (widget)), c.thumbAtMinimum.getIntersection (widget.getLocalBounds()));

    widget.slider->setValue (widget.slider->getMaximum());
    EXPECT_EQ (opaqueBounds (paintComponent (widget)), c.thumbAtMaximum.getIntersection (widget.getLocalBounds()));
}

INSTANTIATE_TEST_SUITE_P (EveryType, LinearSliderTypes, ::testing::ValuesIn (sliderCases));

TEST (LinearSlider, TypesOutsideOneToFourPutTheVerticalLookOnAHorizontalSlider)
{
    WidgetTestProcessor processor;

    for (auto type : { 0, 5, -1, 42 })
    {
        LinearSlider widget (processor.tree, "phase1", type);
        widget.setBounds (0, 0, 80, 240);
        widget.setVisible (true);

        EXPECT_EQ (typeid (widget.slider->getLookAndFeel()), typeid (VerticalSliderLookAndFeel)) << type;
        EXPECT_EQ (widget.slider->getSliderStyle(), juce::Slider::LinearHorizontal) << type;

        // JUCE's own drawing of a horizontal slider, across the middle of the look's fixed
        // rectangle (3, 22, 70, 193).
        const auto drawn = opaqueBounds (paintComponent (widget));
        EXPECT_FALSE (drawn.isEmpty()) << type;
        EXPECT_NEAR (drawn.toFloat().getCentreY(), 22.0f + 193.0f * 0.5f, 2.0f) << type << " " << drawn.toString();
    }
}

TEST (LinearSlider, FollowsItsParameterBothWaysAndStartsAtItsValue)
{
    WidgetTestProcessor processor;
    processor.set ("easySlider2", 7.0f);

    LinearSlider widget (processor.tree, "easySlider2", 4);
    EXPECT_EQ (widget.slider->getValue(), 7.0);
    EXPECT_EQ (widget.slider->getMinimum(), 0.0);
    EXPECT_EQ (widget.slider->getMaximum(), 10.0);

    widget.slider->setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.value ("easySlider2"), 3.0f);

    processor.set ("easySlider2", 9.0f);
    EXPECT_EQ (widget.slider->getValue(), 9.0);
}

TEST (LinearSlider, AnUnknownParameterLeavesTheSliderUnboundInsteadOfCrashing)
{
    WidgetTestProcessor processor;
    LinearSlider widget (processor.tree, "noSuchParameter", 2);
    widget.slider->setValue (5.0);
    EXPECT_EQ (widget.slider->getName(), "noSuchParameter_name");
}

TEST (LinearSlider, DestructionFiresNoLookAndFeelAssertion)
{
    WidgetTestProcessor processor;
    AssertionWatch watch;

    for (auto type : { 1, 2, 3, 4, 0 })
    {
        auto widget = std::make_unique<LinearSlider> (processor.tree, "mix", type);
        widget->setBounds (0, 0, 187, 32);
        paintComponent (*widget);
        widget.reset();
    }

    EXPECT_FALSE (watch.anyFired()) << watch.text();
}

TEST (LinearSlider, TheBalanceThumbIsDrawnWholeInsideItsWidget)
{
    // The balance look draws its thumb from 6 pixels above the 32-pixel widget, so the picture's
    // top 12 rows are cut off: they must hold nothing.
    WidgetTestProcessor processor;
    LinearSlider widget (processor.tree, "mix", 2);
    const auto& picture = dynamic_cast<ThumbLookAndFeel&> (widget.slider->getLookAndFeel()).thumbPicture;

    const auto content = opaqueBounds (picture);
    EXPECT_GE (content.getY(), 12) << content.toString();
    EXPECT_LE (content.getBottom(), 76) << content.toString();
    EXPECT_GT (content.getHeight(), 40) << "the cap still fills most of the picture";
}

TEST (LinearSlider, TheAssertionWatchSeesALookAndFeelDeletedBeforeItsControl)
{
   #if JUCE_DEBUG
    // The destruction tests rely on JUCE reporting this mistake; make sure it does.
    AssertionWatch watch;
    juce::Slider slider;
    {
        juce::LookAndFeel_V4 look;
        slider.setLookAndFeel (&look);
    }
    EXPECT_TRUE (watch.anyFired());
   #else
    GTEST_SKIP() << "JUCE's assertions are compiled in debug builds only";
   #endif
}
