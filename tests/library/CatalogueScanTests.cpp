/*
 * Checks the catalogue that a freshly constructed PluginAudioProcessor builds by scanning its IR
 * folder for cabinet archives. Each ScanCase installs files into an empty folder through its
 * `install` callback, and runScanCase then builds a processor and compares every cabinet and
 * microphone slot against the case's `found` list with expectCatalogue. `scanCases` covers layouts
 * the scan must read, and `malformedCases` covers damaged or odd files that must leave their
 * cabinet unavailable without hiding the others. A few plain tests then check individual tokens
 * against entries read back from the written archives, the creation of a missing folder, and the
 * name lookups of CabinetTables.
 */
#include "LibraryFixtures.h"

#include "common/SpecialFiles.h"
#include "library/CabinetArchiveFile.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using namespace LibraryFixtures;
    using Entries = std::vector<IrArchiveWriter::Entry>;

    /** A cabinet the scan must find, with its microphones and their folder entries' indices. */
    struct Found
    {
        // Table index of the cabinet; expectCatalogue looks a cabinet up in `found` by this value.
        int cabinet;
        // Expected value of cabinetUsesDefaultArchive for this cabinet; only DEFAULT.cab sets it.
        bool usesDefaultArchive;
        // Microphone name and index of its folder entry in the archive; this index is the expected
        // microphoneEntryOffsets value, and the microphone's position tokens are read from the
        // entries after it.
        std::vector<std::pair<const char*, int>> microphones;
    };

    // One parameter of the parameterised suites: a label for the test name, a callback that fills
    // the folder, and the expected catalogue.
    struct ScanCase
    {
        // Also the source of the generated test name; see caseName.
        const char* label;
        // Runs inside the test, so an ASSERT failing in it only returns from the callback;
        // runScanCase checks HasFatalFailure afterwards.
        std::function<void (const juce::File& irFolder)> install;
        std::vector<Found> found;   // every other cabinet must be unavailable and blank
    };

    // GoogleTest finds this by argument-dependent lookup to print a parameter in failure messages,
    // so the output shows the label instead of raw bytes.
    [[maybe_unused]] void PrintTo (const ScanCase& c, std::ostream* os) { *os << c.label; }

    //==============================================================================
    void writeDefault (const juce::File& irFolder)
    {
        // The fallback archive always goes under the fixed name DEFAULT.cab in the IR folder.
        ASSERT_TRUE (IrArchiveWriter::writeDefaultArchive (irFolder.getChildFile ("DEFAULT.cab"), defaultArchive(), {}));
    }

    /** An own archive whose entry list was changed before writing. */
    void writeOwnChanged (const juce::File& file, int cabinetIndex, const juce::StringArray& microphones,
                          const std::function<void (Entries&)>& change)
    {
        // The helper builds the normal entry list first so `change` can damage exactly one aspect,
        // and every other entry still matches what the library writes.
        auto entries = IrArchiveWriter::makeOwnArchiveEntries (cabinet (cabinetIndex, microphones), {});
        change (entries);
        ASSERT_TRUE (IrArchiveWriter::writeArchive (file, entries, 0));
    }

    void writeDefaultChanged (const juce::File& irFolder, const std::function<void (Entries&)>& change)
    {
        // Same as writeOwnChanged, but for the fallback archive's full entry list and its fixed
        // file name.
        auto entries = IrArchiveWriter::makeDefaultArchiveEntries (defaultArchive(), {});
        change (entries);
        ASSERT_TRUE (IrArchiveWriter::writeArchive (irFolder.getChildFile ("DEFAULT.cab"), entries, 0));
    }

    /** Renames every entry that starts with `from` so that it starts with `to` instead. */
    std::function<void (Entries&)> renamePrefix (juce::String from, juce::String to)
    {
        // `from` and `to` are captured by value, so the lambda stays valid after renamePrefix
        // returns. For example, renamePrefix ("DEFAULT/", "DEFLT/") turns "DEFAULT/x" into
        // "DEFLT/x", and names without the prefix are left alone.
        return [from, to] (Entries& entries)
        {
            for (auto& entry : entries)
                if (entry.name.startsWith (from))
                    entry.name = to + entry.name.substring (from.length());
        };
    }

    // File names of cabinets 18 and 23, used to build the fallback archive's folder paths in the
    // rename cases.
    const juce::String cab18 = getCabinetFileName (18), cab23 = getCabinetFileName (23);

    // What a scan of an unchanged DEFAULT.cab must record, listed in the archive's cabinet order
    // 11, 23, 18. The offsets show each microphone block as its folder entry followed by 117
    // position entries, 118 entries in all, with one more entry for each cabinet folder, so the
    // archive ends at entry 711. Cutting it to 474 entries leaves cabinet 23's second block, which
    // starts at 357, short. Cutting it to 711 shortens only cabinet 18's last block, which starts
    // at 594.
    const std::vector<Found> defaultArchiveCabinets = {
        { 11, true, { { "57", 2 }, { "87", 120 } } },
        { 23, true, { { "545D", 239 }, { "57", 357 } } },
        { 18, true, { { "57", 476 }, { "421M", 594 } } },
    };

    // Keeps the entries of defaultArchiveCabinets whose cabinet is listed, in their original
    // order, so a case expects every other cabinet to be unavailable. An unknown index is simply
    // ignored.
    std::vector<Found> only (std::initializer_list<int> cabinets)
    {
        std::vector<Found> result;

        for (const auto& f : defaultArchiveCabinets)
            if (std::find (cabinets.begin(), cabinets.end(), f.cabinet) != cabinets.end())
                result.push_back (f);

        return result;
    }

    //==============================================================================
    const ScanCase scanCases[] = {
        { "nothing installed", [] (const juce::File&) {}, {} },

        { "only the fallback archive",
          [] (const juce::File& ir) { writeDefault (ir); },
          defaultArchiveCabinets },

        { "own archive wins over the fallback",
          [] (const juce::File& ir) { writeDefault (ir); writeOwn (ir, 18, { "87" }); },
          { defaultArchiveCabinets[0], defaultArchiveCabinets[1], { 18, false, { { "87", 1 } } } } },

        { "three microphones follow one another",
          [] (const juce::File& ir) { writeOwn (ir, 5, { "57", "421M", "VR2" }); },
          { { 5, false, { { "57", 1 }, { "421M", 119 }, { "VR2", 237 } } } } },

        { "the folder inside decides the cabinet",
          [] (const juce::File& ir)
          {
              // The file is named for cabinet 4 but holds cabinet 7's folder, and the scan must
              // record cabinet 7 under cabinet 7's own file name.
              ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (ownArchiveFile (ir, 4), cabinet (7, { "57" }), {}));
          },
          { { 7, false, { { "57", 1 } } } } },

        // Archives are walked in cabinet order; the last one naming a cabinet gives its whole record,
        // never a mixture of offsets from two archives.
        { "the last archive naming a cabinet gives its whole record",
          [] (const juce::File& ir)
          {
              // This archive is walked first because its file name belongs to cabinet 4.
              ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (ownArchiveFile (ir, 4), cabinet (7, { "57", "87" }), {}));
              // Walked later, so its single VR2 block replaces the whole record, and the 57 and 87
              // blocks from the cabinet-4 file must not survive beside it.
              writeOwn (ir, 7, { "VR2" });
          },
          { { 7, false, { { "VR2", 1 } } } } },

        { "every microphone of the table, in reverse order",
          [] (const juce::File& ir)
          {
              juce::StringArray all;

              // Counts m down from numMicrophones - 1 to 0, so VR2, the last table microphone, is
              // written first at offset 1.
              for (int m = CabinetTables::numMicrophones; --m >= 0;)
                  all.add (CabinetTables::microphoneName (m));

              // With the order reversed, each block still starts 118 entries after the previous
              // one, and the last block, for 57, starts at 1299.
              writeOwn (ir, 34, all);
          },
          { { 34, false, { { "VR2", 1 }, { "FH", 119 }, { "906", 237 }, { "545D", 355 }, { "441", 473 },
                           { "421V", 591 }, { "421M", 709 }, { "184", 827 }, { "160", 945 }, { "122", 1063 },
                           { "87", 1181 }, { "57", 1299 } } } } },

        // An unknown microphone records nothing, and the walk takes the next entry as a microphone
        // folder, so the blocks behind it are not found.
        { "unknown microphone stops the blocks behind it",
          [] (const juce::File& ir) { writeOwn (ir, 5, { "57", "XYZ", "VR2" }); },
          { { 5, false, { { "57", 1 } } } } },

        { "any 7-character ending",
          [] (const juce::File& ir)
          {
              IrArchiveWriter::Options options;
              // A different ending of the same 7-character length, which the scan must accept like
              // the usual one.
              options.entryEnding = "~ir.flc";
              ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (ownArchiveFile (ir, 5), cabinet (5, { "421V" }), options));
          },
          { { 5, false, { { "421V", 1 } } } } },

        { "archive with as many entries as the limit allows",
          [] (const juce::File& ir)
          {
              // Exactly maximumEntries entries is still inside the limit; the malformed case with
              // one entry more must be rejected.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57" }, padTo (CabinetArchiveFile::maximumEntries, 40));
          },
          { { 5, false, { { "57", 1 } } } } },

        { "archive with only its cabinet folder",
          [] (const juce::File& ir) { writeOwn (ir, 0, {}); },
          { { 0, false, {} } } },

        { "cabinet names are case-sensitive",
          [] (const juce::File& ir)
          {
              // Only the case of the cabinet folder's name changes, so the expectation is empty:
              // no cabinet matches the lowercased name.
              writeOwnChanged (ownArchiveFile (ir, 23), 23, { "57" }, renamePrefix (cab23, cab23.toLowerCase()));
          },
          {} },
    };

    //==============================================================================
    const ScanCase malformedCases[] = {
        { "zero-byte own archive hides the fallback for its cabinet",
          [] (const juce::File& ir)
          {
              // The fallback alone would make cabinet 18 available.
              writeDefault (ir);
              // An empty file under cabinet 18's own name takes cabinet 18 away even from the
              // fallback, while 11 and 23 still come from DEFAULT.cab.
              ASSERT_TRUE (ownArchiveFile (ir, 18).create());
          },
          only ({ 11, 23 }) },

        { "own archive that is not a ZIP file",
          [] (const juce::File& ir)
          {
              juce::String text;

              // 200 lines of text that start with the same two letters as a ZIP file's signature,
              // so a check of the first bytes alone would not reject the file.
              for (int i = 0; i < 200; ++i)
                  text << "PK not really an archive " << i << "\n";

              ASSERT_TRUE (ownArchiveFile (ir, 5).replaceWithText (text));
              // A good archive for another cabinet shows that one unreadable file does not stop
              // the rest of the scan.
              writeOwn (ir, 6, { "57" });
          },
          { { 6, false, { { "57", 1 } } } } },

        { "folders named like archives",
          [] (const juce::File& ir)
          {
              ASSERT_TRUE (ownArchiveFile (ir, 5).createDirectory());
              // Directories carrying archive names, including DEFAULT.cab, must be skipped and not
              // opened.
              ASSERT_TRUE (ir.getChildFile ("DEFAULT.cab").createDirectory());
          },
          {} },

        { "named pipe under an own archive's name hides the fallback for its cabinet",
          [] (const juce::File& ir)
          {
              writeDefault (ir);
              // Opening a FIFO for reading can block until a writer appears, and the bound in
              // runScanCase keeps such a block from hanging the run.
              ASSERT_TRUE (SpecialFiles::makeNamedPipe (ownArchiveFile (ir, 18)));
          },
          only ({ 11, 23 }) },

        { "named pipe as the fallback archive",
          [] (const juce::File& ir)
          {
              ASSERT_TRUE (SpecialFiles::makeNamedPipe (ir.getChildFile ("DEFAULT.cab")));
              writeOwn (ir, 6, { "57" });
          },
          { { 6, false, { { "57", 1 } } } } },

        { "own archive linked to a named pipe",
          [] (const juce::File& ir)
          {
              ASSERT_TRUE (SpecialFiles::makeNamedPipe (ir.getChildFile ("pipe")));
              // The link is created at cabinet 5's archive name and points at the pipe, so the
              // scan meets the pipe through an ordinary-looking archive name.
              ASSERT_TRUE (ir.getChildFile ("pipe").createSymbolicLink (ownArchiveFile (ir, 5), true));
              writeOwn (ir, 6, { "57" });
          },
          { { 6, false, { { "57", 1 } } } } },

        { "own archive linked to a device that never ends",
          [] (const juce::File& ir)
          {
              // Reading /dev/zero never reaches an end, so the scan must stop on its own limits
              // and not wait for end of file.
              ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (ownArchiveFile (ir, 5), true));
              writeOwn (ir, 6, { "57" });
          },
          { { 6, false, { { "57", 1 } } } } },

        { "own archive with one entry more than the limit",
          [] (const juce::File& ir)
          {
              // One entry more than the limit used by the "as many entries as the limit allows"
              // case.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57" }, padTo (CabinetArchiveFile::maximumEntries + 1, 40));
              writeOwn (ir, 6, { "57" });
          },
          { { 6, false, { { "57", 1 } } } } },

        { "own archive whose central directory is larger than the limit",
          [] (const juce::File& ir)
          {
              // Extra entries beyond the archive's normal count, sized from maximumDirectoryBytes,
              // push the central directory over that limit while the rest of the archive stays
              // readable.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57" },
                               padTo (ownArchiveEntries (1) + (int) (CabinetArchiveFile::maximumDirectoryBytes / 50000), 60000));
              writeOwn (ir, 6, { "57" });
          },
          { { 6, false, { { "57", 1 } } } } },

        { "fallback archive whose central directory is larger than the limit",
          [] (const juce::File& ir)
          {
              // The same directory limit applied to DEFAULT.cab, which takes every fallback
              // cabinet away.
              writeDefaultChanged (ir, padTo (IrArchiveWriter::defaultArchiveNumEntries
                                              + (int) (CabinetArchiveFile::maximumDirectoryBytes / 50000), 60000));
          },
          {} },

        { "archive with no entries",
          [] (const juce::File& ir) { ASSERT_TRUE (IrArchiveWriter::writeArchive (ownArchiveFile (ir, 5), {}, 0)); },
          {} },

        { "archive cut off in the middle",
          [] (const juce::File& ir)
          {
              // Two microphones make the file large enough that half of it loses the end, where a
              // ZIP file keeps its central directory.
              writeOwn (ir, 5, { "57", "87" });
              juce::MemoryBlock bytes;
              ASSERT_TRUE (ownArchiveFile (ir, 5).loadFileAsData (bytes));
              // Rewrites the file with only its first half of the bytes, using the copy loaded on
              // the line before.
              ASSERT_TRUE (ownArchiveFile (ir, 5).replaceWithData (bytes.getData(), bytes.getSize() / 2));
          },
          {} },

        { "first entry is not a folder",
          [] (const juce::File& ir)
          {
              // Removing the last character leaves the cabinet folder entry with a name that no
              // longer ends like a folder's.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57" },
                               [] (Entries& e) { e[0].name = e[0].name.dropLastCharacters (1); });
          },
          {} },

        { "cabinet folder outside the table",
          [] (const juce::File& ir)
          {
              // The folder name is not in the cabinet table, so the archive names no cabinet at
              // all.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57" }, renamePrefix (getCabinetFileName (5), "212_NOT-A-CABINET"));
          },
          {} },

        { "cabinet folder with a path in front",
          [] (const juce::File& ir)
          {
              // A folder name with a relative path in front must not match the cabinet; the name
              // has to stand at the start.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57" }, renamePrefix (getCabinetFileName (5), "../../" + getCabinetFileName (5)));
          },
          {} },

        { "last microphone block one entry short",
          [] (const juce::File& ir)
          {
              // Drops the last position entry of the final VR2 block, so that block has one entry
              // less than it needs.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57", "87", "VR2" }, [] (Entries& e) { e.pop_back(); });
          },
          {} },

        { "entry missing inside the first block",
          [] (const juce::File& ir)
          {
              // Index 50 lies inside the first block (entries 1 to 118), so every later entry
              // moves up by one.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57", "87", "VR2" },
                               [] (Entries& e) { e.erase (e.begin() + 50); });
          },
          {} },

        // One block short and the next block's folder entry gone: the first block would run on into
        // the second microphone's entries.
        { "microphone block running into the next one",
          [] (const juce::File& ir)
          {
              // The higher index is erased first so that index 50 still names the original entry;
              // the other order would remove entry 120, a position entry, instead of the second
              // microphone's folder.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57", "87", "VR2" },
                               [] (Entries& e) { e.erase (e.begin() + 119); e.erase (e.begin() + 50); });
          },
          {} },

        { "position entry too short for its ending",
          [] (const juce::File& ir)
          {
              // Entry 1 is the microphone folder, so entry 20 becomes that folder plus three
              // characters, shorter than a 7-character ending.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57" },
                               [] (Entries& e) { e[20].name = e[1].name + "abc"; });
          },
          {} },

        // Names only as the library writes them: ASCII, and tokens of 11 lowercase letters or digits.
        { "ending with characters outside ASCII",
          [] (const juce::File& ir)
          {
              IrArchiveWriter::Options options;
              options.entryEnding = juce::CharPointer_UTF8 ("-\xc3\xa9t\xc3\xa9.wv");
              // The ending keeps the usual 7-character length, so only its non-ASCII characters
              // make the archive fail.
              ASSERT_EQ (options.entryEnding.length(), 7);
              ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (ownArchiveFile (ir, 5), cabinet (5, { "421V" }), options));
          },
          {} },

        { "a token longer than the library writes",
          [] (const juce::File& ir)
          {
              // A 12-character token followed by a 7-character ending, one character longer than
              // the library's 11-character tokens.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57" },
                               [] (Entries& e) { e[20].name = e[1].name + "abcdefghijkl-ir.wav"; });
          },
          {} },

        { "position entry in a folder below its microphone's",
          [] (const juce::File& ir)
          {
              // Puts position entry 20 in an extra "x/" folder below the microphone folder while
              // keeping its file name.
              writeOwnChanged (ownArchiveFile (ir, 5), 5, { "57" },
                               [] (Entries& e) { e[20].name = e[1].name + "x/" + e[20].name.fromLastOccurrenceOf ("/", false, false); });
          },
          {} },

        { "fallback archive with a name outside ASCII",
          [] (const juce::File& ir)
          {
              // Entry 700 falls in cabinet 18's last block (594 to 711); its last character is
              // swapped for a non-ASCII one.
              writeDefaultChanged (ir, [] (Entries& e) { e[700].name = e[700].name.dropLastCharacters (1) + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")); });
          },
          {} },

        { "fallback archive of 474 entries serves only cabinet 11",
          [] (const juce::File& ir) { writeDefaultChanged (ir, [] (Entries& e) { e.resize (474); }); },
          only ({ 11 }) },

        { "fallback archive of 711 entries lacks cabinet 18",
          [] (const juce::File& ir) { writeDefaultChanged (ir, [] (Entries& e) { e.resize (711); }); },
          only ({ 11, 23 }) },

        { "zero-byte fallback archive",
          [] (const juce::File& ir) { ASSERT_TRUE (ir.getChildFile ("DEFAULT.cab").create()); },
          {} },

        { "fallback cabinet folder outside the table",
          [] (const juce::File& ir) { writeDefaultChanged (ir, renamePrefix ("DEFAULT/" + cab23, "DEFAULT/412_NOT-IN-TABLE")); },
          only ({ 11, 18 }) },

        { "fallback folder names another cabinet of the table",
          [] (const juce::File& ir) { writeDefaultChanged (ir, renamePrefix ("DEFAULT/" + cab23, "DEFAULT/" + getCabinetFileName (10))); },
          only ({ 11, 18 }) },

        { "fallback microphone outside the table",
          [] (const juce::File& ir) { writeDefaultChanged (ir, renamePrefix ("DEFAULT/" + cab18 + "/421M/", "DEFAULT/" + cab18 + "/XYZ/")); },
          only ({ 11, 23 }) },

        { "fallback microphone folder outside its cabinet",
          [] (const juce::File& ir) { writeDefaultChanged (ir, renamePrefix ("DEFAULT/" + cab18 + "/57/", "DEFAULT/" + cab23 + "/57/")); },
          only ({ 11, 23 }) },

        { "fallback with a shorter prefix folder",
          [] (const juce::File& ir) { writeDefaultChanged (ir, renamePrefix ("DEFAULT/", "DEFLT/")); },
          {} },
    };

    //==============================================================================
    /** The token part of an archive entry's name, read back from the file itself. */
    juce::String tokenOfEntry (const juce::File& archive, int index)
    {
        // The archive is opened again here, so the expected token comes from the written bytes and
        // not from what the writer was asked to write.
        juce::ZipFile zip (archive);
        auto* entry = zip.getEntry (index);
        // Drops the 7-character ending after the last "/"; an index past the end gives an empty
        // string, which no real token equals.
        return entry != nullptr ? entry->filename.fromLastOccurrenceOf ("/", false, false).dropLastCharacters (7) : juce::String();
    }

    // What positionTokens must hold for a microphone that was not found: numPositions empty
    // strings.
    juce::StringArray blankTokens()
    {
        juce::StringArray blank;

        for (int t = 0; t < CabinetTables::numPositions; ++t)
            blank.add ({});

        return blank;
    }

    // Compares every cabinet and microphone slot, not only the listed ones, so anything left over
    // from a rejected archive fails the test.
    void expectCatalogue (const PluginAudioProcessor& p, const std::vector<Found>& found)
    {
        using namespace CabinetTables;

        // ASSERTs on the sizes come first so that the indexing below stays in range.
        ASSERT_EQ (p.cabinetAvailable.size(), numCabinets);
        ASSERT_EQ (p.cabinetArchiveNames.size(), numCabinets);
        ASSERT_EQ (p.cabinetUsesDefaultArchive.size(), numCabinets);
        ASSERT_EQ (p.microphoneAvailable.size(), numCabinets);
        ASSERT_EQ (p.microphoneEntryOffsets.size(), numCabinets);
        ASSERT_EQ (p.positionTokens.size(), numCabinets);

        for (int c = 0; c < numCabinets; ++c)
        {
            SCOPED_TRACE ("cabinet " + std::to_string (c));
            ASSERT_EQ (p.microphoneAvailable[c].size(), numMicrophones);
            ASSERT_EQ (p.microphoneEntryOffsets[c].size(), numMicrophones);
            ASSERT_EQ (p.positionTokens[c].size(), numMicrophones);

            // A cabinet missing from `found` must be unavailable, with an empty archive name and a
            // blank record.
            auto expected = std::find_if (found.begin(), found.end(), [c] (const Found& f) { return f.cabinet == c; });
            const auto isFound = expected != found.end();

            EXPECT_EQ (p.cabinetAvailable[c], isFound);
            // The recorded name is the cabinet's own file name even when a differently named file
            // supplied it.
            EXPECT_EQ (p.cabinetArchiveNames[c], isFound ? getCabinetFileName (c) : juce::String());
            EXPECT_EQ (p.cabinetUsesDefaultArchive[c], isFound && expected->usesDefaultArchive);

            for (int m = 0; m < numMicrophones; ++m)
            {
                SCOPED_TRACE (std::string ("microphone ") + microphoneName (m));
                ASSERT_EQ (p.positionTokens[c][m].size(), numPositions);

                // -1 marks a microphone that is absent, since a found block's folder is never at
                // index 0.
                int offset = -1;

                if (isFound)
                    for (const auto& [name, index] : expected->microphones)
                        if (getMicrophoneIndex (name) == m)
                            offset = index;

                EXPECT_EQ (p.microphoneAvailable[c][m], offset >= 0);
                // An absent microphone must have offset 0, which is why -1 is clamped here.
                EXPECT_EQ (p.microphoneEntryOffsets[c][m], juce::jmax (0, offset));
                // A found microphone must hold the table's token order for that cabinet and
                // microphone, and an absent one only blanks.
                EXPECT_EQ (p.positionTokens[c][m], offset >= 0 ? tokenOrderFor (c, m) : blankTokens());
            }
        }
    }

    // The empty fixture class only gives the suite its name.
    class CatalogueScan : public ::testing::TestWithParam<ScanCase> {};
    // A subclass so the malformed cases report under their own suite name while sharing
    // runScanCase.
    class MalformedArchives : public CatalogueScan {};

    void runScanCase (const ScanCase& scanCase)
    {
        TestFolders folders;
        const auto ir = folders.irFolder();
        // The folder is created first so every install callback writes into an existing directory.
        ASSERT_TRUE (ir.createDirectory());

        scanCase.install (ir);

        // An ASSERT that fails in `install` only returns from the callback, so the test stops here
        // instead of scanning a half-built folder.
        if (::testing::Test::HasFatalFailure())
            return;

        // A pipe under an archive's name must not hold the construction up; should it, the pipe is
        // let go after the bound so that the test fails rather than hangs.
        std::unique_ptr<PluginAudioProcessor> processor;
        // The second callback only releases pipes and runs only when construction outruns
        // SpecialFiles::generousBound.
        EXPECT_TRUE (SpecialFiles::finishesWithin (SpecialFiles::generousBound,
                                                   [&] { processor = std::make_unique<PluginAudioProcessor>(); },
                                                   [&] { SpecialFiles::releasePipesIn (ir); }));

        // The processor must scan the same folder that TestFolders provides.
        EXPECT_EQ (processor->irFolder, ir);
        expectCatalogue (*processor, scanCase.found);
    }

    std::string caseName (const ::testing::TestParamInfo<ScanCase>& info)
    {
        // Test names may hold only letters, digits and underscores, so "any 7-character ending"
        // becomes "any 7character ending" and then "any_7character_ending".
        auto name = juce::String (info.param.label).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
        return juce::StringArray::fromTokens (name, " ", {}).joinIntoString ("_").toStdString();
    }
}

