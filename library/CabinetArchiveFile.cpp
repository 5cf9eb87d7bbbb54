#include "library/CabinetArchiveFile.h"

namespace
{
    struct DirectoryExtent
    {
        int numEntries = 0;
        juce::int64 offset = 0;
    };

    // The end-of-central-directory record, found the way juce::ZipFile finds it (backwards over the
    // last megabyte in steps of its 22-byte size, the directory's offset moved back by 4 bytes when
    // it points just past a directory signature), so the limits apply to what juce::ZipFile would
    // read. Without a record juce::ZipFile takes the whole file as the directory, and so does this.
    DirectoryExtent findDirectory (juce::InputStream& input)
    {
        juce::BufferedInputStream in (input, 8192);
        DirectoryExtent extent;

        in.setPosition (in.getTotalLength());
        auto pos = in.getPosition();
        const auto lowestPos = juce::jmax ((juce::int64) 0, pos - 1048576);
        char buffer[32] = {};

        while (pos > lowestPos)
        {
            in.setPosition (pos - 22);
            pos = in.getPosition();
            std::memcpy (buffer + 22, buffer, 4);

            if (in.read (buffer, 22) != 22)
                return extent;

            for (int i = 0; i < 22; ++i)
            {
                if (juce::ByteOrder::littleEndianInt (buffer + i) != 0x06054b50)
                    continue;

                in.setPosition (pos + i);
                in.read (buffer, 22);
                extent.numEntries = juce::ByteOrder::littleEndianShort (buffer + 10);
                extent.offset = (juce::int64) juce::ByteOrder::littleEndianInt (buffer + 16);

                if (extent.offset >= 4)
                {
                    in.setPosition (extent.offset);

                    if (in.readInt() != 0x02014b50)
                    {
                        in.setPosition (extent.offset - 4);

                        if (in.readInt() == 0x02014b50)
                            extent.offset -= 4;
                    }
                }

                return extent;
            }
        }

        return extent;
    }
}

std::unique_ptr<SafeFile::Stream> CabinetArchiveFile::open (const juce::File& archive)
{
    auto stream = SafeFile::open (archive, maximumArchiveBytes);

    if (stream == nullptr)
        return {};

    const auto extent = findDirectory (*stream);
    const auto directoryBytes = stream->getTotalLength() - extent.offset;

    if (extent.numEntries > maximumEntries || directoryBytes > maximumDirectoryBytes)
        return {};

    stream->setPosition (0);
    return stream;
}
