#pragma once

#include "library/CabinetArchiveFile.h"
#include "library/CabinetTables.h"
#include "library/SafeFile.h"

#include <array>
#include <optional>

/** What walking one cabinet's entries in an archive found, held apart from the processor's
    catalogue until the walk has succeeded.

    A walk is clean when the archive opens as CabinetArchiveFile opens it (a regular file within
    the archive limits, read through the descriptor it was checked on), every entry the walk steps
    on exists, the cabinet folder it reads names a cabinet of the table, and every position entry
    lies inside the folder of the microphone it belongs to with room for its 7-character ending.
    Only a clean walk yields a ScannedCabinet; anything else leaves the cabinet unavailable. Names
    read from an archive are only compared with the tables, never used to build a path.

    Only the archives' central directories are read. The identity of the file that was read is
    kept, so that a load can tell whether it opens the same file; a load that opens another one
    walks it again (ReplacedArchive). The catalogue scan calls these on the constructing thread,
    loads on any thread.
*/
struct ScannedCabinet
{
    struct Microphone
    {
        bool available = false;
        int entryOffset = 0;
        std::array<juce::String, CabinetTables::numPositions> tokens;
    };

    int index = -1;
    juce::String archiveName;
    bool usesDefaultArchive = false;
    SafeFile::Identity archiveIdentity;
    std::array<Microphone, CabinetTables::numMicrophones> microphones;
};

/** Walks a cabinet's own archive. The cabinet is the one its folder entry names, which need not be
    the one the file is named after. */
std::optional<ScannedCabinet> walkOwnArchive (const juce::File& archive);

/** Walks an archive that is already open, as walkOwnArchive does one it opens itself: a load walks
    the very file it goes on to read. The stream is left wherever the walk left it. */
std::optional<ScannedCabinet> walkOwnArchive (const CabinetArchiveFile::Opened& archive);

/** Walks the fallback archive "DEFAULT.cab" for cabinet 11, 18 or 23 (any other cabinet gives
    nothing). The folder at the cabinet's fixed index must name that same cabinet, and both of its
    microphones must be in the table. */
std::optional<ScannedCabinet> walkFallbackArchive (const juce::File& archive, int cabinetIndex);

/** Walks a fallback archive that is already open, as walkFallbackArchive does one it opens itself.
    The stream is left wherever the walk left it. */
std::optional<ScannedCabinet> walkFallbackArchive (const CabinetArchiveFile::Opened& archive, int cabinetIndex);
