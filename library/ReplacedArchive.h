#pragma once

#include "library/CabinetArchiveFile.h"
#include "library/CataloguedCabinet.h"

//==============================================================================
/** Tells whether a file found under an archive's name in place of the one the catalogue scan
    walked (a sync tool's or an updater's copy put there by rename, a restored backup, a file whose
    time was touched) still holds what the catalogue says, so that loads may read it.

    Any thread.
*/
namespace ReplacedArchive
{
    /** True when the opened archive, walked as the scan walks the cabinet's archive (walkOwnArchive,
        or walkFallbackArchive for a cabinet that "DEFAULT.cab" serves), finds what the catalogue
        holds for the cabinet: the same cabinet, the same microphones at the same entries, the same
        tokens. Anything else (another layout, a damaged archive, another cabinet's archive) is
        false.

        The identity of the file that passed last is remembered for the archive's name and the
        catalogued cabinet, so that a replaced file is walked once however many loads read it; a
        file that fails leaves what is remembered as it was. The stream is left at position 0.
    */
    bool holds (const juce::File& archive, const CabinetArchiveFile::Opened& opened, const CataloguedCabinet& catalogued);
}
