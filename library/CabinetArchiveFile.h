#pragma once

#include "library/SafeFile.h"
#include "library/ZipEndRecord.h"

//==============================================================================
/** Opens a ".cab" archive for the catalogue scan and for the loads that follow it, with the same
    limits for both.

    The archive is opened through SafeFile (a regular file, read through the descriptor it was
    checked on), and its central directory, as juce::ZipFile would find it, must be small: the scan
    reads the directory whole, and juce::ZipFile reads it whole again at every load, holding all of
    it and converting a time stamp per entry. A real archive holds at most 1 + 118 x 12 entries and
    a directory of a few hundred kilobytes.

    Any thread.
*/
namespace CabinetArchiveFile
{
    /** Room for 1417 entries at the entry size limit. */
    inline constexpr juce::int64 maximumArchiveBytes = 512 * 1024 * 1024;

    /** About three times the entries of the largest archive the library knows. */
    inline constexpr int maximumEntries = 4096;

    /** The central directory as juce::ZipFile reads it: from its start to the end of the file. */
    inline constexpr juce::int64 maximumDirectoryBytes = 4 * 1024 * 1024;

    /** An opened archive. */
    struct Opened
    {
        /** Left at position 0; nullptr when the archive was refused. */
        std::unique_ptr<SafeFile::Stream> stream;

        /** The end record found while opening, so that nobody searches for it again. A
            juce::ZipFile is given only the archive's bytes (endRecord.archiveBytes), so that
            bytes after the record are not searched again at every load. */
        ZipEndRecord::Location endRecord;

        explicit operator bool() const noexcept { return stream != nullptr; }
    };

    /** The archive opened for reading; refused when it is not a regular file within
        maximumArchiveBytes or its central directory claims more than maximumEntries entries or
        maximumDirectoryBytes bytes.
    */
    Opened open (const juce::File& archive);
}
