#pragma once

#include "library/CataloguedCabinet.h"
#include "library/SafeFile.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>

class CiphManager;

//==============================================================================
/** Finds, deciphers and decodes the archive entry that holds one microphone position.

    It only reads the catalogue, the token table and the archive, and writes nothing but the buffer
    it is given, so loads on different threads may use it at once (each call opens its own archive,
    streams and reader).
*/
struct IrEntryReader
{
    /** The catalogue tables that the processor's scan filled; read-only while the processor lives. */
    const juce::Array<juce::Array<juce::StringArray>>* positionTokens = nullptr;
    const juce::Array<juce::Array<int>>* microphoneEntryOffsets = nullptr;
    const juce::File* irFolder = nullptr;
    const juce::Array<bool>* cabinetUsesDefaultArchive = nullptr;
    const CiphManager* ciphManager = nullptr;

    /** The identity of the archive file the scan walked for each cabinet. When given, a load reads
        an archive only when the file it opens is that very file, or another one that holds what the
        catalogue says (ReplacedArchive); without it, any archive that opens within the scan's limits
        is read.
    */
    const juce::Array<SafeFile::Identity>* archiveIdentities = nullptr;

    /** What the scan found in each cabinet's archive, given with the identities: a file found in
        place of the one the scan walked is read only when it holds the same. */
    const juce::Array<CataloguedCabinet>* cataloguedCabinets = nullptr;

    enum class Result
    {
        unavailable,    // no token for the position, or the archive or entry cannot be read, or the
                        // archive is neither the file the scan walked nor one that holds the same
        undecodable,    // the entry was read but is refused or cannot be decoded
        decoded         // the buffer holds the entry's first channel
    };

    /** Where an entry lies, as the catalogue names it: everything a read needs once the catalogue
        has been consulted. */
    struct Location
    {
        juce::File archive;
        int entryIndex = -1;

        /** The archive file the scan walked, when identities were given: that file is read, and
            any other only when walking it finds what the catalogue holds for the cabinet. */
        std::optional<SafeFile::Identity> scannedArchive;

        /** What the catalogue holds for the cabinet, when identities were given. */
        CataloguedCabinet catalogued;

        /** The same entry of the same archive file. */
        bool isSameEntryAs (const Location& other) const noexcept
        {
            return archive == other.archive && entryIndex == other.entryIndex;
        }
    };

    /** Reads the entry for the cabinet, microphone and position. On success the buffer has one
        channel of maxSamples samples: the entry's first channel from sample 0, cut to maxSamples,
        then zeros. The buffer is left as it was for any other result. Any thread.
    */
    Result read (int cabinetIndex, int microphoneIndex, const juce::String& positionId,
                 juce::AudioBuffer<float>& destination, int maxSamples) const;

    /** The location of the position's entry, or nothing when no token of the cabinet and
        microphone names the position. Any thread. */
    std::optional<Location> locate (int cabinetIndex, int microphoneIndex, const juce::String& positionId) const;

    /** Reads the entry at the location as read() does. Touches nothing but its arguments (not the
        catalogue), so it may go on after the processor that located the entry has gone. Any
        thread. */
    static Result readAt (const Location& location, juce::AudioBuffer<float>& destination, int maxSamples);

    /** Decodes an entry's deciphered bytes into the buffer as read() does, after checking its
        header (IrEntryHeader). Only the decoder of the format the check accepted runs: JUCE's
        reader on a file rebuilt from the checked chunks alone for WAV and AIFF (CanonicalEntry),
        FlacEntryDecoder for FLAC, JUCE's Ogg Vorbis reader for Ogg. Undecodable when the entry is
        larger than maximumEntryBytes, the header is refused, or the decoder refuses it or finds
        no plausible length. Any thread.
    */
    static Result decode (const juce::MemoryBlock& bytes, juce::AudioBuffer<float>& destination, int maxSamples);

    /** The archive index of the position's entry, or -1 when no token of the cabinet and
        microphone names the position. */
    int findEntryIndex (int cabinetIndex, int microphoneIndex, const juce::String& positionId) const;

    /** The archive that holds the cabinet's entries. */
    juce::File archiveFor (int cabinetIndex) const;

    /** Larger entries are refused: a 9644-sample stereo entry in 32-bit float is 77 kB, so this
        leaves room for any real one and bounds what a hostile one can make a decode do. */
    static constexpr juce::int64 maximumEntryBytes = 256 * 1024;
};
