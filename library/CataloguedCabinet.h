#pragma once

#include "library/CabinetArchiveScan.h"

//==============================================================================
/** What the catalogue says one cabinet's archive holds, in a few bytes that a load can carry with
    it: the cabinet, whether its archive is "DEFAULT.cab", and a digest of every microphone's first
    entry (0 for a microphone the cabinet lacks) and position tokens, in the microphone table's
    order.

    A load that finds another file in place of the one the scan walked walks that file as the scan
    did and compares what it finds with this (ReplacedArchive). The digest is a 64-bit FNV-1a hash,
    so two layouts pass for one by accident with a chance of 2^-64. A file made to collide gains
    nothing: it has passed the scan's own walk within the scan's limits, and under the archive's
    name before the scan it would have been played as well.

    Any thread.
*/
struct CataloguedCabinet
{
    int index = -1;
    bool usesDefaultArchive = false;
    juce::uint64 digest = 0;

    /** What a walk found: each microphone's entry offset and tokens as committing it puts them in
        the catalogue's tables (0 and no tokens for a microphone the cabinet lacks). The scan keeps
        this for each cabinet; a load compares a new walk's with it. */
    static CataloguedCabinet of (const ScannedCabinet& walked);

    bool operator== (const CataloguedCabinet& other) const noexcept
    {
        return index == other.index && usesDefaultArchive == other.usesDefaultArchive && digest == other.digest;
    }

    bool operator!= (const CataloguedCabinet& other) const noexcept { return ! operator== (other); }
};
