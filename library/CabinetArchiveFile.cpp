#include "library/CabinetArchiveFile.h"

CabinetArchiveFile::Opened CabinetArchiveFile::open (const juce::File& archive)
{
    auto stream = SafeFile::open (archive, maximumArchiveBytes);

    if (stream == nullptr)
        return {};

    // The limits apply to what juce::ZipFile would read: without an end record it takes the whole
    // file as the directory, and so does this.
    const auto endRecord = ZipEndRecord::find (*stream);
    const auto directoryBytes = stream->getTotalLength() - endRecord.directoryOffset;

    if (endRecord.numEntries > maximumEntries || directoryBytes > maximumDirectoryBytes)
        return {};

    stream->setPosition (0);
    return { std::move (stream), endRecord };
}
