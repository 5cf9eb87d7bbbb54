/*
 * Checks the embedded pictures and fonts against what the editor needs. Every picture must decode
 * as PNG or JPEG with the size and alpha the widgets expect and the inventory records; the index
 * helpers must pick the right pictures; distinct keys must give distinct pixels; and both fonts
 * must load and render exactly as JUCE's own typeface does. requiredPictures writes the expected
 * sizes out independently, so a changed picture or a changed inventory entry fails here and not in
 * the layout.
 */
#include "resources/EmbeddedResources.h"
#include "resources/EmbeddedTypeface.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>
#include <string>

namespace
{
    using EmbeddedResources::Picture;

    juce::Image decode (Picture picture)
    {
        const auto resource = EmbeddedResources::get (picture);
        // loadFrom returns an invalid image when the bytes do not decode, which the tests check
        // with isValid.
        return juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size);
    }

    /** A digest of the decoded pixels, so that two pictures can be told apart by content. */
    juce::String pixelDigest (const juce::Image& image)
    {
        // Only width × pixelStride bytes of each row are hashed, so padding beyond the row does
        // not affect the digest. The dimensions are prefixed, so pictures of different sizes never
        // share a digest.
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        std::string pixels;

        for (int y = 0; y < bitmap.height; ++y)
            pixels.append (reinterpret_cast<const char*> (bitmap.getLinePointer (y)), (size_t) (bitmap.width * bitmap.pixelStride));

        return juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()) + ":"
             + juce::String::toHexString ((juce::int64) std::hash<std::string>() (pixels));
    }

    // Expected properties of one picture: its decoded size, whether it has an alpha channel, and
    // whether it is stored as JPEG rather than PNG.
    struct Requirement
    {
        int width, height;
        bool hasAlpha;
        bool isJpeg;
    };

    /** What the widgets require of each picture, written out independently of the inventory. */
    std::map<int, Requirement> requiredPictures()
    {
        std::map<int, Requirement> required;
        // The map is keyed by picture index, so a helper that returned the same picture twice
        // would overwrite an entry. The count check in the first test then comes out short.
        auto add = [&required] (Picture p, int w, int h, bool alpha, bool jpeg = false) { required[(int) p] = { w, h, alpha, jpeg }; };

        add (Picture::editorBackground, 2326, 989, false, true);
        add (Picture::headerPicture, 2326, 95, false);
        add (Picture::infoPicture, 1092, 1350, true);
        add (Picture::knobPicture, 162, 162, true);
        add (Picture::micDegreeThumb, 52, 52, true);
        add (Picture::mixThumb, 46, 76, true);
        add (Picture::phaseThumb, 41, 41, true);
        add (Picture::verticalThumb, 121, 74, true);
        add (Picture::meterLowSegment, 23, 23, true);
        add (Picture::meterMidSegment, 23, 23, true);
        add (Picture::meterTopSegment, 23, 23, true);
        add (Picture::exportClosed, 226, 128, true);
        add (Picture::exportOpen, 226, 128, true);
        add (Picture::badgeImage, 38, 19, true);
        add (Picture::highlightedBadgeImage, 38, 19, true);
        add (Picture::aimPicture, 56, 56, true);
        add (Picture::joystickPicture, 96, 104, true);
        add (Picture::bypassOverlay, 785, 734, true);
        add (Picture::easyOverlay, 671, 611, false);
        add (Picture::easyModePanel, 293, 701, true);

        // Thirteen menu buttons, each in a normal and a highlighted form that share one size.
        const int menuButtonSizes[13][2] = { { 22, 22 }, { 41, 41 }, { 16, 41 }, { 51, 41 }, { 40, 41 }, { 40, 41 }, { 26, 41 },
                                             { 26, 41 }, { 41, 41 }, { 32, 41 }, { 34, 33 }, { 35, 33 }, { 24, 33 } };

        for (int i = 0; i < 13; ++i)
            for (bool highlighted : { false, true })
                add (EmbeddedResources::menuButtonPicture (i, highlighted), menuButtonSizes[i][0], menuButtonSizes[i][1], true);

        // Toggle types run from 1 to 6, so the table is indexed by type - 1.
        const int toggleSizes[6][2] = { { 135, 40 }, { 138, 71 }, { 138, 71 }, { 49, 33 }, { 143, 52 }, { 95, 49 } };

        for (int type = 1; type <= 6; ++type)
            for (bool on : { false, true })
                add (EmbeddedResources::togglePicture (type, on), toggleSizes[type - 1][0], toggleSizes[type - 1][1], true);

        for (int group = 0; group < EmbeddedResources::numCabinetSizeGroups; ++group)
            for (int slot = 1; slot <= 2; ++slot)
                add (EmbeddedResources::cabinetFront (group, slot), 685, 617, true);

        // Slot 1 microphone pictures are 684 wide and slot 2 pictures 677; every angle in a slot
        // shares that size.
        for (int mic = 0; mic < EmbeddedResources::numMicrophones; ++mic)
            for (int slot = 1; slot <= 2; ++slot)
                for (int angle = 0; angle < EmbeddedResources::numMicrophoneAngles; ++angle)
                    add (EmbeddedResources::microphonePicture (mic, slot, angle), slot == 1 ? 684 : 677, 616, true);

        return required;
    }

    // Assumes both images have the same size; the caller checks the bounds before calling.
    int countDifferingPixels (const juce::Image& a, const juce::Image& b)
    {
        int differing = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++differing;

        return differing;
    }
}

