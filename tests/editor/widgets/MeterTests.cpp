/*
 * Tests the segmented Meter, whose setLevel takes a count of lit segments. Each of its numSegments
 * segment components is shown or hidden by that count and carries the picture for its range.
 * paintMeter renders the meter and anyOpaquePixel scans one segment's area, so lit segments are
 * confirmed in drawn pixels as well as by their flags. The segment layout and the sharing of
 * cached pictures are checked too.
 */
#include "editor/widgets/CachedPicture.h"
#include "editor/widgets/Meter.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image paintMeter (Meter& meter)
    {
        juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g (image);
        meter.paintEntireComponent (g, false);
        return image;
    }

    // Scans only area, which the caller keeps inside the image; any pixel with alpha above 0
    // counts.
    bool anyOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() > 0)
                    return true;

        return false;
    }

    enum class Range { low, middle, top };

    // Segments 1 to 6 are low, 7 to 9 middle, 10 and above top; the tested counts sit around these
    // edges.
    Range expectedRange (int segment)
    {
        return segment <= 6 ? Range::low : (segment <= 9 ? Range::middle : Range::top);
    }

    juce::Image pictureOf (Range range)
    {
        switch (range)
        {
            case Range::low:    return getCachedPicture (EmbeddedResources::Picture::meterLowSegment);
            case Range::middle: return getCachedPicture (EmbeddedResources::Picture::meterMidSegment);
            case Range::top:    return getCachedPicture (EmbeddedResources::Picture::meterTopSegment);
        }

        // Reached only for a value outside the three enumerators, giving a null image.
        return {};
    }
}

TEST (Meter, LitSegmentCountShowsTheFirstSegmentsWithTheirRangePictures)
{
    // The editor's output meters are 171 x 14 pixels.
    Meter meter;
    meter.setSize (171, 14);

    // Counts below 1 light nothing and counts past the last segment light all; the final 3 checks
    // that a lower count turns off segments lit before.
    for (int count : { -5, 0, 1, 6, 7, 9, 10, 11, 12, 100, 3 })
    {
        SCOPED_TRACE (count);
        meter.setLevel (count);
        const auto image = paintMeter (meter);

        for (int segment = 1; segment <= Meter::numSegments; ++segment)
        {
            SCOPED_TRACE (segment);
            const auto& component = meter.getSegment (segment);
            const auto lit = segment <= count;

            EXPECT_EQ (component.isVisible(), lit);
            // Image == compares the shared image object, so each segment must hold the cached
            // picture itself.
            EXPECT_TRUE (component.getImage() == pictureOf (expectedRange (segment)));
            EXPECT_EQ (anyOpaquePixel (image, component.getBounds()), lit);
        }
    }
}

TEST (Meter, NewMeterShowsNothingUntilGivenACount)
{
    Meter meter;
    meter.setSize (171, 14);
    EXPECT_FALSE (anyOpaquePixel (paintMeter (meter), meter.getLocalBounds()));
}

TEST (Meter, SegmentsSitInARowOfElevenSteps)
{
    Meter meter;
    // At 1000 x 100 the expected layout is a 10-pixel margin, a 90-pixel step and 80 x 80
    // segments: segment 3 starts near 10 + 90 * 2 = 190.
    meter.setSize (1000, 100);

    for (int segment = 1; segment <= Meter::numSegments; ++segment)
    {
        SCOPED_TRACE (segment);
        const auto bounds = meter.getSegment (segment).getBounds();
        EXPECT_NEAR (bounds.getX(), 10 + 90 * (segment - 1), 1);
        EXPECT_EQ (bounds.getY(), 10);
        EXPECT_NEAR (bounds.getWidth(), 80, 1);
        EXPECT_EQ (bounds.getHeight(), 80);
    }
}

TEST (Meter, AllMetersShareOneDecodedCopyOfEachPicture)
{
    Meter first, second;
    // Equal pixel-data pointers show both meters hold the same decoded image.
    EXPECT_EQ (first.getSegment (1).getImage().getPixelData(), second.getSegment (1).getImage().getPixelData());
    EXPECT_EQ (first.getSegment (11).getImage().getPixelData(), second.getSegment (11).getImage().getPixelData());
}
