#include "editor/BackgroundPicture.h"

#include "resources/EmbeddedResources.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace
{
    struct DecoderErrors
    {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };

    void leaveDecoder (j_common_ptr info)
    {
        std::longjmp (reinterpret_cast<DecoderErrors*> (info->err)->jump, 1);
    }

    void ignoreMessage (j_common_ptr) {}
    void ignoreWarning (j_common_ptr, int) {}

    /** The decoder's part: reads the JPEG at half size straight into the picture's rows (blue,
        green and red bytes, as JUCE keeps an RGB pixel here), as many rows as the picture has.
        Only C objects live in here, so that a decoding error may jump out of it. */
    bool decodeHalfSizeInto (const void* data, size_t size, unsigned char* firstRow, int lineStride, int width, int height)
    {
        jpeg_decompress_struct info;
        DecoderErrors errors;
        info.err = jpeg_std_error (&errors.manager);
        errors.manager.error_exit = leaveDecoder;
        errors.manager.output_message = ignoreMessage;
        errors.manager.emit_message = ignoreWarning;

        if (setjmp (errors.jump) != 0)
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        jpeg_create_decompress (&info);
        jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
        jpeg_read_header (&info, TRUE);

        info.scale_num = 1;
        info.scale_denom = 2;
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress (&info);

        // The decoder rounds half sizes up: a row more than the picture has is left unread. The rows
        // are the picture's own, so their width must be its width.
        if ((int) info.output_width != width || (int) info.output_height < height || info.output_components != 3)
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        while ((int) info.output_scanline < height)
        {
            JSAMPROW row = firstRow + (size_t) lineStride * info.output_scanline;
            jpeg_read_scanlines (&info, &row, 1);
        }

        jpeg_abort_decompress (&info);
        jpeg_destroy_decompress (&info);
        return true;
    }
}

namespace BackgroundPicture
{
    juce::Rectangle<int> shownArea() noexcept
    {
        const auto& info = EmbeddedResources::info (EmbeddedResources::Picture::editorBackground);
        return { info.width / 2, info.height / 2 };
    }

    juce::Image decodeJpegAtHalfSize (const void* data, size_t size, juce::Rectangle<int> wanted)
    {
        if (data == nullptr || size == 0 || wanted.isEmpty())
            return {};

        // Written row by row by the decoder: nothing to clear first.
        juce::Image image (juce::Image::RGB, wanted.getWidth(), wanted.getHeight(), false, juce::SoftwareImageType());
        bool decoded = false;

        {
            const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

            if (bitmap.pixelStride == 3 && sizeof (juce::PixelRGB) == 3)
                decoded = decodeHalfSizeInto (data, size, bitmap.data, bitmap.lineStride, wanted.getWidth(), wanted.getHeight());
        }

        return decoded ? image : juce::Image();
    }

    juce::Image get()
    {
        const auto bytes = EmbeddedResources::get (EmbeddedResources::Picture::editorBackground);

        if (bytes.data == nullptr || bytes.size <= 0)
            return {};

        // Keyed apart from the full-size picture, which JUCE's cache would key by the bytes' address.
        const auto hash = (juce::int64) (juce::pointer_sized_int) bytes.data ^ (juce::int64) 0x4841'4c46'0000'0002;
        auto image = juce::ImageCache::getFromHashCode (hash);

        if (! image.isValid())
        {
            image = decodeJpegAtHalfSize (bytes.data, (size_t) bytes.size, shownArea());

            // A picture the decoder cannot halve (another size, another format) is decoded whole and
            // scaled instead.
            if (! image.isValid())
                if (const auto whole = juce::ImageFileFormat::loadFrom (bytes.data, (size_t) bytes.size); whole.isValid())
                    image = whole.rescaled (shownArea().getWidth(), shownArea().getHeight(), juce::Graphics::highResamplingQuality);

            if (image.isValid())
                juce::ImageCache::addImageToCache (image, hash);
        }

        return image;
    }
}
