#include "library/ZipEndRecord.h"

namespace
{
    constexpr juce::int64 recordBytes = 22;
    constexpr juce::int64 searchedBytes = 1048576;
    constexpr juce::uint32 endRecordSignature = 0x06054b50, directorySignature = 0x02014b50;
}

ZipEndRecord::Location ZipEndRecord::find (juce::InputStream& in)
{
    Location location;
    const auto length = in.getTotalLength();
    location.archiveBytes = juce::jmax ((juce::int64) 0, length);

    const auto lowestPos = juce::jmax ((juce::int64) 0, length - searchedBytes);
    const auto tailStart = juce::jmax ((juce::int64) 0, lowestPos - recordBytes);

    juce::MemoryBlock tail;

    if (length <= 0 || ! in.setPosition (tailStart))
        return location;

    in.readIntoMemoryBlock (tail, (ssize_t) (length - tailStart));
    const auto tailEnd = tailStart + (juce::int64) tail.getSize();

    // Each step looks at 22 bytes and the first 4 of the step before, as juce::ZipFile does, so
    // that a signature across two steps is found at the same place.
    auto pos = length;
    char buffer[32] = {};

    while (pos > lowestPos)
    {
        pos = juce::jmax ((juce::int64) 0, pos - recordBytes);
        std::memcpy (buffer + recordBytes, buffer, 4);

        if (pos < tailStart || tailEnd - pos < recordBytes)
            return location;

        std::memcpy (buffer, static_cast<const char*> (tail.getData()) + (pos - tailStart), (size_t) recordBytes);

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