//==============================================================================
TEST (EmbeddedPictures, EveryPictureDecodesWithTheRequiredSizeAndTransparency)
{
    const auto required = requiredPictures();
    // Keys are unique, so a matching count means every picture index has exactly one requirement,
    // provided each helper stays below numPictures.
    ASSERT_EQ ((int) required.size(), EmbeddedResources::numPictures) << "every picture has a requirement";

    for (const auto& [index, requirement] : required)
    {
        const auto picture = (Picture) index;
        const auto& info = EmbeddedResources::info (picture);
        SCOPED_TRACE (info.name);

        const auto resource = EmbeddedResources::get (picture);
        ASSERT_NE (resource.data, nullptr);
        // More than 8 bytes, so reading the four signature bytes below stays inside the data.
        ASSERT_GT (resource.size, 8);

        const auto* bytes = static_cast<const unsigned char*> (resource.data);
        // JPEG data starts with 0xFF 0xD8 and PNG data with 0x89 followed by PNG; exactly one of
        // the two must hold.
        const bool jpeg = bytes[0] == 0xff && bytes[1] == 0xd8;
        const bool png = bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
        EXPECT_EQ (jpeg, requirement.isJpeg);
        EXPECT_EQ (png, ! requirement.isJpeg);

        const auto image = decode (picture);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), requirement.width);
        EXPECT_EQ (image.getHeight(), requirement.height);
        EXPECT_EQ (image.hasAlphaChannel(), requirement.hasAlpha);

        // The inventory the widgets read must say the same.
        EXPECT_EQ (info.width, requirement.width);
        // The inventory is what the widgets lay out with, so it must agree with the decoded image
        // and not only with the file.
        EXPECT_EQ (info.height, requirement.height);
        EXPECT_EQ (info.hasAlpha, requirement.hasAlpha);
    }
}

TEST (EmbeddedPictures, KnobContentStaysWithinItsRadiusAndPointsUp)
{
    // The knob is 162 pixels square, so its centre is at (81, 81).
    const auto knob = decode (Picture::knobPicture);
    ASSERT_TRUE (knob.isValid());

    // The knob is drawn turned about its centre by up to 117 degrees: anything beyond 46 pixels
    // from the centre would sweep outside the space the layout gives it.
    const auto centre = juce::Point<float> (81.0f, 81.0f);
    float furthest = 0.0f;

    // Distances are measured to pixel centres, hence the 0.5 offset; any pixel with non-zero alpha
    // counts as content.
    for (int y = 0; y < knob.getHeight(); ++y)
        for (int x = 0; x < knob.getWidth(); ++x)
            if (knob.getPixelAt (x, y).getAlpha() > 0)
                furthest = juce::jmax (furthest, centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }));

    // The limit allows one pixel beyond the 46 named above; the lower bound rejects a knob drawn
    // too small.
    EXPECT_LE (furthest, 47.0f);
    EXPECT_GT (furthest, 40.0f) << "the knob fills its radius";

    // A clear pointer at 12 o'clock: bright above the centre, not below or to the sides.
    const auto brightness = [&knob] (int x, int y) { return knob.getPixelAt (x, y).getPerceivedBrightness(); };
    // Four samples, 28 pixels from the centre, straight up, down, left and right.
    EXPECT_GT (brightness (81, 81 - 28), 0.85f);
    EXPECT_LT (brightness (81, 81 + 28), 0.5f);
    EXPECT_LT (brightness (81 - 28, 81), 0.5f);
    EXPECT_LT (brightness (81 + 28, 81), 0.5f);
}