// Both suites share runScanCase, and only the case lists and suite names differ.
TEST_P (CatalogueScan, RecordsWhatTheFolderHolds)   { runScanCase (GetParam()); }
TEST_P (MalformedArchives, LeaveTheirCabinetUnavailable) { runScanCase (GetParam()); }

INSTANTIATE_TEST_SUITE_P (Layouts, CatalogueScan, ::testing::ValuesIn (scanCases), caseName);
INSTANTIATE_TEST_SUITE_P (Damage, MalformedArchives, ::testing::ValuesIn (malformedCases), caseName);

//==============================================================================
TEST (CatalogueScan, FirstTokenOfTheSecondMicrophoneComesFromEntry120)
{
    TestFolders folders;
    const auto ir = folders.irFolder();
    ASSERT_TRUE (ir.createDirectory());
    writeOwn (ir, 5, { "57", "421M", "VR2" });

    PluginAudioProcessor processor;
    const auto m421 = getMicrophoneIndex ("421M");

    // The second microphone's folder follows the first block's 118 entries at index 1, so it sits
    // at 119.
    EXPECT_EQ (processor.microphoneEntryOffsets[5][m421], 119);
    // Position 0 comes from the entry right after the folder, 119 + 1 = 120.
    EXPECT_EQ (processor.positionTokens[5][m421][0], tokenOfEntry (ownArchiveFile (ir, 5), 120));
    // The last position, 116, comes from entry 119 + 1 + 116 = 236, just before the VR2 folder at
    // 237.
    EXPECT_EQ (processor.positionTokens[5][m421][116], tokenOfEntry (ownArchiveFile (ir, 5), 236));
}

