/*
 * Decodes embedded PNG pictures with libpng straight into JUCE images and shares them through
 * JUCE's image cache. getCachedPicture looks a picture up by the address of its bytes and decodes
 * it with decodePngRowByRow on a miss. When that decoder yields nothing, getCachedPicture hands
 * the bytes to ImageCache::getFromMemory instead. decodePngRowByRow checks the signature, then
 * sets up libpng with a memory reader and an error handler that longjmps. It then runs readHeader
 * and readRows, each with its own setjmp point, so any libpng error ends in an invalid image.
 */
#include "editor/widgets/CachedPicture.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace
{
    /** libpng's side: the bytes it reads and where an error jumps to. */
    struct PngSource
    {
        const unsigned char* data;
        size_t size;
        size_t position;
        std::jmp_buf jump;
    };

    void readBytes (png_structp png, png_bytep destination, png_size_t count)
    {
        auto* source = static_cast<PngSource*> (png_get_io_ptr (png));

        // The test is written as a subtraction so it cannot overflow; position only grows by
        // counts that passed it, so it never exceeds size. A short read raises a libpng error,
        // which jumps back to the latest setjmp.
        if (count > source->size - source->position)
            png_error (png, "truncated");

        std::memcpy (destination, source->data + source->position, count);
        source->position += count;
    }

    void leaveDecoder (png_structp png, png_const_charp)
    {
        // libpng's error handler must not return; jumping to the source's jmp_buf is how
        // readHeader and readRows come to return false.
        std::longjmp (static_cast<PngSource*> (png_get_error_ptr (png))->jump, 1);
    }

    // Warnings are dropped and decoding goes on.
    void ignoreWarning (png_structp, png_const_charp) {}

    /** Reads the header and sets the transformations JUCE's decoder sets: 8 bits per channel, RGB,
        and an alpha byte after each pixel (0xff where the picture has none). Only C objects live
        in here and in readRows, so that a decoding error may jump out of them. */
    bool readHeader (png_structp png, png_infop info, PngSource& source, png_uint_32& width, png_uint_32& height, bool& hasAlpha)
    {
        // setjmp returns non-zero when leaveDecoder jumps back here from inside libpng, so any
        // error while reading the header gives false.
        if (setjmp (source.jump) != 0)
            return false;

        png_set_read_fn (png, &source, readBytes);
        png_read_info (png, info);

        int bitDepth = 0, colourType = 0, interlaceType = 0;
        png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlaceType, nullptr, nullptr);

        // readRows reads each row once, which does not give final rows for an interlaced picture.
        // Such a picture, and any with an empty side or one over 16384 pixels, is refused so that
        // the bytes go to JUCE.
        if (interlaceType != PNG_INTERLACE_NONE || width == 0 || height == 0 || width > 16384 || height > 16384)
            return false;

        if (bitDepth == 16)
            png_set_strip_16 (png);

        if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
            png_set_expand (png);

        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);

        png_bytep transparentAlpha = nullptr;
        png_color_16p transparentColour = nullptr;
        int transparentCount = 0;
        png_get_tRNS (png, info, &transparentAlpha, &transparentCount, &transparentColour);
        // A tRNS chunk counts as alpha too, so a palette picture with transparent entries gets an
        // ARGB image.
        hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentCount != 0;

        if (png_get_valid (png, info, PNG_INFO_tRNS))
            png_set_expand (png);

        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info (png, info);
        // After the transforms each row must be 4 bytes per pixel (R, G, B, A), the layout
        // readRows walks; a 100-pixel-wide picture needs 400. Any other width refuses the picture.
        return png_get_rowbytes (png, info) == (size_t) width * 4;
    }

    bool readRows (png_structp png, png_infop info, PngSource& source, unsigned char* row,
                   unsigned char* firstLine, int lineStride, int pixelStride, int width, int height, bool hasAlpha)
    {
        if (setjmp (source.jump) != 0)
            return false;

        for (int y = 0; y < height; ++y)
        {
            png_read_row (png, row, nullptr);
            const auto* from = row;
            // Each row goes straight into the image at the bitmap's line stride, through the
            // single reused one-row buffer.
            auto* to = firstLine + (size_t) lineStride * (size_t) y;

            for (int x = 0; x < width; ++x, from += 4, to += pixelStride)
            {
                if (hasAlpha)
                {
                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (to);
                    // libpng gives R, G, B, A and JUCE's ARGB images hold premultiplied colour:
                    // (200, 100, 50) at alpha 128 becomes about (100, 50, 25).
                    pixel->setARGB (from[3], from[0], from[1], from[2]);
                    pixel->premultiply();
                }
                else
                {
                    // Without alpha the filler byte is skipped and only R, G, B are stored.
                    reinterpret_cast<juce::PixelRGB*> (to)->setARGB (0, from[0], from[1], from[2]);
                }
            }
        }

        // Reads the chunks after the image data; an error there also jumps back and fails the
        // whole decode.
        png_read_end (png, info);
        return true;
    }
}

juce::Image decodePngRowByRow (const void* data, size_t size)
{
    // Fewer than 8 bytes, or a wrong signature, is refused before libpng is set up.
    if (data == nullptr || size < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return {};

    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);

    if (png == nullptr)
        return {};

    auto* info = png_create_info_struct (png);

    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return {};
    }

    // The source stays on this frame until the read struct is destroyed; libpng reads through it
    // and jumps to its jmp_buf.
    PngSource source { static_cast<const unsigned char*> (data), size, 0, {} };
    png_set_error_fn (png, &source, leaveDecoder, ignoreWarning);

    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
    juce::Image image;

    if (readHeader (png, info, source, width, height, hasAlpha))
    {
        // Every pixel is written below: nothing to clear first.
        image = juce::Image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, (int) width, (int) height, false);
        image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
        juce::HeapBlock<unsigned char> row ((size_t) width * 4);
        bool complete = false;

        {
            const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

            // The native image may not be what was asked for; JUCE's decoder is left to handle that.
            if (image.hasAlphaChannel() == hasAlpha)
                complete = readRows (png, info, source, row.get(), bitmap.data, bitmap.lineStride, bitmap.pixelStride,
                                     (int) width, (int) height, hasAlpha);
        }

        // A decode that stopped part way leaves unwritten pixels, so the image is dropped.
        if (! complete)
            image = {};
    }

    // Reached on success and on failure alike, because each jump lands inside a helper that has
    // already returned.
    png_destroy_read_struct (&png, &info, nullptr);
    return image;
}

juce::Image getCachedPicture (EmbeddedResources::Picture picture)
{
    const auto bytes = EmbeddedResources::get (picture);

    if (bytes.data == nullptr || bytes.size <= 0)
        return {};

    const auto hash = (juce::int64) (juce::pointer_sized_int) bytes.data;
    auto image = juce::ImageCache::getFromHashCode (hash);

    // A hit returns the shared copy without decoding.
    if (image.isValid())
        return image;

    image = decodePngRowByRow (bytes.data, (size_t) bytes.size);

    // Whatever this decoder refuses (no PNG, interlaced, a native format that differs) goes to
    // JUCE's decoder under the same address.
    if (! image.isValid())
        return juce::ImageCache::getFromMemory (bytes.data, bytes.size);

    juce::ImageCache::addImageToCache (image, hash);
    return image;
}
