/*
 * Builds the entry lists of the impulse-response archives and writes them as ZIP files. Each
 * position entry's bytes come from the microphone's rawEntry callback, its audio callback encoded
 * by encodeWav, or a one-sample impulse, and are then XOR-enciphered by encipher. appendCabinet
 * lays out one cabinet block, and the make*ArchiveEntries functions return that list so it can be
 * edited before writeArchive stores it. Every token and position lookup walks
 * IrLibraryData::tokenPairs, so the table's order sets the index, the default token order and the
 * starting point of the shuffle.
 */
#include "archive/IrArchiveWriter.h"

#include "library/CabinetTables.h"
#include "library/CipherKey.h"
#include "library/IrLibraryData.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace IrArchiveWriter
{
namespace
{
    // Folder entries carry no bytes; writeArchive recognises them by their trailing slash and
    // stores them at level 0.
    juce::MemoryBlock folderBytes() { return {}; }

    // Linear search of the token table. An unknown token yields the empty position id, which is
    // then passed to the microphone's rawEntry and audio callbacks.
    juce::String positionForToken (const juce::String& token)
    {
        for (const auto& pair : IrLibraryData::tokenPairs)
            if (token == pair.token)
                return pair.positionId;

        return {};
    }

    // Picks the plain bytes in priority order: rawEntry when it is set and returns a value, else
    // the audio callback's buffer as WAV, else a one-sample impulse. Enciphering comes last, so
    // raw bytes are enciphered too unless options.encipher is false.
    juce::MemoryBlock positionEntryBytes (const Microphone& mic, const juce::String& positionId, const Options& options)
    {
        juce::MemoryBlock plain;

        // An unset rawEntry counts as returning nothing, so the audio branch is tried next.
        if (auto raw = mic.rawEntry ? mic.rawEntry (positionId) : std::optional<juce::MemoryBlock>())
        {
            plain = std::move (*raw);
        }
        else if (mic.audio)
        {
            plain = encodeWav (mic.audio (positionId), options);
        }
        else
        {
            // One channel holding one sample at 0.5, which encodes to a WAV with a single frame.
            juce::AudioBuffer<float> impulse (1, 1);
            impulse.setSample (0, 0, 0.5f);
            plain = encodeWav (impulse, options);
        }

        return options.encipher ? encipher (plain, options.key) : plain;
    }

    // Appends one cabinet block: the cabinet folder, then for each microphone its folder and one
    // entry per token. With the default tokens, each microphone adds 118 entries. Two microphones
    // therefore give 1 + 236 = 237 entries, which is why the default archive's cabinet folders sit
    // 237 apart, at 1, 238 and 475.
    void appendCabinet (std::vector<Entry>& entries, const juce::String& prefix, const Cabinet& cabinet,
                        const Options& options)
    {
        // Debug-only check; release builds accept an ending of any length.
        jassert (options.entryEnding.length() == 7);

        // The prefix is empty for an own archive and the 8-character folder for the default
        // archive, so every name nests under it.
        const auto cabinetFolder = prefix + cabinet.folderName + "/";
        entries.push_back ({ cabinetFolder, folderBytes() });

        for (const auto& mic : cabinet.microphones)
        {
            const auto micFolder = cabinetFolder + mic.name + "/";
            entries.push_back ({ micFolder, folderBytes() });

            // An empty list falls back to table order. A supplied list is used as given,
            // duplicates and unknown tokens included, so the number of entries follows its size.
            const auto tokens = mic.tokens.isEmpty() ? defaultTokenOrder() : mic.tokens;

            for (const auto& token : tokens)
                entries.push_back ({ micFolder + token + options.entryEnding,
                                     positionEntryBytes (mic, positionForToken (token), options) });
        }
    }
}

//==============================================================================
juce::StringArray allPositionIds()
{
    // Table order, so index i here matches positionIndex and defaultTokenOrder()[i].
    juce::StringArray ids;

    for (const auto& pair : IrLibraryData::tokenPairs)
        ids.add (pair.positionId);

    return ids;
}

int positionIndex (const juce::String& positionId)
{
    // Returns the first matching index, or -1 when no row matches.
    for (int i = 0; i < IrLibraryData::numTokenPairs; ++i)
        if (positionId == IrLibraryData::tokenPairs[i].positionId)
            return i;

    return -1;
}

juce::String tokenForPosition (const juce::String& positionId)
{
    // Going through positionIndex means an unknown id gives the empty token instead of indexing
    // outside the table.
    const auto index = positionIndex (positionId);
    return index >= 0 ? juce::String (IrLibraryData::tokenPairs[index].token) : juce::String();
}

juce::StringArray defaultTokenOrder()
{
    juce::StringArray tokens;

    for (const auto& pair : IrLibraryData::tokenPairs)
        tokens.add (pair.token);

    return tokens;
}

juce::StringArray shuffledTokenOrder (juce::int64 seed)
{
    // Starting from table order means the same seed always gives the same permutation. Each step i
    // swaps with an index in 0..i inclusive, and i = 0 needs no swap.
    auto tokens = defaultTokenOrder();
    juce::Random random (seed);

    // Fisher-Yates with JUCE's seeded generator, so the order is the same on every platform.
    for (int i = tokens.size() - 1; i > 0; --i)
        tokens.getReference (i).swapWith (tokens.getReference (random.nextInt (i + 1)));

    return tokens;
}

// Fills the cabinets in the order of defaultArchiveCabinets: microphones[0] goes to cabinet 11,
// [1] to 23 and [2] to 18. prefixFolder keeps its default value.
DefaultArchive makeDefaultArchive (const std::array<std::array<Microphone, 2>, 3>& microphones)
{
    DefaultArchive archive;
    // Pointers let the loop reach the three named members by index, in archive order.
    Cabinet* cabinets[] = { &archive.cabinet11, &archive.cabinet23, &archive.cabinet18 };

    for (size_t i = 0; i < 3; ++i)
    {
        cabinets[i]->folderName = getCabinetFileName (defaultArchiveCabinets[i]);
        cabinets[i]->microphones.assign (microphones[i].begin(), microphones[i].end());
    }

    return archive;
}

//==============================================================================
std::vector<Entry> makeOwnArchiveEntries (const Cabinet& cabinet, const Options& options)
{
    std::vector<Entry> entries;
    // With an empty prefix, the cabinet folder is the archive root and entry 0.
    appendCabinet (entries, {}, cabinet, options);
    return entries;
}

std::vector<Entry> makeDefaultArchiveEntries (const DefaultArchive& archive, const Options& options)
{
    // Debug check of the slash-terminated 8-character prefix that the fixed folder indices assume.
    jassert (archive.prefixFolder.length() == 8 && archive.prefixFolder.endsWithChar ('/'));

    std::vector<Entry> entries;
    // The prefix folder is entry 0, followed by cabinets 11, 23 and 18 in that order.
    entries.push_back ({ archive.prefixFolder, folderBytes() });

    for (auto* cabinet : { &archive.cabinet11, &archive.cabinet23, &archive.cabinet18 })
        appendCabinet (entries, archive.prefixFolder, *cabinet, options);

    return entries;
}

bool writeArchive (const juce::File& file, const std::vector<Entry>& entries, int compressionLevel)
{
    // The builder takes ownership of each stream. A MemoryInputStream built with false refers to
    // entry.data without copying it, so entries must stay alive until writeToStream returns.
    juce::ZipFile::Builder builder;
    const juce::Time fixedTime (2024, 0, 1, 0, 0);   // a fixed time keeps the output reproducible

    for (const auto& entry : entries)
        builder.addEntry (new juce::MemoryInputStream (entry.data, false),
                          entry.name.endsWithChar ('/') ? 0 : juce::jlimit (0, 9, compressionLevel),
                          entry.name, fixedTime);

    // An existing file is removed first; if it cannot be deleted, the function returns false
    // before writing anything.
    if (file.exists() && ! file.deleteFile())
        return false;

    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    const auto written = builder.writeToStream (out, nullptr);
    out.flush();
    // Success needs both the builder's result and a clean stream status after the flush.
    return written && out.getStatus().wasOk();
}

bool writeOwnArchive (const juce::File& file, const Cabinet& cabinet, const Options& options)
{
    return writeArchive (file, makeOwnArchiveEntries (cabinet, options), options.compressionLevel);
}

bool writeDefaultArchive (const juce::File& file, const DefaultArchive& archive, const Options& options)
{
    return writeArchive (file, makeDefaultArchiveEntries (archive, options), options.compressionLevel);
}

//==============================================================================
juce::MemoryBlock encodeWav (const juce::AudioBuffer<float>& audio, const Options& options)
{
    juce::MemoryBlock block;
    juce::WavAudioFormat wav;

    // The stream stays owned here until createWriterFor has returned a writer.
    auto stream = std::make_unique<juce::MemoryOutputStream> (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), options.sampleRate,
                                                                          (unsigned int) juce::jmax (1, audio.getNumChannels()),
                                                                          options.bitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        jassertfalse;   // an unsupported bit depth
        return {};
    }

    stream.release();   // the writer owns it now

    // With no channels, no frames are written, leaving a WAV that holds only its header.
    if (audio.getNumChannels() > 0)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

    writer.reset();     // finishes the header and flushes into the block
    return block;
}

// XOR with the key repeated over the data: byte i uses k[i % k.size()], so with a 3-byte key, byte
// 4 uses k[1]. Calling it again on the result restores the plain bytes.
juce::MemoryBlock encipher (const juce::MemoryBlock& plain, const std::vector<char>& key)
{
    const auto& k = key.empty() ? getCipherKey() : key;
    // Works on a copy, leaving plain unchanged.
    juce::MemoryBlock result (plain);
    auto* bytes = static_cast<char*> (result.getData());

    for (size_t i = 0; i < result.getSize(); ++i)
        bytes[i] = (char) (bytes[i] ^ k[i % k.size()]);

    return result;
}
}
