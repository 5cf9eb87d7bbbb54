#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The editor's background as the window shows it: the compiled-in 2326 x 989 JPEG at half its
    size, 1163 x 494 pixels.

    The picture is decoded straight at half size (the JPEG decoder scales while it decodes: a
    quarter of the work of a full decode and no resampling afterwards), which keeps the editor's
    first opening short. JUCE's image cache keeps it, so every editor of the process shares one copy.
    Message thread.
*/
namespace BackgroundPicture
{
    /** The shown size: half the compiled-in picture's width and height (integer division). */
    juce::Rectangle<int> shownArea() noexcept;

    /** The picture at its shown size; an invalid image when the build lacks the picture or its
        bytes cannot be decoded. */
    juce::Image get();

    /** Decodes JPEG bytes at half their size into a picture of the given size: the decoder's half
        width must be that width, and a row more that its rounding up leaves is dropped. An invalid
        image when the bytes cannot be decoded so. */
    juce::Image decodeJpegAtHalfSize (const void* data, size_t size, juce::Rectangle<int> wanted);
}
