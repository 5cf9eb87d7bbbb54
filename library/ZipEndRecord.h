#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Where a ZIP file's central directory is, found exactly as juce::ZipFile finds it: its
    end-of-central-directory record is searched backwards over the last megabyte in steps of the
    record's 22-byte size, and the directory's offset is moved back by 4 bytes when it points just
    past a directory signature.

    juce::ZipFile runs that search through a buffered stream that reads 8 kB again for every step
    back, so a file whose record is not right at its end costs it hundreds of megabytes of copying
    at every opening. Here each byte of the last megabyte is read at most once and searched in
    memory, from the end back: the last 8 kB first, which hold the record of nearly every archive,
    and the rest only when the search gets past them.

    Any thread; reads only the stream it is given.
*/
namespace ZipEndRecord
{
    struct Location
    {
        /** The number of entries the record claims, and where the central directory starts (0
            when no record was found: juce::ZipFile then takes the whole file as the directory). */
        int numEntries = 0;
        juce::int64 directoryOffset = 0;

        /** How much of the file is the archive: up to just past the record, or the whole file when
            there is none. juce::ZipFile given only these bytes finds the same record in its first
            step back and reads the same entries. */
        juce::int64 archiveBytes = 0;
    };

    Location find (juce::InputStream& in);
}
