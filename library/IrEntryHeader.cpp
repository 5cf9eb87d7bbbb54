#include "library/IrEntryHeader.h"

#include <algorithm>
#include <cstring>

namespace
{
    using IrEntryHeader::Container;
    using IrEntryHeader::Encoding;
    using IrEntryHeader::Layout;

    struct Bytes
    {
        const unsigned char* data;
        size_t size;

        bool has (size_t offset, size_t length) const   { return offset <= size && length <= size - offset; }
        bool tagAt (size_t offset, const char* tag) const { return has (offset, 4) && std::memcmp (data + offset, tag, 4) == 0; }

        uint32_t le32 (size_t o) const { return (uint32_t) data[o] | ((uint32_t) data[o + 1] << 8) | ((uint32_t) data[o + 2] << 16) | ((uint32_t) data[o + 3] << 24); }
        uint16_t le16 (size_t o) const { return (uint16_t) (data[o] | (data[o + 1] << 8)); }
        uint32_t be32 (size_t o) const { return ((uint32_t) data[o] << 24) | ((uint32_t) data[o + 1] << 16) | ((uint32_t) data[o + 2] << 8) | (uint32_t) data[o + 3]; }
        uint16_t be16 (size_t o) const { return (uint16_t) ((data[o] << 8) | data[o + 1]); }
    };

    bool acceptableRate (uint64_t sampleRate)
    {
        return sampleRate >= 1 && sampleRate <= IrEntryHeader::maximumSampleRate;
    }