TEST (EmbeddedPictures, EveryToggleLooksDifferentOnAndOff)
{
    for (int type = 1; type <= 6; ++type)
    {
        SCOPED_TRACE (type);
        const auto off = decode (EmbeddedResources::togglePicture (type, false));
        const auto on = decode (EmbeddedResources::togglePicture (type, true));
        ASSERT_TRUE (off.isValid() && on.isValid());
        // Equal bounds are required before countDifferingPixels compares pixel by pixel. For a 135
        // × 40 toggle, more than 540 pixels must differ.
        ASSERT_EQ (off.getBounds(), on.getBounds());

        // Clearly different: at least a tenth of the picture changes.
        EXPECT_GT (countDifferingPixels (off, on), off.getWidth() * off.getHeight() / 10);
    }
}

// Checks each key both ways: the key finds the same inventory entry as the index helper, and no
// two pictures share pixels.
TEST (EmbeddedPictures, CabinetAndMicrophoneKeysEachHaveADistinctPicture)
{
    std::set<juce::String> digests;
    std::set<const EmbeddedResources::PictureInfo*> entries;

    for (int group = 0; group < EmbeddedResources::numCabinetSizeGroups; ++group)
    {
        for (int slot = 1; slot <= 2; ++slot)
        {
            // A cabinet key is the size-group name followed by _S and the slot number.
            const auto key = juce::String (EmbeddedResources::cabinetSizeGroups[group]) + "_S" + juce::String (slot);
            SCOPED_TRACE (key);
            const auto* entry = EmbeddedResources::findByKey (key.toRawUTF8());
            ASSERT_NE (entry, nullptr);
            EXPECT_EQ (entry, &EmbeddedResources::info (EmbeddedResources::cabinetFront (group, slot)));
            entries.insert (entry);
            digests.insert (pixelDigest (decode (EmbeddedResources::cabinetFront (group, slot))));
        }
    }

    // Distinct entries and digests for every group and slot; with two slots this count is 8.
    EXPECT_EQ (entries.size(), 8u);
    EXPECT_EQ (digests.size(), 8u);
    digests.clear();
    entries.clear();

    for (int mic = 0; mic < EmbeddedResources::numMicrophones; ++mic)
    {
        for (int slot = 1; slot <= 2; ++slot)
        {
            for (int angle = 0; angle < EmbeddedResources::numMicrophoneAngles; ++angle)
            {
                // A microphone key is an underscore, the microphone name, _S and the slot, then
                // the angle counted from 1.
                const auto key = "_" + juce::String (EmbeddedResources::microphoneNames[mic]) + "_S" + juce::String (slot)
                               + "_" + juce::String (angle + 1);
                SCOPED_TRACE (key);
                const auto picture = EmbeddedResources::microphonePicture (mic, slot, angle);
                const auto* entry = EmbeddedResources::findByKey (key.toRawUTF8());
                ASSERT_NE (entry, nullptr);
                EXPECT_EQ (entry, &EmbeddedResources::info (picture));
                entries.insert (entry);
                digests.insert (pixelDigest (decode (picture)));
            }
        }
    }

    // 72 distinct entries and digests cover every microphone, slot and angle combination.
    EXPECT_EQ (entries.size(), 72u);
    EXPECT_EQ (digests.size(), 72u);
}

TEST (EmbeddedPictures, LookupsFollowTheWidgetsRules)
{
    // A switch type outside 1..5 shows the listen pair; an angle outside 0..2 the third angle.
    for (int type : { 0, 6, 7, -1 })
        EXPECT_EQ (EmbeddedResources::togglePicture (type, true), Picture::listenToggleOn);

    // An angle outside 0..2 falls back to angle 2, shown here for microphone 4 in slot 2.
    for (int angle : { -1, 3, 100 })
        EXPECT_EQ (EmbeddedResources::microphonePicture (4, 2, angle), EmbeddedResources::microphonePicture (4, 2, 2));

    // A key made from an empty group name, a microphone not in the table, and an empty key all
    // find no picture.
    EXPECT_EQ (EmbeddedResources::findByKey ("_S1"), nullptr) << "a cabinet that is not installed has no picture";
    EXPECT_EQ (EmbeddedResources::findByKey ("_SM58_S1_1"), nullptr);
    EXPECT_EQ (EmbeddedResources::findByKey (""), nullptr);

    // Segments 1 to 6 use the low picture, 7 to 9 the mid picture, and 10 and 11 the top picture.
    const Picture expectedSegments[] = { Picture::meterLowSegment, Picture::meterLowSegment, Picture::meterLowSegment,
                                         Picture::meterLowSegment, Picture::meterLowSegment, Picture::meterLowSegment,
                                         Picture::meterMidSegment, Picture::meterMidSegment, Picture::meterMidSegment,
                                         Picture::meterTopSegment, Picture::meterTopSegment };

    for (int segment = 1; segment <= 11; ++segment)
        EXPECT_EQ (EmbeddedResources::meterSegment (segment), expectedSegments[segment - 1]) << segment;
}

