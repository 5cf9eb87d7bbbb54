#include "library/ZipEndRecord.h"

namespace
{
    constexpr juce::int64 recordBytes = 22;
    constexpr juce::int64 searchedBytes = 1048576;
    constexpr juce::int64 firstReadBytes = 8192;
    constexpr juce::uint32 endRecordSignature = 0x06054b50, directorySignature = 0x02014b50;

    /** The file's last bytes, read backwards in as few reads as the search needs: each byte at
        most once. */
    class Tail
    {
    public:
        Tail (juce::InputStream& stream, juce::int64 length) : in (stream), start (length) {}

        /** Reads back to the given position, if not read yet; false when the stream gives less. */
        bool extendBackTo (juce::int64 newStart)
        {
            if (newStart >= start)
                return true;

            juce::MemoryBlock earlier;
            const auto wanted = (size_t) (start - newStart);

            if (! in.setPosition (newStart) || in.readIntoMemoryBlock (earlier, (ssize_t) wanted) != wanted)
                return false;

            earlier.append (bytes.getData(), bytes.getSize());
            bytes.swapWith (earlier);
            start = newStart;
            return true;
        }

        juce::int64 getStart() const noexcept { return start; }
        const char* at (juce::int64 position) const noexcept { return static_cast<const char*> (bytes.getData()) + (position - start); }

    private:
        juce::InputStream& in;
        juce::MemoryBlock bytes;
        juce::int64 start;
    };
}

ZipEndRecord::Location ZipEndRecord::find (juce::InputStream& in)
{
    Location location;
    const auto length = in.getTotalLength();
    location.archiveBytes = juce::jmax ((juce::int64) 0, length);

    const auto lowestPos = juce::jmax ((juce::int64) 0, length - searchedBytes);
    const auto tailStart = juce::jmax ((juce::int64) 0, lowestPos - recordBytes);

    if (length <= 0)
        return location;

    // An archive's record is nearly always right at its end: the last few kilobytes are read
    // first, and the rest of the searched megabyte only when the search gets past them.
    Tail tail (in, length);

    if (! tail.extendBackTo (juce::jmax (tailStart, length - firstReadBytes)))
        return location;

    // Each step looks at 22 bytes and the first 4 of the step before, as juce::ZipFile does, so
    // that a signature across two steps is found at the same place.
    auto pos = length;
    char buffer[32] = {};

    while (pos > lowestPos)
    {
        pos = juce::jmax ((juce::int64) 0, pos - recordBytes);
        std::memcpy (buffer + recordBytes, buffer, 4);

        if (pos < tailStart || length - pos < recordBytes || (pos < tail.getStart() && ! tail.extendBackTo (tailStart)))
            return location;

        std::memcpy (buffer, tail.at (pos), (size_t) recordBytes);

        for (int i = 0; i < recordBytes; ++i)
        {
            if (juce::ByteOrder::littleEndianInt (buffer + i) != endRecordSignature)
                continue;

            // A record cut short by the end of the file keeps what the buffer held, as in
            // juce::ZipFile.
            in.setPosition (pos + i);
            in.read (buffer, (int) recordBytes);
            location.numEntries = juce::ByteOrder::littleEndianShort (buffer + 10);
            location.directoryOffset = (juce::int64) juce::ByteOrder::littleEndianInt (buffer + 16);
            location.archiveBytes = juce::jmin (length, pos + i + recordBytes);

            if (location.directoryOffset >= 4)
            {
                in.setPosition (location.directoryOffset);

                // Some archives point just past the directory's first signature.
                if ((juce::uint32) in.readInt() != directorySignature)
                {
                    in.setPosition (location.directoryOffset - 4);

                    if ((juce::uint32) in.readInt() == directorySignature)
                        location.directoryOffset -= 4;
                }
            }

            return location;
        }
    }

    return location;
}
