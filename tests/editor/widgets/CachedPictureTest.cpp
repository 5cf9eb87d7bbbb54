#include "editor/widgets/CachedPicture.h"

#include <gtest/gtest.h>

// Every embedded PNG decodes row by row to exactly the pixels JUCE's own decoder gives: the same
// format, size, premultiplied colours and alpha.
TEST (CachedPicture, RowByRowDecodingGivesJucesPixels)
{
    int pngs = 0;

    for (int i = 0; i < EmbeddedResources::numPictures; ++i)
    {
        const auto picture = (EmbeddedResources::Picture) i;
        const auto& info = EmbeddedResources::info (picture);
        const auto bytes = EmbeddedResources::get (picture);
        ASSERT_NE (bytes.data, nullptr) << info.name;

        const auto ours = decodePngRowByRow (bytes.data, (size_t) bytes.size);
        const auto juces = juce::ImageFileFormat::loadFrom (bytes.data, (size_t) bytes.size);
        ASSERT_TRUE (juces.isValid()) << info.name;

        if (! juce::String (info.fileName).endsWith (".png"))
        {
            EXPECT_FALSE (ours.isValid()) << info.name << " is no PNG";
            continue;
        }

        ++pngs;
        ASSERT_TRUE (ours.isValid()) << info.name;
        ASSERT_EQ (ours.getFormat(), juces.getFormat()) << info.name;
        ASSERT_EQ (ours.getBounds(), juces.getBounds()) << info.name;
        EXPECT_EQ ((bool) ours.getProperties()->getWithDefault ("originalImageHadAlpha", false),
                   (bool) juces.getProperties()->getWithDefault ("originalImageHadAlpha", false)) << info.name;

        const juce::Image::BitmapData a (ours, juce::Image::BitmapData::readOnly), b (juces, juce::Image::BitmapData::readOnly);
        int differing = 0;

        for (int y = 0; y < ours.getHeight(); ++y)
            differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (ours.getWidth() * a.pixelStride)) != 0 ? 1 : 0;

        EXPECT_EQ (differing, 0) << info.name << ": rows that differ";
    }

    EXPECT_GT (pngs, 100);

    // What is no PNG, or a cut one, is left to JUCE.
    const char garbage[] = "\x89PNG\r\n\x1a\n and then nothing that makes sense";
    EXPECT_FALSE (decodePngRowByRow (garbage, sizeof (garbage)).isValid());
    EXPECT_FALSE (decodePngRowByRow (nullptr, 0).isValid());

    const auto knob = EmbeddedResources::get (EmbeddedResources::Picture::knobPicture);
    EXPECT_FALSE (decodePngRowByRow (knob.data, (size_t) knob.size / 2).isValid());
}

// The cache entry is the one JUCE's image cache keys by the bytes' address: widgets that decode
// through either share one copy.
TEST (CachedPicture, SharesJucesCacheEntry)
{
    const auto bytes = EmbeddedResources::get (EmbeddedResources::Picture::joystickPicture);
    const auto ours = getCachedPicture (EmbeddedResources::Picture::joystickPicture);
    EXPECT_EQ (ours, juce::ImageCache::getFromMemory (bytes.data, bytes.size));
    EXPECT_EQ (getCachedPicture (EmbeddedResources::Picture::joystickPicture), ours);
}
