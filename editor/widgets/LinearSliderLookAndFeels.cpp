/*
 * Builds the four slider looks by handing ThumbLookAndFeel an orientation, the data and size of
 * one embedded thumb picture, and an optional rectangle. Three looks are horizontal and one is
 * vertical, and only the angle look passes no rectangle.
 */
#include "editor/widgets/LinearSliderLookAndFeels.h"
#include "resources/EmbeddedResources.h"

namespace
{
    using Picture = EmbeddedResources::Picture;

    // Both helpers call EmbeddedResources::get for the same picture, and each constructor passes
    // them that picture in a pair, so the data pointer and the size it receives belong together.
    const void* bytes (Picture picture) noexcept { return EmbeddedResources::get (picture).data; }
    int length (Picture picture) noexcept { return EmbeddedResources::get (picture).size; }
}

MicDegreeSliderLookAndFeel::MicDegreeSliderLookAndFeel()
    : ThumbLookAndFeel (Orientation::horizontal, bytes (Picture::micDegreeThumb), length (Picture::micDegreeThumb),
                        std::nullopt)
{
}

MixSliderLookAndFeel::MixSliderLookAndFeel()
    : ThumbLookAndFeel (Orientation::horizontal, bytes (Picture::mixThumb), length (Picture::mixThumb),
                        juce::Rectangle<int> (20, 10, 153, 6))
{
}

PhaseSliderLookAndFeel::PhaseSliderLookAndFeel()
    : ThumbLookAndFeel (Orientation::horizontal, bytes (Picture::phaseThumb), length (Picture::phaseThumb),
                        juce::Rectangle<int> (20, 10, 15, 6))
{
}

VerticalSliderLookAndFeel::VerticalSliderLookAndFeel()
    : ThumbLookAndFeel (Orientation::vertical, bytes (Picture::verticalThumb), length (Picture::verticalThumb),
                        juce::Rectangle<int> (3, 22, 70, 193))
{
}
