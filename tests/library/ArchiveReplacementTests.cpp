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

    /** Writes the archive (its entry list changed first, when a change is given) beside its place and
        moves it there, so that the file under the name is a new one even when the old one had the same
        size and time. */
    void replaceWith (const juce::File& archive, const IrArchiveWriter::Cabinet& cabinet,
                      const std::function<void (std::vector<IrArchiveWriter::Entry>&)>& change = {})
    {
        auto entries = IrArchiveWriter::makeOwnArchiveEntries (cabinet, {});

        if (change)
            change (entries);

        const auto fresh = archive.getSiblingFile ("fresh.tmp");
        ASSERT_TRUE (IrArchiveWriter::writeArchive (fresh, entries, 0));
        ASSERT_TRUE (fresh.moveFileTo (archive));
    }

    struct Replacement
    {
        const char* name;
        std::function<void (const juce::File& archive)> apply;
        Result withIdentities, withoutIdentities;
    };

    const Replacement replacements[] = {
        { "left alone", [] (const juce::File&) {}, Result::decoded, Result::decoded },

        { "replaced by an archive with the microphones in another order",
          [] (const juce::File& a) { replaceWith (a, cabinet (18, { "87", "57" })); },
          Result::unavailable, Result::decoded },

        { "replaced by a copy of itself",
          [] (const juce::File& a) { replaceWith (a, cabinet (18, { "57" })); },
          Result::unavailable, Result::decoded },

        { "grown in place",
          [] (const juce::File& a) { ASSERT_TRUE (a.appendText ("trailing bytes")); },
          Result::unavailable, Result::decoded },

        { "modification time changed",
          [] (const juce::File& a) { ASSERT_TRUE (a.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0))); },
          Result::unavailable, Result::decoded },

        { "replaced by an archive whose central directory is larger than the limit",
          [] (const juce::File& a)
          {
              replaceWith (a, cabinet (18, { "57" }),
                           padTo (ownArchiveEntries (1) + (int) (CabinetArchiveFile::maximumDirectoryBytes / 50000), 60000));
          },
          Result::unavailable, Result::unavailable },

        { "replaced by an archive with more entries than the limit",
          [] (const juce::File& a) { replaceWith (a, cabinet (18, { "57" }), padTo (ownArchiveEntries (1) + CabinetArchiveFile::maximumEntries, 48)); },
          Result::unavailable, Result::unavailable },

        { "replaced by a named pipe",
          [] (const juce::File& a) { ASSERT_TRUE (a.deleteFile()); ASSERT_TRUE (SpecialFiles::makeNamedPipe (a)); },
          Result::unavailable, Result::unavailable },

        { "replaced by a folder",
          [] (const juce::File& a) { ASSERT_TRUE (a.deleteFile()); ASSERT_TRUE (a.createDirectory()); },
          Result::unavailable, Result::unavailable },

        { "removed",
          [] (const juce::File& a) { ASSERT_TRUE (a.deleteFile()); },
          Result::unavailable, Result::unavailable },
    };
}

// A load reads only the archive file the scan walked: whatever has been put under its name since is
// unavailable, and a load never waits on it. Without the scan's identities a load still reads only
// a regular file within the scan's limits. The other cabinet's archive loads as before.
TEST (ArchiveReplacement, OnlyTheFileTheScanWalkedIsRead)
{
    const auto position = IrArchiveWriter::allPositionIds()[5];
    const auto mic = getMicrophoneIndex ("57");

    for (const auto& replacement : replacements)
    {
        SCOPED_TRACE (replacement.name);
        TestFolders folders;
        const auto ir = folders.irFolder();
        ASSERT_TRUE (ir.createDirectory());
        ASSERT_NO_FATAL_FAILURE (writeOwn (ir, 18, { "57" }));
        ASSERT_NO_FATAL_FAILURE (writeOwn (ir, 23, { "57" }));

        const ProcessorEntryReader engine { ProcessorEntryReader::withIdentities };
        ASSERT_TRUE (engine.processor.cabinetArchiveIdentities[18].isKnown());

        replacement.apply (ownArchiveFile (ir, 18));

        if (::testing::Test::HasFatalFailure())
            return;

        const auto& checked = engine.reader;
        IrEntryReader unchecked = checked;
        unchecked.archiveIdentities = nullptr;

        for (const IrEntryReader* reader : { &checked, static_cast<const IrEntryReader*> (&unchecked) })
        {
            const auto expected = reader == &checked ? replacement.withIdentities : replacement.withoutIdentities;
            auto buffer = sentinel();
            auto result = Result::undecodable;

            EXPECT_TRUE (SpecialFiles::finishesWithin (SpecialFiles::generousBound,
                                                       [&] { result = reader->read (18, mic, position, buffer, 9600); },
                                                       [&] { SpecialFiles::releasePipesIn (ir); }));
            EXPECT_EQ (result, expected) << (reader == &checked ? "with identities" : "without identities");
            EXPECT_EQ (isSentinel (buffer), result != Result::decoded);

            auto other = sentinel();
            EXPECT_EQ (reader->read (23, mic, position, other, 9600), Result::decoded);
            EXPECT_EQ (other.getSample (0, 1), markerFor (23, mic, IrArchiveWriter::positionIndex (position)));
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
