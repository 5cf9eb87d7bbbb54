/*
 * Builds eleven image segments from three pictures, lays them out as a row of equal slots and
 * shows a level by setting each segment's visibility. Segment numbers run 1..11 while the array
 * index runs 0..10.
 */
#include "editor/widgets/Meter.h"

#include "editor/widgets/CachedPicture.h"

Meter::Meter()
    : lowSegmentPicture (getCachedPicture (EmbeddedResources::Picture::meterLowSegment)),
      midSegmentPicture (getCachedPicture (EmbeddedResources::Picture::meterMidSegment)),
      topSegmentPicture (getCachedPicture (EmbeddedResources::Picture::meterTopSegment))
{
    for (int i = 1; i <= numSegments; ++i)
    {
        // Segments 1 to 6 take the low picture, 7 to 9 the mid picture, and 10 and 11 the top
        // picture.
        const auto& picture = i <= 6 ? lowSegmentPicture : (i <= 9 ? midSegmentPicture : topSegmentPicture);
        auto& segment = segments[(size_t) (i - 1)];
        segment.setImage (picture, juce::RectanglePlacement::centred);
        addChildComponent (segment);
    }
}

Meter::~Meter() = default;

void Meter::setLevel (int litSegments)
{
    for (int i = 1; i <= numSegments; ++i)
        segments[(size_t) (i - 1)].setVisible (i <= litSegments);
}

void Meter::resized()
{
    for (int i = 1; i <= numSegments; ++i)
        segments[(size_t) (i - 1)].setBoundsRelative (0.01f + 0.09f * (float) (i - 1), 0.1f, 0.08f, 0.8f);
}

const juce::ImageComponent& Meter::getSegment (int segmentNumber) const
{
    // The clamp turns any number below 1 into segment 1 and any number above 11 into segment 11.
    return segments[(size_t) juce::jlimit (1, numSegments, segmentNumber) - 1];
}
