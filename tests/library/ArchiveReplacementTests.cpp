#include "LibraryFixtures.h"

#include "common/SpecialFiles.h"
#include "dsp/DSPmain.h"
#include "library/CabinetArchiveFile.h"
#include "library/IrEntryReader.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using namespace LibraryFixtures;
    using Result = IrEntryReader::Result;

    /** Puts the bytes under the archive's name as sync tools do: written beside it, given a time an
        hour later than the old file's, and moved there, so that the file under the name is a new
        one with another number and time. */
    void putInPlace (const juce::File& archive, const juce::MemoryBlock& bytes)
    {
        const auto fresh = archive.getSiblingFile ("fresh.tmp");
        ASSERT_TRUE (fresh.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (fresh.setLastModificationTime (archive.getLastModificationTime() + juce::RelativeTime::hours (1.0)));
        ASSERT_TRUE (fresh.moveFileTo (archive));
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        return bytes;
    }

    /** Writes the cabinet's own archive (its entry list changed first, when a change is given) and
        puts it in place. */
    void replaceWith (const juce::File& archive, const IrArchiveWriter::Cabinet& cabinet,
                      const std::function<void (std::vector<IrArchiveWriter::Entry>&)>& change = {})
    {
        auto entries = IrArchiveWriter::makeOwnArchiveEntries (cabinet, {});

        if (change)
            change (entries);

        putInPlace (archive, archiveBytes (entries, 0));
    }

    /** The bytes with one character of the last entry's name in the central directory changed to
        one no token holds; the entries themselves are intact. */
    juce::MemoryBlock withDamagedName (juce::MemoryBlock bytes)
    {
        const std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
        const auto ending = text.rfind ("-ir.wav");
        EXPECT_NE (ending, std::string_view::npos);

        if (ending != std::string_view::npos && ending > 0)
            bytes[ending - 1] = '#';

        return bytes;
    }

    /** Cabinet 18 as the scan finds it: "57" and "87". */
    IrArchiveWriter::Cabinet scannedCabinet18()
    {
        return cabinet (18, { "57", "87" });
    }

    struct Replacement
    {
        const char* name;
        std::function<void (const juce::File& archive)> apply;
        bool keepsTheFile;                          // the scan's identity still names the file
        Result withIdentities, withoutIdentities;
    };

    const Replacement replacements[] = {
        { "left alone", [] (const juce::File&) {}, true, Result::decoded, Result::decoded },

        { "moved away and back",
          [] (const juce::File& a)
          {
              const auto away = a.getSiblingFile ("away.tmp");
              ASSERT_TRUE (a.moveFileTo (away));
              ASSERT_TRUE (away.moveFileTo (a));
          },
          true, Result::decoded, Result::decoded },

        // Holding what the catalogue says at the same entries, the new file plays.
        { "replaced by a byte-identical copy put in place by rename",
          [] (const juce::File& a) { putInPlace (a, bytesOf (a)); },
          false, Result::decoded, Result::decoded },

        { "replaced by a copy written again with the same layout",
          [] (const juce::File& a) { replaceWith (a, scannedCabinet18()); },
          false, Result::decoded, Result::decoded },

        { "modification time changed",
          [] (const juce::File& a) { ASSERT_TRUE (a.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0))); },
          false, Result::decoded, Result::decoded },

        { "grown in place behind its end record",
          [] (const juce::File& a) { ASSERT_TRUE (a.appendText ("trailing bytes")); },
          false, Result::decoded, Result::decoded },

        // Another layout, or another cabinet's archive: unavailable until the next scan.
        { "replaced by an archive with the microphones in another order",
          [] (const juce::File& a) { replaceWith (a, cabinet (18, { "87", "57" })); },
          false, Result::unavailable, Result::decoded },

        { "replaced by an archive without one of the microphones",
          [] (const juce::File& a) { replaceWith (a, cabinet (18, { "57" })); },
          false, Result::unavailable, Result::decoded },

        { "replaced by an archive with one more microphone",
          [] (const juce::File& a) { replaceWith (a, cabinet (18, { "57", "87", "421M" })); },
          false, Result::unavailable, Result::decoded },

        { "replaced by an archive with the positions in another order",
          [] (const juce::File& a)
          {
              auto moved = scannedCabinet18();
              moved.microphones[0].tokens = tokenOrderFor (19, getMicrophoneIndex ("57"));
              replaceWith (a, moved);
          },
          false, Result::unavailable, Result::decoded },

        { "replaced by another cabinet's archive",
          [] (const juce::File& a) { putInPlace (a, bytesOf (ownArchiveFile (a.getParentDirectory(), 23))); },
          false, Result::unavailable, Result::decoded },

        { "replaced by a copy with a damaged entry name",
          [] (const juce::File& a) { putInPlace (a, withDamagedName (bytesOf (a))); },
          false, Result::unavailable, Result::decoded },

        { "replaced by a copy cut in half",
          [] (const juce::File& a)
          {
              const auto bytes = bytesOf (a);
              putInPlace (a, juce::MemoryBlock (bytes.getData(), bytes.getSize() / 2));
          },
          false, Result::unavailable, Result::unavailable },

        { "replaced by an archive whose central directory is larger than the limit",
          [] (const juce::File& a)
          {
              replaceWith (a, scannedCabinet18(),
                           padTo (ownArchiveEntries (2) + (int) (CabinetArchiveFile::maximumDirectoryBytes / 50000), 60000));
          },
          false, Result::unavailable, Result::unavailable },

        { "replaced by an archive with more entries than the limit",
          [] (const juce::File& a) { replaceWith (a, scannedCabinet18(), padTo (ownArchiveEntries (2) + CabinetArchiveFile::maximumEntries, 48)); },
          false, Result::unavailable, Result::unavailable },

        { "replaced by a named pipe",
          [] (const juce::File& a) { ASSERT_TRUE (a.deleteFile()); ASSERT_TRUE (SpecialFiles::makeNamedPipe (a)); },
          false, Result::unavailable, Result::unavailable },

        { "replaced by a folder",
          [] (const juce::File& a) { ASSERT_TRUE (a.deleteFile()); ASSERT_TRUE (a.createDirectory()); },
          false, Result::unavailable, Result::unavailable },

        { "removed",
          [] (const juce::File& a) { ASSERT_TRUE (a.deleteFile()); },
          false, Result::unavailable, Result::unavailable },
    };

    /** Reads cabinet 18's "57" entry at a position, and checks that a decoded entry is the one the
        catalogue names and that anything else leaves the buffer alone. */
    Result readCabinet18 (const IrEntryReader& reader, const juce::File& irFolder, bool checkMarker = true)
    {
        const auto position = IrArchiveWriter::allPositionIds()[5];
        const auto mic = getMicrophoneIndex ("57");
        auto buffer = sentinel();
        auto result = Result::undecodable;

        EXPECT_TRUE (SpecialFiles::finishesWithin (SpecialFiles::generousBound,
                                                   [&] { result = reader.read (18, mic, position, buffer, 9600); },
                                                   [&] { SpecialFiles::releasePipesIn (irFolder); }));
        EXPECT_EQ (isSentinel (buffer), result != Result::decoded);

        if (checkMarker && result == Result::decoded)
        {
            EXPECT_EQ (buffer.getSample (0, 1), markerFor (18, mic, IrArchiveWriter::positionIndex (position)));
        }

        return result;
    }
}

