#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

//==============================================================================
/** Where a thumb picture lands for a slider position. The picture is drawn at half its pixel size
    (odd sizes truncate: 41 x 41 becomes 20 x 20), centred on the value's position along the track
    and on the middle of the slider rectangle across it. Pure functions, any thread.
*/
namespace ThumbGeometry
{
    /** A horizontal slider: pos runs from the rectangle's left edge (minimum) to its right edge. */
    juce::Rectangle<int> horizontal (juce::Point<int> pictureSize, int y, int height, float pos) noexcept;

    /** A vertical slider: pos runs from the rectangle's bottom edge (minimum) to its top edge. */
    juce::Rectangle<int> vertical (juce::Point<int> pictureSize, int x, int width, float pos) noexcept;

    bool isHorizontalStyle (juce::Slider::SliderStyle style) noexcept;
    bool isVerticalStyle (juce::Slider::SliderStyle style) noexcept;
}

//==============================================================================
/** A look that draws nothing of a linear slider but one picture for its thumb: no track and no
    background, so whatever lies behind the slider shows around it. Sliders of the other orientation
    fall back to JUCE's own drawing. The slider rectangle is fixed in the component's pixels when a
    layout is given, and JUCE's default otherwise. Message thread only.
*/
class ThumbLookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum class Orientation
    {
        horizontal,
        vertical
    };

    ThumbLookAndFeel (Orientation orientation, const void* pictureData, int pictureSize,
                      std::optional<juce::Rectangle<int>> fixedSliderArea);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** The thumb, shared through JUCE's image cache; drawn scaled at every paint. */
    juce::Image thumbPicture;

private:
    void drawThumb (juce::Graphics&, juce::Rectangle<int> area) const;

    Orientation orientation;
    std::optional<juce::Rectangle<int>> fixedSliderArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbLookAndFeel)
};