//==============================================================================
TEST (EmbeddedTypefaces, BothLoadThroughJuce)
{
    // Both fonts must load through JUCE and draw the sample text wider than 30 pixels at a height
    // of 30.
    for (auto font : { EmbeddedResources::Font::segmentDisplayFont, EmbeddedResources::Font::selectorFont })
    {
        const auto resource = EmbeddedResources::get (font);
        ASSERT_NE (resource.data, nullptr);
        ASSERT_GT (resource.size, 1000);

        auto typeface = juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size);
        ASSERT_NE (typeface, nullptr);

        juce::Font f (typeface);
        f.setHeight (30.0f);
        EXPECT_GT (f.getStringWidthFloat ("0123 CABINET"), 30.0f);
    }

    // The preset number is drawn in the seven-segment face, which must be fixed-width.
    const auto segment = EmbeddedResources::get (EmbeddedResources::Font::segmentDisplayFont);
    // If the face is fixed-width, "1" and "8" have the same advance.
    juce::Font display (juce::Typeface::createSystemTypefaceFor (segment.data, (size_t) segment.size));
    display.setHeight (30.0f);
    EXPECT_FLOAT_EQ (display.getStringWidthFloat ("1"), display.getStringWidthFloat ("8"));
}

// The faces opened on their own draw exactly what JUCE's own FreeType typeface over the same bytes
// draws: the same name, ascent, advances, kerning and glyph outlines, so every text of the editor
// looks as before.
TEST (EmbeddedTypefaces, OpenedOnTheirOwnTheyDrawAsJucesTypefaceDoes)
{
    // Draws the text twice, once as a single left-aligned line and once fitted into a 150 × 30
    // box, so both layout paths are compared.
    const auto paint = [] (juce::Typeface::Ptr typeface, const juce::String& text, float height)
    {
        juce::Font font (typeface);
        font.setHeight (height);
        juce::Image image (juce::Image::ARGB, 420, 60, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
        g.drawFittedText (text, 0, 30, 150, 30, juce::Justification::centred, 1, 0.0f);
        return image;
    };

    // The texts mix letter pairs that kerning can affect, digits and punctuation.
    const juce::String texts[] = { "4x12 Blackstart Artisan V30 & AVo", "0123456789. -:#$%", "Vantreli WAVE To AV fi" };

    for (auto font : { EmbeddedResources::Font::segmentDisplayFont, EmbeddedResources::Font::selectorFont })
    {
        const auto resource = EmbeddedResources::get (font);
        // EmbeddedTypeface::create opens the same font bytes that createSystemTypefaceFor receives
        // on the next line.
        auto own = EmbeddedTypeface::create (font);
        auto juces = juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size);
        ASSERT_NE (own, nullptr);
        ASSERT_NE (juces, nullptr);

        EXPECT_EQ (own->getName(), juces->getName());
        EXPECT_EQ (own->getStyle(), juces->getStyle());
        EXPECT_FLOAT_EQ (own->getAscent(), juces->getAscent());
        EXPECT_FLOAT_EQ (own->getDescent(), juces->getDescent());

        for (const auto& text : texts)
        {
            EXPECT_FLOAT_EQ (own->getStringWidth (text), juces->getStringWidth (text)) << text;

            for (auto height : { 11.0f, 14.0f, 23.5f })
            {
                const auto mine = paint (own, text, height), theirs = paint (juces, text, height);
                const juce::Image::BitmapData a (mine, juce::Image::BitmapData::readOnly), b (theirs, juce::Image::BitmapData::readOnly);
                // Every pixel must match exactly. inked counts the pixels that got any alpha, so a
                // result where both images are blank does not pass.
                int differing = 0, inked = 0;

                for (int y = 0; y < mine.getHeight(); ++y)
                {
                    for (int x = 0; x < mine.getWidth(); ++x)
                    {
                        differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;
                        inked += a.getPixelColour (x, y).getAlpha() > 0 ? 1 : 0;
                    }
                }

                EXPECT_EQ (differing, 0) << text << " at " << height;
                EXPECT_GT (inked, 50) << text << " at " << height;
            }
        }
    }

    // A Font value outside the known ones gives no typeface instead of a face built from other
    // data.
    EXPECT_EQ (EmbeddedTypeface::create ((EmbeddedResources::Font) 7), nullptr);
}