// A load reads the archive file the scan walked, and any file put under its name since that holds
// what the catalogue says at the same entries (a sync tool's byte-identical copy, a restored
// backup, a touched time); anything else is unavailable, and a load never waits on it. Without the
// scan's identities a load still reads only a regular file within the scan's limits. The other
// cabinet's archive loads as before.
TEST (ArchiveReplacement, AFileInPlaceOfTheScannedOneIsReadWhenItHoldsTheSame)
{
    const auto position = IrArchiveWriter::allPositionIds()[5];
    const auto mic = getMicrophoneIndex ("57");

    for (const auto& replacement : replacements)
    {
        SCOPED_TRACE (replacement.name);
        TestFolders folders;
        const auto ir = folders.irFolder();
        ASSERT_TRUE (ir.createDirectory());
        ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (ownArchiveFile (ir, 18), scannedCabinet18(), {}));
        ASSERT_NO_FATAL_FAILURE (writeOwn (ir, 23, { "57" }));

        const ProcessorEntryReader engine { ProcessorEntryReader::withIdentities };
        const auto scanned = engine.processor.cabinetArchiveIdentities[18];
        ASSERT_TRUE (scanned.isKnown());

        replacement.apply (ownArchiveFile (ir, 18));

        if (::testing::Test::HasFatalFailure())
            return;

        if (const auto opened = CabinetArchiveFile::open (ownArchiveFile (ir, 18)))
        {
            EXPECT_EQ (opened.stream->getIdentity() == scanned, replacement.keepsTheFile);
        }

        const auto& checked = engine.reader;
        IrEntryReader unchecked = checked;
        unchecked.archiveIdentities = nullptr;

        // Twice with identities: a file that passed is remembered, and is read the same again.
        EXPECT_EQ (readCabinet18 (checked, ir), replacement.withIdentities) << "with identities";
        EXPECT_EQ (readCabinet18 (checked, ir), replacement.withIdentities) << "with identities, again";
        EXPECT_EQ (readCabinet18 (unchecked, ir, false), replacement.withoutIdentities) << "without identities";

        for (const IrEntryReader* reader : { &checked, static_cast<const IrEntryReader*> (&unchecked) })
        {
            auto other = sentinel();
            EXPECT_EQ (reader->read (23, mic, position, other, 9600), Result::decoded);
            EXPECT_EQ (other.getSample (0, 1), markerFor (23, mic, IrArchiveWriter::positionIndex (position)));
        }
    }
}