TEST (CatalogueScan, FallbackTokensComeFromTheEntriesBehindTheirFolders)
{
    TestFolders folders;
    const auto ir = folders.irFolder();
    ASSERT_TRUE (ir.createDirectory());
    writeDefault (ir);

    PluginAudioProcessor processor;
    const auto archive = ir.getChildFile ("DEFAULT.cab");

    for (const auto& f : defaultArchiveCabinets)
        for (const auto& [name, offset] : f.microphones)
            for (int t : { 0, 58, 116 })
                EXPECT_EQ (processor.positionTokens[f.cabinet][getMicrophoneIndex (name)][t], tokenOfEntry (archive, offset + 1 + t))
                    << f.cabinet << " " << name << " " << t;
}

TEST (CatalogueScan, MissingFolderIsMadeAndLeavesEveryCabinetUnavailable)
{
    TestFolders folders;
    // The folder must be missing before construction, so the next check proves the processor made
    // it.
    ASSERT_FALSE (folders.irFolder().exists());

    PluginAudioProcessor processor;
    EXPECT_TRUE (folders.irFolder().isDirectory());
    expectCatalogue (processor, {});
}

TEST (CabinetTables, NameLookups)
{
    // An index outside the table, above or below, gives this fixed name instead of failing.
    EXPECT_EQ (getCabinetFileName (35), "THIS-CAB-SHOULD-NOT-EXIST");
    EXPECT_EQ (getCabinetFileName (-1), "THIS-CAB-SHOULD-NOT-EXIST");
    // File-name lookup is case-sensitive, so a lowercased real name is not found.
    EXPECT_EQ (getCabinetIndexFromFileName (getCabinetFileName (23).toLowerCase()), -1);
    EXPECT_EQ (getCabinetIndexFromFileName ({}), -1);
    EXPECT_EQ (getCabinetIndexFromFileName ("THIS-CAB-SHOULD-NOT-EXIST"), -1);
    // Microphone lookup is case-sensitive too: "421m" does not match "421M".
    EXPECT_EQ (getMicrophoneIndex ("421m"), -1);
    EXPECT_EQ (getMicrophoneIndex ({}), -1);
    // Display names and file names have separate lookups; a file name passed as a display name
    // gives -1.
    EXPECT_EQ (getCabinetIndexFromDisplayName ("4x12 Orng Ppc G12M"), 23);
    EXPECT_EQ (getCabinetIndexFromDisplayName ("412_ORNG-PPC-G12M"), -1);

    for (int c = 0; c < CabinetTables::numCabinets; ++c)
    {
        // Round trips over the whole table: every name maps back to the index it came from.
        EXPECT_EQ (getCabinetIndexFromFileName (getCabinetFileName (c)), c);
        EXPECT_EQ (getCabinetIndexFromDisplayName (CabinetTables::cabinet (c).displayName), c);
    }

    for (int m = 0; m < CabinetTables::numMicrophones; ++m)
        EXPECT_EQ (getMicrophoneIndex (CabinetTables::microphoneName (m)), m);
}
