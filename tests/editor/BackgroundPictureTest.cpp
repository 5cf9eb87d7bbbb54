/*
 * Checks that the embedded editor background decodes at half size only when the wanted bounds fit
 * what the decoder gives, and that the process-wide picture has the shown area. One table of cases
 * runs through decodeJpegAtHalfSize: each case that decodes must come out at exactly the wanted
 * bounds with no alpha channel, and every other case must give an invalid image.
 */
#include "editor/BackgroundPicture.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

TEST (BackgroundPicture, DecodedAtTheSizeItIsShownOrNotAtAll)
{
    const auto bytes = EmbeddedResources::get (EmbeddedResources::Picture::editorBackground);
    ASSERT_NE (bytes.data, nullptr);
    const auto size = (size_t) bytes.size;

    // The shown area is pinned first, since the table's good cases are built around its 1163 by
    // 494 size.
    EXPECT_EQ (BackgroundPicture::shownArea(), juce::Rectangle<int> (0, 0, 1163, 494));

    struct Case { const char* what; const void* data; size_t size; juce::Rectangle<int> wanted; bool decodes; };
    const char garbage[] = "not a picture at all";
    // The same bytes decode at the shown height and at one pixel taller, but not at two pixels
    // taller or at another width; an empty rectangle, text that is no JPEG, and a null pointer
    // with size 0 must all give an invalid image.
    const Case cases[] = {
        { "the shown size", bytes.data, size, { 1163, 494 }, true },
        { "the decoder's own rounded-up height", bytes.data, size, { 1163, 495 }, true },
        { "taller than the half-size picture", bytes.data, size, { 1163, 496 }, false },
        { "another width", bytes.data, size, { 1000, 494 }, false },
        { "nothing wanted", bytes.data, size, {}, false },
        { "bytes that are no JPEG", garbage, sizeof (garbage), { 1163, 494 }, false },
        { "no bytes", nullptr, 0, { 1163, 494 }, false },
    };

    for (const auto& c : cases)
    {
        const auto image = BackgroundPicture::decodeJpegAtHalfSize (c.data, c.size, c.wanted);
        EXPECT_EQ (image.isValid(), c.decodes) << c.what;

        if (c.decodes)
        {
            // Bounds must equal the wanted rectangle even in the 495-high case, so the result is
            // cut to what was asked for.
            EXPECT_EQ (image.getBounds(), c.wanted) << c.what;
            EXPECT_FALSE (image.hasAlphaChannel()) << c.what;
        }
    }

    // Every editor of the process shares the one decoded copy.
    const auto shown = BackgroundPicture::get();
    EXPECT_EQ (shown.getBounds(), BackgroundPicture::shownArea());
    // juce::Image equality compares the shared pixel data, so this holds only when both calls hand
    // back the same decoded image rather than two decodes.
    EXPECT_EQ (BackgroundPicture::get(), shown);
}
