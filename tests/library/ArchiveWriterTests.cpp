/*
 * Checks that archives written by IrArchiveWriter read back as written. Own archives, at four
 * compression and bit-depth settings, must hold each position's marker audio at the entry their
 * token order gives. The default archive must put its folder entries at fixed indices. A raw entry
 * must replace only its own position's audio. readEntry, used by every test, decodes one entry by
 * index and checks its sample rate.
 */
#include "LibraryFixtures.h"

#include "library/CipherKey.h"
#include "library/XorDecryptionStream.h"

#include <gtest/gtest.h>

namespace
{
    using namespace LibraryFixtures;

    juce::AudioBuffer<float> readEntry (const juce::File& archive, int index)
    {
        // Checked only when the decode gave samples, so a failed decode is caught by the caller's
        // length check rather than as a rate mismatch.
        double sampleRate = 0.0;
        auto buffer = decodeEntry (archive, index, &sampleRate);

        if (buffer.getNumSamples() > 0)
        {
            EXPECT_EQ (sampleRate, 48000.0);
        }

        return buffer;
    }

    struct WriterCase
    {
        const char* label;
        int compressionLevel;
        int bitsPerSample;
    };

    class ArchiveWriterRoundTrip : public ::testing::TestWithParam<WriterCase> {};
}

TEST_P (ArchiveWriterRoundTrip, EveryEntryHoldsItsOwnPositionsAudio)
{
    TestFolders folders;
    const auto file = folders.root.getChildFile ("own.cab");

    IrArchiveWriter::Options options;
    options.compressionLevel = GetParam().compressionLevel;
    options.bitsPerSample = GetParam().bitsPerSample;

    ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (file, cabinet (5, { "57", "VR2" }), options));

    juce::ZipFile zip (file);
    ASSERT_EQ (zip.getNumEntries(), twoMicrophoneArchiveEntries);
    EXPECT_EQ (zip.getEntry (0)->filename, "212_CUSTOM-CB-G1265H/");
    EXPECT_EQ (zip.getEntry (119)->filename, "212_CUSTOM-CB-G1265H/VR2/");

    for (int block = 0; block < 2; ++block)
    {
        // The block's microphone index as tokenOrderFor and markerFor take it: 0 for "57", 11 for
        // "VR2".
        const auto m = block == 0 ? 0 : 11;
        const auto tokens = tokenOrderFor (5, m);

        // Only every 29th position is checked (0, 29, 58, ...), keeping the decode count small.
        for (int t = 0; t < CabinetTables::numPositions; t += 29)
        {
            // One entry for the cabinet folder, 118 per earlier block, then one for this block's
            // microphone folder; block 1 at t 29 gives 1 + 118 + 1 + 29 = 149, and 1 + 118 = 119
            // is the "VR2/" folder checked above.
            const auto index = 1 + block * 118 + 1 + t;
            const auto name = zip.getEntry (index)->filename;
            EXPECT_EQ (name.fromLastOccurrenceOf ("/", false, false), tokens[t] + "-ir.wav");

            const auto audio = readEntry (file, index);
            ASSERT_EQ (audio.getNumSamples(), markerLength) << name;
            // The entry's token is mapped back through the default order to its position id, whose
            // index the marker encodes with cabinet and microphone.
            const auto position = IrArchiveWriter::positionIndex (
                IrArchiveWriter::allPositionIds()[IrArchiveWriter::defaultTokenOrder().indexOf (tokens[t])]);
            EXPECT_FLOAT_EQ (audio.getSample (0, 1), markerFor (5, m, position)) << name;
        }
    }
}

// The label becomes the instance name, so a failure reads as e.g.
// Formats/ArchiveWriterRoundTrip/EveryEntryHoldsItsOwnPositionsAudio/deflated24.
INSTANTIATE_TEST_SUITE_P (Formats, ArchiveWriterRoundTrip,
                          ::testing::Values (WriterCase { "stored24", 0, 24 },
                                             WriterCase { "deflated24", 6, 24 },
                                             WriterCase { "storedFloat", 0, 32 },
                                             WriterCase { "deflatedFloat", 9, 32 }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST (ArchiveWriter, DefaultArchivePutsItsFoldersAtTheFixedIndices)
{
    TestFolders folders;
    const auto file = folders.root.getChildFile ("DEFAULT.cab");
    ASSERT_TRUE (IrArchiveWriter::writeDefaultArchive (file, defaultArchive(), {}));

    juce::ZipFile zip (file);
    ASSERT_EQ (zip.getNumEntries(), IrArchiveWriter::defaultArchiveNumEntries);

    // Microphone folders 118 apart (2, 120, ...), each followed by its position entries; a new
    // cabinet folder comes straight after the previous microphone's last entry.
    const std::pair<int, const char*> folderEntries[] = {
        { 0, "DEFAULT/" },
        { 1, "DEFAULT/212_SURE-DEEP-KTS60/" },        { 2, "DEFAULT/212_SURE-DEEP-KTS60/57/" },
        { 120, "DEFAULT/212_SURE-DEEP-KTS60/87/" },   { 238, "DEFAULT/412_ORNG-PPC-G12M/" },
        { 239, "DEFAULT/412_ORNG-PPC-G12M/545D/" },   { 357, "DEFAULT/412_ORNG-PPC-G12M/57/" },
        { 475, "DEFAULT/412_BLACKSTART-ARTISAN-V30/" }, { 476, "DEFAULT/412_BLACKSTART-ARTISAN-V30/57/" },
        { 594, "DEFAULT/412_BLACKSTART-ARTISAN-V30/421M/" },
    };

    for (const auto& [index, name] : folderEntries)
        EXPECT_EQ (zip.getEntry (index)->filename, juce::String (name)) << index;

    EXPECT_TRUE (zip.getEntry (711)->filename.startsWith ("DEFAULT/412_BLACKSTART-ARTISAN-V30/421M/"));
    EXPECT_EQ (readEntry (file, 595).getNumSamples(), markerLength);
}

TEST (ArchiveWriter, RawEntriesReplaceTheAudioOfTheirPositions)
{
    TestFolders folders;
    const auto file = folders.root.getChildFile ("raw.cab");

    auto cab = cabinet (3, { "57" });
    // Only one position gets raw bytes; nullopt leaves every other position with generated audio.
    cab.microphones[0].rawEntry = [] (const juce::String& positionId) -> std::optional<juce::MemoryBlock>
    {
        if (positionId == "Z00_XC00_W00")
            return juce::MemoryBlock ("not audio", 9);

        return std::nullopt;
    };
    // With the default order that raw position is expected at entry 2, just after the two folders.
    cab.microphones[0].tokens = IrArchiveWriter::defaultTokenOrder();

    ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (file, cab, {}));

    juce::ZipFile zip (file);
    std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (2));
    // The raw bytes are stored enciphered, so undoing the cipher must give back exactly the nine
    // characters, while entry 3 still decodes as marker audio.
    XorDecryptionStream deciphered (entry, getCipherKey());
    EXPECT_EQ (deciphered.readEntireStreamAsString(), "not audio");
    EXPECT_EQ (readEntry (file, 3).getNumSamples(), markerLength);
}