    bool acceptableLayout (const Layout& layout)
    {
        const auto floating = layout.encoding == Encoding::floatLittleEndian || layout.encoding == Encoding::floatBigEndian;
        const auto bits = layout.bitsPerSample;

        return (layout.numChannels == 1 || layout.numChannels == 2)
            && (floating ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32))
            && acceptableRate (layout.sampleRate);
    }

    // The sub-format of an extensible WAV format chunk: a GUID whose first field names the format
    // (1 integer, 3 floating point) and whose other fields are fixed.
    bool extensibleEncoding (const Bytes& b, size_t guid, Encoding& encoding)
    {
        static constexpr unsigned char tail[] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

        if (std::memcmp (b.data + guid + 4, tail, sizeof (tail)) != 0)
            return false;

        switch (b.le32 (guid))
        {
            case 1:  encoding = Encoding::integerLittleEndian; return true;
            case 3:  encoding = Encoding::floatLittleEndian;   return true;
            default: return false;
        }
    }

    bool wavFormat (const Bytes& b, size_t body, size_t length, Layout& layout)
    {
        if (length < 16)
            return false;

        layout.numChannels = b.le16 (body + 2);
        layout.sampleRate = b.le32 (body + 4);
        layout.bitsPerSample = b.le16 (body + 14);

        switch (b.le16 (body))
        {
            case 1:       layout.encoding = Encoding::integerLittleEndian; break;
            case 3:       layout.encoding = Encoding::floatLittleEndian; break;
            case 0xfffe:  if (length < 40 || ! extensibleEncoding (b, body + 24, layout.encoding)) return false; break;
            default:      return false;
        }

        return acceptableLayout (layout);
    }

    // RF64 is refused: an impulse response never needs sizes beyond 32 bits.
    std::optional<Layout> acceptableWav (const Bytes& b)
    {
        if (! b.tagAt (0, "RIFF") || ! b.tagAt (8, "WAVE"))
            return {};

        const auto end = (size_t) std::min<uint64_t> (b.size, (uint64_t) b.le32 (4) + 8);
        bool haveFormat = false, haveData = false;
        Layout layout;
        layout.container = Container::wav;

        for (size_t pos = 12; pos + 8 <= end;)
        {
            const auto length = (size_t) b.le32 (pos + 4);
            const auto body = pos + 8;

            if (! b.has (body, length) || body + length > end)
                return {};

            if (b.tagAt (pos, "fmt "))
            {
                if (haveFormat || haveData || ! wavFormat (b, body, length, layout))
                    return {};

                haveFormat = true;
            }
            else if (b.tagAt (pos, "data"))
            {
                if (! haveFormat || haveData)
                    return {};

                layout.soundOffset = body;
                layout.soundBytes = length - length % layout.bytesPerFrame();
                haveData = true;
            }

            pos = body + length + (length & 1);
        }

        if (! (haveFormat && haveData))
            return {};

        return layout;
    }

    // The 80-bit extended sample rate, as JUCE's AIFF reader reads it (0 when it would refuse it).
    uint64_t aiffSampleRate (const Bytes& b, size_t o)
    {
        const int byte0 = b.data[o];

        if ((byte0 & 0x80) != 0 || byte0 <= 0x3f || byte0 > 0x40 || (byte0 == 0x40 && b.data[o + 1] > 0x1c))
            return 0;

        const auto shift = 16414 - (int) b.be16 (o);

        if (shift < 0 || shift > 31)
            return 0;

        return (uint64_t) (b.be32 (o + 2) >> shift);
    }

    // A COMM chunk longer than the plain 18 bytes names its compression, as in AIFF-C.
    bool aiffFormat (const Bytes& b, size_t body, size_t length, Layout& layout, uint64_t& frames)
    {
        if (length < 18)
            return false;

        layout.numChannels = b.be16 (body);
        frames = b.be32 (body + 2);
        layout.bitsPerSample = b.be16 (body + 6);
        layout.aiffSampleRateOffset = body + 8;
        layout.sampleRate = (uint32_t) std::min<uint64_t> (aiffSampleRate (b, body + 8), 0xffffffffu);
        layout.encoding = Encoding::integerBigEndian;

        if (length > 18)
        {
            if (length < 22)
                return false;

            if (b.tagAt (body + 18, "sowt"))
                layout.encoding = Encoding::integerLittleEndian;
            else if (b.tagAt (body + 18, "fl32") || b.tagAt (body + 18, "FL32"))
                layout.encoding = Encoding::floatBigEndian;
            else if (! (b.tagAt (body + 18, "NONE") || b.tagAt (body + 18, "twos")))
                return false;
        }

        return acceptableLayout (layout);
    }

    std::optional<Layout> acceptableAiff (const Bytes& b)
    {
        if (! b.tagAt (0, "FORM") || ! (b.tagAt (8, "AIFF") || b.tagAt (8, "AIFC")))
            return {};

        const auto end = (size_t) std::min<uint64_t> (b.size, (uint64_t) b.be32 (4) + 8);
        bool haveFormat = false, haveData = false;
        uint64_t frames = 0;
        unsigned records = 0;
        Layout layout;
        layout.container = Container::aiff;

        for (size_t pos = 12; pos + 8 <= end;)
        {
            const auto length = (size_t) b.be32 (pos + 4);
            const auto body = pos + 8;

            if (! b.has (body, length) || body + length > end)
                return {};

            if (b.tagAt (pos, "COMM"))
            {
                if (haveFormat || haveData || ! aiffFormat (b, body, length, layout, frames))
                    return {};

                haveFormat = true;
            }
            else if (b.tagAt (pos, "SSND"))
            {
                if (! haveFormat || haveData || length < 8)
                    return {};

                const auto dataOffset = (uint64_t) b.be32 (body);
                const auto available = (uint64_t) length - 8;
                const auto soundBytes = frames * layout.bytesPerFrame();

                if (dataOffset > available || soundBytes > available - dataOffset)
                    return {};

                layout.soundOffset = body + 8 + (size_t) dataOffset;
                layout.soundBytes = (size_t) soundBytes;
                haveData = true;
            }
            else if (b.tagAt (pos, "MARK") || b.tagAt (pos, "COMT"))
            {
                // A marker takes at least 8 bytes (identifier, position, an empty padded name), a
                // comment at least 8 (time stamp, marker, text length).
                if (length < 2)
                    return {};

                const unsigned count = b.be16 (body);
                records += count;

                if ((uint64_t) count * 8 > length - 2 || records > IrEntryHeader::maximumMarkerRecords)
                    return {};
            }

            pos = body + length + (length & 1);
        }

        if (! (haveFormat && haveData))
            return {};

        return layout;
    }

    // STREAMINFO is always the first metadata block. Its sample count may be 0 for "unknown", which
    // would make JUCE's reader decode the whole stream to count it: refused.
    std::optional<Layout> acceptableFlac (const Bytes& b)
    {
        if (! b.tagAt (0, "fLaC") || ! b.has (8, 34) || (b.data[4] & 0x7f) != 0
            || ((uint32_t) b.data[5] << 16 | (uint32_t) b.data[6] << 8 | b.data[7]) != 34)
            return {};

        const auto* info = b.data + 8;
        Layout layout;
        layout.container = Container::flac;
        layout.sampleRate = ((uint32_t) info[10] << 12) | ((uint32_t) info[11] << 4) | ((uint32_t) info[12] >> 4);
        layout.numChannels = ((info[12] >> 1) & 0x07u) + 1;
        layout.bitsPerSample = (((info[12] & 0x01u) << 4) | (info[13] >> 4)) + 1;
        const auto frames = ((uint64_t) (info[13] & 0x0f) << 32) | b.be32 (8 + 14);

        if ((layout.numChannels != 1 && layout.numChannels != 2) || layout.bitsPerSample < 8
            || ! acceptableRate (layout.sampleRate) || frames < 1 || frames > IrEntryHeader::maximumFrames)
            return {};

        return layout;
    }

    //==============================================================================
    // Ogg pages carry a CRC-32 (polynomial 0x04c11db7, most significant bit first, starting from 0,
    // no final inversion) of the whole page with its own checksum field read as zeros.
    struct OggCrcTable
    {
        uint32_t entries[256] {};

        constexpr OggCrcTable()
        {
            for (uint32_t i = 0; i < 256; ++i)
            {
                auto r = i << 24;

                for (int bit = 0; bit < 8; ++bit)
                    r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;

                entries[i] = r;
            }
        }
    };

    constexpr OggCrcTable oggCrcTable;

    uint32_t oggPageChecksum (const Bytes& b, size_t page, size_t length)
    {
        uint32_t crc = 0;

        for (size_t i = 0; i < length; ++i)
        {
            const auto byte = (i >= 22 && i < 26) ? 0u : (uint32_t) b.data[page + i];
            crc = (crc << 8) ^ oggCrcTable.entries[((crc >> 24) ^ byte) & 0xff];
        }

        return crc;
    }

    struct OggPage
    {
        size_t start = 0, segments = 0, body = 0, end = 0;
        unsigned int flags = 0;
        uint32_t serial = 0, sequence = 0;

        bool continuesPacket() const noexcept { return (flags & 1) != 0; }
        bool beginsStream() const noexcept    { return (flags & 2) != 0; }
        bool endsStream() const noexcept      { return (flags & 4) != 0; }
    };

    // A whole page of version 0, of the three known flags only, with a checksum that matches:
    // libogg's sync drops a page whose checksum does not match and looks for the next capture
    // pattern inside it, so a page it would not read is no page here either.
    std::optional<OggPage> oggPageAt (const Bytes& b, size_t pos)
    {
        if (! b.tagAt (pos, "OggS") || ! b.has (pos, 27) || b.data[pos + 4] != 0 || (b.data[pos + 5] & ~7u) != 0)
            return {};

        OggPage page;
        page.start = pos;
        page.flags = b.data[pos + 5];
        page.serial = b.le32 (pos + 14);
        page.sequence = b.le32 (pos + 18);
        page.segments = b.data[pos + 26];
        page.body = pos + 27 + page.segments;

        if (! b.has (pos + 27, page.segments))
            return {};

        size_t bodyBytes = 0;

        for (size_t i = 0; i < page.segments; ++i)
            bodyBytes += b.data[pos + 27 + i];

        if (! b.has (page.body, bodyBytes))
            return {};

        page.end = page.body + bodyBytes;

        if (oggPageChecksum (b, pos, page.end - pos) != b.le32 (pos + 22))
            return {};

        return page;
    }

    // Where a packet starts: the identification header alone in the first page, then the comment
    // and setup headers, then audio packets only (the low bit of their first byte is clear). A
    // header packet anywhere else is refused, so the stream has exactly one identification header
    // and with it one channel count and one sample rate.
    bool acceptableOggPacket (const Bytes& b, const OggPage& page, size_t offset, size_t firstSegment,
                              uint64_t packetIndex, Layout& layout)
    {
        static constexpr const char* headerTags[] = { "\x01vorbis", "\x03vorbis", "\x05vorbis" };

        if (packetIndex >= 3)
            return firstSegment == 0 || (b.data[offset] & 1) == 0;

        if (firstSegment < 7 || std::memcmp (b.data + offset, headerTags[packetIndex], 7) != 0)
            return false;

        if (packetIndex > 0)
            return true;

        // The identification header is 30 bytes: version 0, channels, rate, bit rates, block sizes
        // and the framing bit.
        if (page.start != 0 || page.segments != 1 || firstSegment != 30 || b.le32 (offset + 7) != 0)
            return false;

        layout.numChannels = b.data[offset + 11];
        layout.sampleRate = b.le32 (offset + 12);
        return (layout.numChannels == 1 || layout.numChannels == 2) && acceptableRate (layout.sampleRate);
    }

    // One logical Vorbis stream and nothing else, page by page from the first byte to the last.
    // JUCE's reader takes the channel count of the first stream and goes on decoding whatever
    // stream follows in the file (a chained or multiplexed one may have fewer channels than the
    // first and is read past its channel array), so the entry is refused for:
    // - a second beginning-of-stream page, a page of another serial number, a page after the
    //   end-of-stream page, or no end-of-stream page;
    // - any header packet but the three that open the stream;
    // - a damaged page: another version, an unknown flag, a length past the entry, a checksum that
    //   does not match, a page number out of sequence, a continuation flag that does not match the
    //   packet left open, bytes after the last page;
    // - a capture pattern "OggS" anywhere but at the start of a page. Opening a file that can seek,
    //   libvorbisfile looks for pages from points in the middle of the file (the last page, and the
    //   bisection that finds the streams of a chain, each from CHUNKSIZE = 64 kB bytes away), where
    //   libogg takes the first capture pattern with a matching checksum as a page: a stream hidden
    //   inside another page's body would be found there, and found to have other channels.
    // Every length is checked before it is read, and the walk goes over each byte of the entry a
    // few times at most (for the checksum, the capture patterns and the page's lengths); the entry
    // itself is bounded by IrEntryReader::maximumEntryBytes before it gets here.
    std::optional<Layout> acceptableOgg (const Bytes& b)
    {
        Layout layout;
        layout.container = Container::ogg;

        uint32_t serial = 0, sequence = 0;
        uint64_t packets = 0;
        bool packetOpen = false, ended = false;

        for (size_t pos = 0; pos < b.size;)
        {
            const auto page = oggPageAt (b, pos);

            if (! page || ended || page->beginsStream() != (pos == 0) || page->continuesPacket() != packetOpen
                || (pos > 0 && (page->serial != serial || page->sequence != sequence)))
                return {};

            serial = page->serial;
            sequence = page->sequence + 1;
            ended = page->endsStream();

            for (size_t i = pos + 1; i + 4 <= page->end; ++i)
                if (b.data[i] == 'O' && std::memcmp (b.data + i, "OggS", 4) == 0)
                    return {};

            auto offset = page->body;

            for (size_t i = 0; i < page->segments; ++i)
            {
                const size_t segment = b.data[page->start + 27 + i];

                if (! packetOpen && ! acceptableOggPacket (b, *page, offset, segment, packets++, layout))
                    return {};

                packetOpen = segment == 255;
                offset += segment;
            }

            pos = page->end;
        }

        if (! ended || packetOpen || packets < 3)
            return {};

        return layout;
    }
}

std::optional<Layout> IrEntryHeader::check (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes < 12)
        return {};

    const Bytes b { static_cast<const unsigned char*> (data), numBytes };

    // The first four bytes decide the container; no entry is tried as another one.
    if (b.tagAt (0, "RIFF")) return acceptableWav (b);
    if (b.tagAt (0, "FORM")) return acceptableAiff (b);
    if (b.tagAt (0, "fLaC")) return acceptableFlac (b);
    if (b.tagAt (0, "OggS")) return acceptableOgg (b);

    return {};
}

bool IrEntryHeader::isAcceptable (const void* data, size_t numBytes)
{
    return check (data, numBytes).has_value();
}
