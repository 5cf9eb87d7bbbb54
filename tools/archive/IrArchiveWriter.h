#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

//==============================================================================
/** Writes impulse-response archives in the layout the processor's catalogue scan and the engine read:
    ZIP files whose position entries are enciphered WAV files.

    Own archive of a cabinet (the file is normally irFolder/<getCabinetFileName (c)>.cab):
        entry 0                 "<cabinet>/"
        per microphone          "<cabinet>/<microphone>/"
                                then 117 entries "<cabinet>/<microphone>/<token><ending>"
    so M microphones make 1 + 118 * M entries, and microphone i's folder entry is at 1 + 118 * i.

    Fallback archive "DEFAULT.cab": entry 0 is an 8-character prefix folder ("DEFAULT/" by default),
    then the cabinets 11, 23 and 18 in that order, each "<prefix><cabinet>/" followed by two
    microphone blocks named "<prefix><cabinet>/<microphone>/...". That puts the cabinet folders at
    1, 238 and 475 and the microphone folders at 2, 120, 239, 357, 476 and 594; 712 entries in all.

    Usage, the common case:
    @code
        IrArchiveWriter::Microphone mic;
        mic.name = "57";
        mic.audio = [] (const juce::String& positionId) { return myImpulseFor (positionId); };
        mic.tokens = IrArchiveWriter::shuffledTokenOrder (42);      // optional: default is table order

        IrArchiveWriter::Cabinet cab;
        cab.folderName = getCabinetFileName (18);
        cab.microphones.push_back (mic);

        IrArchiveWriter::writeOwnArchive (irFolder.getChildFile (cab.folderName + ".cab"), cab, {});
    @endcode

    Damaged archives for failure tests: build the entry list with makeOwnArchiveEntries or
    makeDefaultArchiveEntries, change it (drop, rename or replace entries) and hand it to
    writeArchive; or give a microphone a rawEntry function to store chosen bytes in place of audio.

    Every function is a pure computation or writes only the file it is given; call from any thread
    (each call uses its own objects). Nothing here reads or changes the processor.
*/
namespace IrArchiveWriter
{
    /** The 117 position ids in table order: distance Z00, Z01, Z02; within it lateral XC00,
        XL01..XL06, XR01..XR06; within that angle W00, W01, W02. */
    juce::StringArray allPositionIds();

    /** The index of a position id in allPositionIds(), or -1 for an unknown text. */
    int positionIndex (const juce::String& positionId);

    /** The library's token for a position id, or the empty text for an unknown one. */
    juce::String tokenForPosition (const juce::String& positionId);

    /** The 117 tokens in table order (the token of allPositionIds()[i] at index i). */
    juce::StringArray defaultTokenOrder();

    /** The 117 tokens in an order shuffled deterministically by the seed. */
    juce::StringArray shuffledTokenOrder (juce::int64 seed);

    //==============================================================================
    /** How the entries are encoded and stored. */
    struct Options
    {
        /** 0 stores the entries, 1..9 deflates them at that level. */
        int compressionLevel = 0;

        /** WAV sample format: 16, 24 or 32 (32 is IEEE float). */
        int bitsPerSample = 24;

        double sampleRate = 48000.0;

        /** The 7 characters that follow each token in a position entry's name. */
        juce::String entryEnding = "-ir.wav";

        /** The cipher key; empty means the processor's own key (getCipherKey). */
        std::vector<char> key;

        /** False stores the entry bytes in the clear (only useful for failure tests). */
        bool encipher = true;
    };

    /** One microphone block. */
    struct Microphone
    {
        /** The folder name; written as given, so a test can use a name outside the table. */
        juce::String name;

        /** The impulse response for a position id, at Options::sampleRate. All channels are written.
            When empty, every position gets a one-sample impulse of 0.5. */
        std::function<juce::AudioBuffer<float> (const juce::String& positionId)> audio;

        /** Optional: when it returns bytes for a position, those bytes (enciphered when
            Options::encipher is true) replace that position's WAV file. */
        std::function<std::optional<juce::MemoryBlock> (const juce::String& positionId)> rawEntry;

        /** The archive order of the position entries: tokens, normally 117 and each once.
            Empty means defaultTokenOrder(). A token outside the table gets the position id "",
            so audio and rawEntry are then asked for "". */
        juce::StringArray tokens;
    };

    /** A cabinet: its folder name and its microphone blocks in archive order. */
    struct Cabinet
    {
        /** Normally getCabinetFileName (index); written as given. */
        juce::String folderName;
        std::vector<Microphone> microphones;
    };

    /** The three cabinets of "DEFAULT.cab", in archive order: 11, 23, 18. Each should hold exactly
        two microphones for the fixed indices to hold. */
    struct DefaultArchive
    {
        /** Skipped by the scan; must be 8 characters including the trailing "/" for the fixed
            layout. */
        juce::String prefixFolder = "DEFAULT/";
        Cabinet cabinet11, cabinet23, cabinet18;
    };

    /** The cabinet numbers of DefaultArchive in archive order, and their fixed folder indices. */
    inline constexpr int defaultArchiveCabinets[3] = { 11, 23, 18 };
    inline constexpr int defaultArchiveFolderIndices[3] = { 1, 238, 475 };
    inline constexpr int defaultArchiveNumEntries = 712;

    /** A DefaultArchive with the table's folder names and, per cabinet, the two given microphones
        (whose names and audio it copies). */
    DefaultArchive makeDefaultArchive (const std::array<std::array<Microphone, 2>, 3>& microphonesFor11_23_18);

    //==============================================================================
    /** One archive entry as stored: its full name and its bytes (already enciphered). A folder
        entry has a name ending in "/" and no bytes. */
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
    };

    /** The entries of a cabinet's own archive, in archive order. */
    std::vector<Entry> makeOwnArchiveEntries (const Cabinet&, const Options&);

    /** The entries of "DEFAULT.cab", in archive order. */
    std::vector<Entry> makeDefaultArchiveEntries (const DefaultArchive&, const Options&);

    /** Writes the entries as a ZIP file at the given compression level, replacing any file there.
        Returns false when the file could not be written. */
    bool writeArchive (const juce::File& file, const std::vector<Entry>& entries, int compressionLevel);

    /** makeOwnArchiveEntries + writeArchive. */
    bool writeOwnArchive (const juce::File& file, const Cabinet&, const Options&);

    /** makeDefaultArchiveEntries + writeArchive. */
    bool writeDefaultArchive (const juce::File& file, const DefaultArchive&, const Options&);

    //==============================================================================
    /** A WAV file of the buffer (all channels) in the options' sample rate and format. */
    juce::MemoryBlock encodeWav (const juce::AudioBuffer<float>& audio, const Options&);

    /** Byte j becomes byte j XOR key[j modulo the key length]; its own inverse. An empty key means
        the processor's own key. */
    juce::MemoryBlock encipher (const juce::MemoryBlock& plain, const std::vector<char>& key = {});
}
