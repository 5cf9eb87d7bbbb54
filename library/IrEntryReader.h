#pragma once

#include "library/SafeFile.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

class CiphManager;

//==============================================================================
/** Finds, deciphers and decodes the archive entry that holds one microphone position.

    It only reads the catalogue, the token table and the archive, and writes nothing but the buffer
    it is given, so loads on different threads may use it at once (each call opens its own archive,
    streams and format manager).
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
        an archive only when the file it opens is that very file; without it, any archive that opens
        within the scan's limits is read.
    */
    const juce::Array<SafeFile::Identity>* archiveIdentities = nullptr;

    enum class Result
    {
        unavailable,    // no token for the position, or the archive or entry cannot be read, or the
                        // archive is not the file the scan walked
        undecodable,    // the entry was read but no basic format decodes it
        decoded         // the buffer holds the entry's first channel
    };

    /** Reads the entry for the cabinet, microphone and position. On success the buffer has one
        channel of maxSamples samples: the entry's first channel from sample 0, cut to maxSamples,
        then zeros. The buffer is left as it was for any other result. Any thread.
    */
    Result read (int cabinetIndex, int microphoneIndex, const juce::String& positionId,
                 juce::AudioBuffer<float>& destination, int maxSamples) const;

    /** Decodes an entry's deciphered bytes into the buffer as read() does, after checking its
        header (IrEntryHeader); undecodable when the header is refused or no basic format reads
        it. Any thread.
    */
    static Result decode (const juce::MemoryBlock& bytes, juce::AudioBuffer<float>& destination, int maxSamples);

    /** The archive index of the position's entry, or -1 when no token of the cabinet and
        microphone names the position. */
    int findEntryIndex (int cabinetIndex, int microphoneIndex, const juce::String& positionId) const;

    /** The archive that holds the cabinet's entries. */
    juce::File archiveFor (int cabinetIndex) const;

    /** True when the identity is the one the scan recorded for the cabinet's archive, or when no
        identities were given. */
    bool isScannedArchive (int cabinetIndex, const SafeFile::Identity& identity) const;

    /** Entries larger than this are damaged: a 9600-sample stereo entry in 32-bit float is 77 kB. */
    static constexpr juce::int64 maximumEntryBytes = 4 * 1024 * 1024;
};
