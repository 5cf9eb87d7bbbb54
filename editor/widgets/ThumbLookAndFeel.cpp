/*
 * Draws a linear slider as a single thumb picture, and can pin the slider's rectangle.
 * ThumbGeometry turns a slider position into the picture's rectangle. drawLinearSlider uses that
 * geometry only when the look's orientation and the slider's style agree, and otherwise hands the
 * drawing to LookAndFeel_V4. getSliderLayout returns the fixed area, with no text box, when one
 * was given.
 */
#include "editor/widgets/ThumbLookAndFeel.h"

namespace ThumbGeometry
{
    juce::Rectangle<int> horizontal (juce::Point<int> pictureSize, int y, int height, float pos) noexcept
    {
        // Example: a 41 x 41 picture gives dw = dh = 20; with y = 10, height = 30 and pos = 100,
        // dx = (int) (100 - 10) = 90 and dy = (int) (10 + 15 - 10) = 15, so the rectangle is (90,
        // 15, 20, 20).
        const auto dw = pictureSize.x / 2;
        const auto dh = pictureSize.y / 2;
        const auto dx = (int) (pos - (float) dw * 0.5f);
        const auto dy = (int) ((float) y + (float) height * 0.5f - (float) dh * 0.5f);
        return { dx, dy, dw, dh };
    }

    juce::Rectangle<int> vertical (juce::Point<int> pictureSize, int x, int width, float pos) noexcept
    {
        const auto dw = pictureSize.x / 2;
        const auto dh = pictureSize.y / 2;
        const auto dx = (int) ((float) x + (float) width * 0.5f - (float) dw * 0.5f);
        const auto dy = (int) (pos - (float) dh * 0.5f);
        return { dx, dy, dw, dh };
    }

    bool isHorizontalStyle (juce::Slider::SliderStyle style) noexcept
    {
        // The two- and three-value styles count too, but only sliderPos is drawn: minSliderPos and
        // maxSliderPos get no thumb.
        return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
            || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
    }

    bool isVerticalStyle (juce::Slider::SliderStyle style) noexcept
    {
        return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
            || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
    }
}

//==============================================================================
ThumbLookAndFeel::ThumbLookAndFeel (Orientation o, const void* pictureData, int pictureSize,
                                    std::optional<juce::Rectangle<int>> area)
    : thumbPicture (juce::ImageCache::getFromMemory (pictureData, pictureSize)),
      orientation (o),
      fixedSliderArea (area)
{
}

void ThumbLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const juce::Point<int> size { thumbPicture.getWidth(), thumbPicture.getHeight() };

    // The orientation and the style must both match; a vertical slider under a horizontal look
    // falls through to JUCE's drawing.
    if (orientation == Orientation::horizontal && ThumbGeometry::isHorizontalStyle (style))
    {
        drawThumb (g, ThumbGeometry::horizontal (size, y, height, sliderPos));
        return;
    }

    if (orientation == Orientation::vertical && ThumbGeometry::isVerticalStyle (style))
    {
        drawThumb (g, ThumbGeometry::vertical (size, x, width, sliderPos));
        return;
    }

    juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                            style, slider);
}

void ThumbLookAndFeel::drawThumb (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // The whole picture is scaled into the area. Nothing else is painted, so no track appears.
    g.drawImage (thumbPicture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, 0, thumbPicture.getWidth(), thumbPicture.getHeight(), false);
}

juce::Slider::SliderLayout ThumbLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // Without a fixed area the layout follows the component's size as JUCE's default does.
    if (! fixedSliderArea.has_value())
        return juce::LookAndFeel_V4::getSliderLayout (slider);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = *fixedSliderArea;
    // An empty text box rectangle leaves the slider no text box, and the slider bounds stay the
    // same whatever the component's size.
    layout.textBoxBounds = {};
    return layout;
}
