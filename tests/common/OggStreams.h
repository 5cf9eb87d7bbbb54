#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <ogg/ogg.h>

#include <vector>

//==============================================================================
/** Ogg Vorbis files as JUCE's writer makes them, taken apart into their pages and put together
    again: two logical streams one after the other (a chained file) or page by page in turn (a
    multiplexed one). Every page that is changed gets its checksum again from libogg, so that what a
    test builds is damaged only in the way it means to be.

    Pure computations; any thread.
*/
namespace OggStreams
{
    /** The audio as a whole Ogg Vorbis file at the sample rate, by JUCE's writer at the quality
        index. JUCE picks a random serial number; chained() and multiplexed() set their own. */
    inline juce::MemoryBlock vorbisFile (const juce::AudioBuffer<float>& audio, double sampleRate = 48000.0, int quality = 8)
    {
        juce::MemoryBlock bytes;
        juce::OggVorbisAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate,
                                                                                (unsigned int) audio.getNumChannels(), 16, {}, quality));
        jassert (writer != nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        writer.reset();
        return bytes;
    }

    /** The pages of an Ogg file in order, each whole (header, segment table and body). Stops at
        the first bytes that are not a whole page. */
    inline std::vector<juce::MemoryBlock> pagesOf (const juce::MemoryBlock& file)
    {
        std::vector<juce::MemoryBlock> pages;
        const auto* d = static_cast<const unsigned char*> (file.getData());
        const auto size = file.getSize();

        for (size_t pos = 0; pos + 27 <= size && std::memcmp (d + pos, "OggS", 4) == 0;)
        {
            const size_t segments = d[pos + 26];

            if (pos + 27 + segments > size)
                break;

            size_t length = 27 + segments;

            for (size_t i = 0; i < segments; ++i)
                length += d[pos + 27 + i];

            if (pos + length > size)
                break;

            pages.emplace_back (d + pos, length);
            pos += length;
        }

        return pages;
    }

    /** The page's checksum as libogg computes it, after any change to the page. */
    inline juce::MemoryBlock withChecksum (juce::MemoryBlock page)
    {
        const size_t headerBytes = 27 + (size_t) (unsigned char) page[26];
        ogg_page og;
        og.header = static_cast<unsigned char*> (page.getData());
        og.header_len = (long) headerBytes;
        og.body = og.header + headerBytes;
        og.body_len = (long) (page.getSize() - headerBytes);
        ogg_page_checksum_set (&og);
        return page;
    }

    /** The page with another serial number, its checksum set again. */
    inline juce::MemoryBlock withSerial (juce::MemoryBlock page, juce::uint32 serial)
    {
        for (int i = 0; i < 4; ++i)
            page[(size_t) (14 + i)] = (char) ((serial >> (8 * i)) & 0xff);

        return withChecksum (std::move (page));
    }

    /** The pages one after the other. */
    inline juce::MemoryBlock joined (const std::vector<juce::MemoryBlock>& pages)
    {
        juce::MemoryBlock bytes;

        for (const auto& page : pages)
            bytes.append (page.getData(), page.getSize());

        return bytes;
    }

    /** Every page of the file with the serial number. */
    inline std::vector<juce::MemoryBlock> pagesWithSerial (const juce::MemoryBlock& file, juce::uint32 serial)
    {
        auto pages = pagesOf (file);

        for (auto& page : pages)
            page = withSerial (page, serial);

        return pages;
    }

    /** A page of the serial number and flags (1 continued packet, 2 beginning, 4 end of stream)
        holding one whole packet of fewer than 65025 bytes, numbered 0 (see renumbered()), at the
        granule position (-1: none). */
    inline juce::MemoryBlock pageOf (juce::uint32 serial, int flags, const juce::MemoryBlock& packet, juce::int64 granule = -1)
    {
        jassert (packet.getSize() < 255 * 255);
        const auto segments = packet.getSize() / 255 + 1;

        juce::MemoryOutputStream out;
        out.write ("OggS", 4);
        out.writeByte (0);
        out.writeByte ((char) flags);
        out.writeInt64 (granule);
        out.writeInt ((int) serial);
        out.writeInt (0);                       // page number
        out.writeInt (0);                       // checksum
        out.writeByte ((char) segments);

        for (size_t i = 0; i + 1 < segments; ++i)
            out.writeByte ((char) 255);

        out.writeByte ((char) (packet.getSize() % 255));
        out << packet;
        return withChecksum (out.getMemoryBlock());
    }

    /** The pages numbered 0, 1, 2... in order, as one stream's are, their checksums set again. */
    inline std::vector<juce::MemoryBlock> renumbered (std::vector<juce::MemoryBlock> pages)
    {
        for (size_t i = 0; i < pages.size(); ++i)
        {
            for (int b = 0; b < 4; ++b)
                pages[i][(size_t) (18 + b)] = (char) ((i >> (8 * b)) & 0xff);

            pages[i] = withChecksum (pages[i]);
        }

        return pages;
    }

    /** How many pages the three Vorbis header packets take; the audio starts on the next page. */
    inline size_t headerPageCount (const std::vector<juce::MemoryBlock>& pages)
    {
        int packets = 0;

        for (size_t i = 0; i < pages.size(); ++i)
        {
            const auto* d = static_cast<const unsigned char*> (pages[i].getData());

            for (size_t s = 0; s < d[26]; ++s)
                if (d[27 + s] < 255)
                    ++packets;

            if (packets >= 3)
                return i + 1;
        }

        return pages.size();
    }

    /** The first file (serial 1) ended by a page of its own whose one packet is an empty audio
        packet's type byte followed by the whole second file (serial 2). A reader that walks the
        first stream page by page never sees the second; libogg finds it whenever it looks for a
        page from inside that last page: when the page's checksum fails (keepChecksum false),
        and when a seek or the search for the last page lands there. */
    inline juce::MemoryBlock withHiddenStream (const juce::MemoryBlock& outer, const juce::MemoryBlock& hidden, bool keepChecksum)
    {
        juce::MemoryBlock packet (1, true);
        const auto hiddenBytes = joined (pagesWithSerial (hidden, 2));
        packet.append (hiddenBytes.getData(), hiddenBytes.getSize());

        auto pages = pagesWithSerial (outer, 1);
        const auto granule = (juce::int64) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (pages.back().getData()) + 6);
        pages.back()[5] = (char) (pages.back()[5] & ~4);
        pages.push_back (pageOf (1, 4, packet, granule));
        pages = renumbered (std::move (pages));

        if (! keepChecksum)
            pages.back()[22] = (char) (pages.back()[22] ^ 0x5a);

        return joined (pages);
    }

    /** A chained file: the whole first stream (serial 1), then the whole second one (serial 2),
        as two recordings are joined end to end. */
    inline juce::MemoryBlock chained (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
    {
        auto pages = pagesWithSerial (first, 1);
        const auto more = pagesWithSerial (second, 2);
        pages.insert (pages.end(), more.begin(), more.end());
        return joined (pages);
    }

    /** A multiplexed file: both streams' beginning pages first, as Ogg places them, then their
        other pages in turn (serials 1 and 2). */
    inline juce::MemoryBlock multiplexed (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
    {
        const auto a = pagesWithSerial (first, 1), b = pagesWithSerial (second, 2);
        std::vector<juce::MemoryBlock> pages;

        for (size_t i = 0; i < std::max (a.size(), b.size()); ++i)
        {
            if (i < a.size()) pages.push_back (a[i]);
            if (i < b.size()) pages.push_back (b[i]);
        }

        return joined (pages);
    }
}
