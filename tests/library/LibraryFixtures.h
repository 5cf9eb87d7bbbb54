#pragma once

#include "archive/IrArchiveWriter.h"
#include "common/TestFolders.h"
#include "library/CabinetTables.h"
#include "library/CiphManager.h"
#include "library/CipherKey.h"
#include "library/IrEntryReader.h"
#include "library/XorDecryptionStream.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <functional>

/** Small archives for the library tests: every position entry is a short WAV whose second sample
    is a marker naming its cabinet, microphone and position, and every microphone block has its own
    shuffled token order, so a lookup that ignores the tokens finds the wrong entry.
*/
namespace LibraryFixtures
{
    inline constexpr int markerLength = 8;

    /** A marker value unique to cabinet, microphone and position, exact in 24-bit samples. */
    inline float markerFor (int cabinet, int microphone, int position)
    {
        const auto code = (cabinet * CabinetTables::numMicrophones + microphone) * CabinetTables::numPositions + position + 1;
        return (float) code / (float) (1 << 23) * 16.0f;
    }

    /** The token order a fixture microphone block uses. */
    inline juce::StringArray tokenOrderFor (int cabinet, int microphone)
    {
        return IrArchiveWriter::shuffledTokenOrder (1000 + cabinet * 100 + microphone);
    }

    inline IrArchiveWriter::Microphone microphone (int cabinet, const juce::String& name)
    {
        const auto m = getMicrophoneIndex (name);

        IrArchiveWriter::Microphone mic;
        mic.name = name;
        mic.tokens = tokenOrderFor (cabinet, m);
        mic.audio = [cabinet, m] (const juce::String& positionId)
        {
            juce::AudioBuffer<float> buffer (1, markerLength);
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            buffer.setSample (0, 1, markerFor (cabinet, m, IrArchiveWriter::positionIndex (positionId)));
            return buffer;
        };
        return mic;
    }

    inline IrArchiveWriter::Cabinet cabinet (int index, const juce::StringArray& microphoneNames)
    {
        IrArchiveWriter::Cabinet cab;
        cab.folderName = getCabinetFileName (index);

        for (const auto& name : microphoneNames)
            cab.microphones.push_back (microphone (index, name));

        return cab;
    }

    /** "DEFAULT.cab" as the fixtures install it: 11 with "57" and "87", 23 with "545D" and "57",
        18 with "57" and "421M". */
    inline IrArchiveWriter::DefaultArchive defaultArchive()
    {
        return IrArchiveWriter::makeDefaultArchive ({ { { microphone (11, "57"), microphone (11, "87") },
                                                        { microphone (23, "545D"), microphone (23, "57") },
                                                        { microphone (18, "57"), microphone (18, "421M") } } });
    }

    inline juce::File ownArchiveFile (const juce::File& folder, int cabinet)
    {
        return folder.getChildFile (getCabinetFileName (cabinet) + ".cab");
    }

    /** Writes the cabinet's own archive of these microphones into the folder. */
    inline void writeOwn (const juce::File& irFolder, int cabinetIndex, const juce::StringArray& microphones)
    {
        ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (ownArchiveFile (irFolder, cabinetIndex),
                                                       cabinet (cabinetIndex, microphones), {}));
    }

    /** Adds entries behind the real ones until the archive holds `total`, each a folder entry
        with a name of nameLength characters, none of which the walk looks at. */
    inline std::function<void (std::vector<IrArchiveWriter::Entry>&)> padTo (int total, int nameLength)
    {
        return [total, nameLength] (std::vector<IrArchiveWriter::Entry>& entries)
        {
            const auto prefix = entries.front().name;

            for (auto i = (int) entries.size(); i < total; ++i)
            {
                const auto number = "/" + juce::String (i) + "/";
                entries.push_back ({ prefix + juce::String::repeatedString ("x", nameLength - prefix.length() - number.length()) + number, {} });
            }
        };
    }

    /** The entries of an own archive: the cabinet's folder, then per microphone its folder and one
        entry per position. */
    inline constexpr int ownArchiveEntries (int microphones)
    {
        return 1 + microphones * (1 + CabinetTables::numPositions);
    }

    inline constexpr int twoMicrophoneArchiveEntries = ownArchiveEntries (2);

    /** The bytes with that many zeros after them, as an archive with something appended. */
    inline juce::MemoryBlock followedByZeros (juce::MemoryBlock bytes, size_t zeros)
    {
        const juce::MemoryBlock trailer (zeros, true);
        bytes.append (trailer.getData(), trailer.getSize());
        return bytes;
    }

    /** The bytes of an archive of these entries, as the archive writer leaves them on disk. */
    inline juce::MemoryBlock archiveBytes (const std::vector<IrArchiveWriter::Entry>& entries, int compression)
    {
        TestFolders folders;
        const auto file = folders.root.getChildFile ("a.cab");
        EXPECT_TRUE (IrArchiveWriter::writeArchive (file, entries, compression));
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The own archive of cabinet 5 with "57" and "VR2", stored, as bytes in memory. */
    inline juce::MemoryBlock twoMicrophoneArchiveBytes()
    {
        return archiveBytes (IrArchiveWriter::makeOwnArchiveEntries (cabinet (5, { "57", "VR2" }), {}), 0);
    }

    /** The engine's entry reader over a processor, which scans the library as it is made. With the
        scan's archive identities a load reads only the archive file the scan walked. */
    struct ProcessorEntryReader
    {
        enum Identities { withoutIdentities, withIdentities };

        explicit ProcessorEntryReader (Identities identities = withoutIdentities)
            : reader { &processor.positionTokens, &processor.microphoneEntryOffsets, &processor.irFolder,
                       &processor.cabinetUsesDefaultArchive, &tokens,
                       identities == withIdentities ? &processor.cabinetArchiveIdentities : nullptr,
                       identities == withIdentities ? &processor.cataloguedCabinets : nullptr }
        {
        }

        PluginAudioProcessor processor;
        CiphManager tokens;
        const IrEntryReader reader;
    };

    /** Reads entry `index` back the way the engine does: deciphered, then decoded as WAV. Empty
        when the entry cannot be opened or decoded; sampleRate, when given, receives the entry's rate.
    */
    inline juce::AudioBuffer<float> decodeEntry (const juce::File& archive, int index, double* sampleRate = nullptr)
    {
        juce::ZipFile zip (archive);
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (index));

        if (entry == nullptr)
            return {};

        XorDecryptionStream deciphered (entry, getCipherKey());
        juce::MemoryBlock plain;
        deciphered.readIntoMemoryBlock (plain);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (plain, true), true));

        if (reader == nullptr)
            return {};

        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    /** A buffer no decoder makes: a refused entry leaves it as it was. */
    inline juce::AudioBuffer<float> sentinel()
    {
        juce::AudioBuffer<float> buffer (1, 3);
        buffer.clear();
        buffer.setSample (0, 0, 7.0f);
        return buffer;
    }

    inline bool isSentinel (const juce::AudioBuffer<float>& buffer)
    {
        return buffer.getNumChannels() == 1 && buffer.getNumSamples() == 3 && buffer.getSample (0, 0) == 7.0f;
    }
}