// Each file put under the archive's name is judged on its own: one that passed does not let a later
// one of another layout through, and one that failed does not keep a later good copy out.
TEST (ArchiveReplacement, FilesPutInPlaceOneAfterAnotherAreEachWalked)
{
    TestFolders folders;
    const auto ir = folders.irFolder();
    ASSERT_TRUE (ir.createDirectory());
    const auto archive = ownArchiveFile (ir, 18);
    ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (archive, scannedCabinet18(), {}));
    const auto original = bytesOf (archive);

    const ProcessorEntryReader engine { ProcessorEntryReader::withIdentities };

    struct Step { const char* name; std::function<void()> apply; Result expected; };

    const Step steps[] = {
        { "a byte-identical copy", [&] { putInPlace (archive, original); }, Result::decoded },
        { "another layout", [&] { replaceWith (archive, cabinet (18, { "87", "57" })); }, Result::unavailable },
        { "the original restored from a backup", [&] { putInPlace (archive, original); }, Result::decoded },
        { "a damaged copy", [&] { putInPlace (archive, withDamagedName (original)); }, Result::unavailable },
        { "the original once more", [&] { putInPlace (archive, original); }, Result::decoded },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.apply();
        ASSERT_FALSE (::testing::Test::HasFatalFailure());
        EXPECT_EQ (readCabinet18 (engine.reader, ir), step.expected);
    }
}

// The fallback archive is walked for each cabinet it serves: a byte-identical copy serves all three,
// and one whose block of cabinet 18 changed serves the other two only.
TEST (ArchiveReplacement, AFallbackArchiveInPlaceOfTheScannedOneIsWalkedPerCabinet)
{
    const auto position = IrArchiveWriter::allPositionIds()[7];

    struct Case { const char* name; std::function<IrArchiveWriter::DefaultArchive()> replacement; bool cabinet18Plays; };

    const Case cases[] = {
        { "a byte-identical copy", [] { return defaultArchive(); }, true },
        { "cabinet 18's microphones in another order",
          []
          {
              return IrArchiveWriter::makeDefaultArchive ({ { { microphone (11, "57"), microphone (11, "87") },
                                                              { microphone (23, "545D"), microphone (23, "57") },
                                                              { microphone (18, "421M"), microphone (18, "57") } } });
          },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestFolders folders;
        const auto ir = folders.irFolder();
        ASSERT_TRUE (ir.createDirectory());
        const auto archive = ir.getChildFile ("DEFAULT.cab");
        ASSERT_TRUE (IrArchiveWriter::writeDefaultArchive (archive, defaultArchive(), {}));

        const ProcessorEntryReader engine { ProcessorEntryReader::withIdentities };
        ASSERT_TRUE (engine.processor.cabinetUsesDefaultArchive[18]);

        const auto written = ir.getChildFile ("written.tmp");
        ASSERT_TRUE (IrArchiveWriter::writeDefaultArchive (written, c.replacement(), {}));
        ASSERT_NO_FATAL_FAILURE (putInPlace (archive, bytesOf (written)));

        for (const auto& [cabinetIndex, mic] : { std::pair<int, const char*> { 11, "87" }, { 23, "545D" }, { 18, "57" } })
        {
            const auto m = getMicrophoneIndex (mic);
            const auto plays = cabinetIndex != 18 || c.cabinet18Plays;
            auto buffer = sentinel();

            EXPECT_EQ (engine.reader.read (cabinetIndex, m, position, buffer, 9600), plays ? Result::decoded : Result::unavailable)
                << "cabinet " << cabinetIndex;

            if (plays)
            {
                EXPECT_EQ (buffer.getSample (0, 1), markerFor (cabinetIndex, m, IrArchiveWriter::positionIndex (position)));
            }
            else
            {
                EXPECT_TRUE (isSentinel (buffer));
            }
        }
    }
}

// The engine's own load of an archive that became a pipe after the scan returns, leaving the slot
// without an impulse response.
TEST (ArchiveReplacement, TheEngineNeverWaitsOnAPipeInPlaceOfAnArchive)
{
    TestFolders folders;
    const auto ir = folders.irFolder();
    ASSERT_TRUE (ir.createDirectory());
    ASSERT_NO_FATAL_FAILURE (writeOwn (ir, 18, { "57" }));

    PluginAudioProcessor processor;
    ASSERT_TRUE (ownArchiveFile (ir, 18).deleteFile());
    ASSERT_TRUE (SpecialFiles::makeNamedPipe (ownArchiveFile (ir, 18)));

    EXPECT_TRUE (SpecialFiles::finishesWithin (SpecialFiles::generousBound,
                                               [&] { processor.dspEngine->loadIR (18, getMicrophoneIndex ("57"), "Z00_XC00_W00", "1"); },
                                               [&] { SpecialFiles::releasePipesIn (ir); }));
}
