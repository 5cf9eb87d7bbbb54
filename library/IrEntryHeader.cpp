#include "library/IrEntryHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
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

    bool acceptableLayout (unsigned channels, unsigned bits, uint64_t sampleRate)
    {
        return (channels == 1 || channels == 2)
            && (bits == 8 || bits == 16 || bits == 24 || bits == 32)
            && sampleRate >= 1 && sampleRate <= IrEntryHeader::maximumSampleRate;
    }

    // RF64 is refused: an impulse response never needs sizes beyond 32 bits.
    bool acceptableWav (const Bytes& b)
    {
        if (! b.tagAt (0, "RIFF") || ! b.tagAt (8, "WAVE"))
            return false;

        const auto end = (size_t) std::min<uint64_t> (b.size, (uint64_t) b.le32 (4) + 8);
        bool haveFormat = false, haveData = false;
        unsigned channels = 0, bits = 0;

        for (size_t pos = 12; pos + 8 <= end;)
        {
            const auto length = (size_t) b.le32 (pos + 4);
            const auto body = pos + 8;

            if (! b.has (body, length) || body + length > end)
                return false;

            if (b.tagAt (pos, "fmt "))
            {
                if (haveFormat || haveData || length < 16)
                    return false;

                channels = b.le16 (body + 2);
                bits = b.le16 (body + 14);
                haveFormat = true;

                if (! acceptableLayout (channels, bits, b.le32 (body + 4)))
                    return false;
            }
            else if (b.tagAt (pos, "data"))
            {
                if (! haveFormat || haveData)
                    return false;

                haveData = true;
            }

            pos = body + length + (length & 1);
        }

        return haveFormat && haveData;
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

    bool acceptableAiff (const Bytes& b)
    {
        if (! b.tagAt (0, "FORM") || ! (b.tagAt (8, "AIFF") || b.tagAt (8, "AIFC")))
            return false;

        const auto end = (size_t) std::min<uint64_t> (b.size, (uint64_t) b.be32 (4) + 8);
        bool haveFormat = false, haveData = false;
        uint64_t bytesPerFrame = 0, frames = 0;
        unsigned records = 0;

        for (size_t pos = 12; pos + 8 <= end;)
        {
            const auto length = (size_t) b.be32 (pos + 4);
            const auto body = pos + 8;

            if (! b.has (body, length) || body + length > end)
                return false;

            if (b.tagAt (pos, "COMM"))
            {
                if (haveFormat || haveData || length < 18)
                    return false;

                const unsigned channels = b.be16 (body);
                const unsigned bits = b.be16 (body + 6);
                frames = b.be32 (body + 2);
                bytesPerFrame = (uint64_t) channels * bits / 8;
                haveFormat = true;

                if (! acceptableLayout (channels, bits, aiffSampleRate (b, body + 8)))
                    return false;
            }
            else if (b.tagAt (pos, "SSND"))
            {
                if (! haveFormat || haveData || length < 8)
                    return false;

                const auto dataOffset = (uint64_t) b.be32 (body);
                const auto available = (uint64_t) length - 8;

                if (dataOffset > available || frames * bytesPerFrame > available - dataOffset)
                    return false;

                haveData = true;
            }
            else if (b.tagAt (pos, "MARK") || b.tagAt (pos, "COMT"))
            {
                // A marker takes at least 8 bytes (identifier, position, an empty padded name), a
                // comment at least 8 (time stamp, marker, text length).
                if (length < 2)
                    return false;

                const unsigned count = b.be16 (body);
                records += count;

                if ((uint64_t) count * 8 > length - 2 || records > IrEntryHeader::maximumMarkerRecords)
                    return false;
            }

            pos = body + length + (length & 1);
        }

        return haveFormat && haveData;
    }

    // STREAMINFO is always the first metadata block.
    bool acceptableFlac (const Bytes& b)
    {
        if (! b.tagAt (0, "fLaC") || ! b.has (8, 18) || (b.data[4] & 0x7f) != 0)
            return false;

        const auto* info = b.data + 8;
        const auto sampleRate = ((uint32_t) info[10] << 12) | ((uint32_t) info[11] << 4) | ((uint32_t) info[12] >> 4);
        const auto channels = ((info[12] >> 1) & 0x07u) + 1;
        const auto bits = (((info[12] & 0x01u) << 4) | (info[13] >> 4)) + 1;

        return (channels == 1 || channels == 2) && bits >= 8 && sampleRate >= 1
            && sampleRate <= IrEntryHeader::maximumSampleRate;
    }

    // The first page holds the Vorbis identification header alone.
    bool acceptableOgg (const Bytes& b)
    {
        if (! b.tagAt (0, "OggS") || ! b.has (26, 1))
            return false;

        const auto packet = (size_t) 27 + b.data[26];

        if (! b.has (packet, 16) || b.data[packet] != 1 || std::memcmp (b.data + packet + 1, "vorbis", 6) != 0)
            return false;

        const unsigned channels = b.data[packet + 11];
        const auto sampleRate = b.le32 (packet + 12);

        return (channels == 1 || channels == 2) && sampleRate >= 1 && sampleRate <= IrEntryHeader::maximumSampleRate;
    }
}

bool IrEntryHeader::isAcceptable (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes < 12)
        return false;

    const Bytes b { static_cast<const unsigned char*> (data), numBytes };

    return acceptableWav (b) || acceptableAiff (b) || acceptableFlac (b) || acceptableOgg (b);
}
