/*
 * Checks the archive scan ZipEntryNames against juce::ZipFile, whose list of entry names serves as
 * the reference. The first test feeds both readers whole, cut, patched and padded archives and
 * demands equal lists. The second builds the library's own archive and changes one name or folder
 * per case. It then expects the scan either to match juce::ZipFile exactly or to return no names
 * at all, while juce::ZipFile still lists every entry.
 */
#include "LibraryFixtures.h"

#include "library/ZipEntryNames.h"

#include <gtest/gtest.h>

namespace
{
    using namespace LibraryFixtures;

    // Reference list: each entry's filename in juce::ZipFile's index order. The stream keeps no
    // copy of the bytes, so the block must outlive both the stream and the ZipFile.
    juce::StringArray namesThroughZipFile (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream in (bytes, false);
        juce::ZipFile zip (in);
        juce::StringArray names;

        for (int i = 0; i < zip.getNumEntries(); ++i)
            names.add (zip.getEntry (i)->filename);

        return names;
    }
}

// The scan finds entries by index with its own directory reader and the engine opens them by index
// through juce::ZipFile: both must see the same list, damaged archives included.
TEST (ZipEntryNames, SameListAsJuceZipFile)
{
    const auto own = twoMicrophoneArchiveBytes();
    const auto fallback = archiveBytes (IrArchiveWriter::makeDefaultArchiveEntries (defaultArchive(), {}), 6);

    auto cut = [] (const juce::MemoryBlock& bytes, size_t from, size_t length)
    {
        // Copies length bytes starting at from, so callers keep from + length inside the block;
        // the last-half case starts at size / 2 and takes the rest.
        return juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + from, length);
    };

    // An archive whose directory offset points past the directory's first signature.
    auto shiftedOffset = own;
    {
        // The archive ends in a 22-byte end-of-central-directory record with no comment; its bytes
        // 16 to 19 hold the directory's offset, little-endian.
        auto* data = static_cast<char*> (shiftedOffset.getData());
        auto* end = data + shiftedOffset.getSize() - 22;
        ASSERT_EQ (juce::ByteOrder::littleEndianInt (end), 0x06054b50u);
        // Moving the stored offset 4 bytes on lands it just past the first directory header's
        // signature. A stored 1000 becomes 1004 and is written back one byte at a time, lowest
        // byte first.
        const auto offset = juce::ByteOrder::littleEndianInt (end + 16) + 4;
        end[16] = (char) (offset & 0xff); end[17] = (char) ((offset >> 8) & 0xff);
        end[18] = (char) ((offset >> 16) & 0xff); end[19] = (char) ((offset >> 24) & 0xff);
    }

    // Opens with the four bytes of an end record's signature but holds no archive after them;
    // sizeof counts the terminating zero, hence the minus one.
    const char text[] = "PK\x05\x06 and then no archive at all";

    // Bytes after the archive: the backward search has to step over them, in every alignment of
    // its 22-byte steps, and finds nothing beyond the last megabyte. (The directory is read to the
    // end of the file, so its size limit leaves trailers well below a megabyte.)
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "own archive", own },
        { "fallback archive, deflated", fallback },
        { "no entries", archiveBytes ({}, 0) },
        { "empty file", {} },
        { "text", juce::MemoryBlock (text, sizeof (text) - 1) },
        { "first half", cut (own, 0, own.getSize() / 2) },
        { "directory cut short", cut (own, 0, own.getSize() - 2000) },
        { "last half", cut (own, own.getSize() / 2, own.getSize() - own.getSize() / 2) },
        { "shifted directory offset", shiftedOffset },
        { "1000 bytes after the archive", followedByZeros (own, 1000) },
        { "1011 bytes after the archive", followedByZeros (own, 1011) },
        { "1021 bytes after the archive", followedByZeros (own, 1021) },
        { "half a megabyte after the archive", followedByZeros (own, 500000) },
        { "more than a megabyte after the archive", followedByZeros (own, 1048576 + 10) },
    };

    // The trailers of 1000, 1011 and 1021 bytes leave remainders 10, 21 and 9 after division by
    // 22, so the end record sits at different offsets within the search's steps.
    for (const auto& [label, bytes] : cases)
    {
        juce::MemoryInputStream in (bytes, false);
        EXPECT_EQ (ZipEntryNames (in).toStringArray(), namesThroughZipFile (bytes)) << label;
    }

    // Pins how many entries the two whole archives hold, so an empty or short reference list
    // cannot make the comparisons above pass on both sides.
    EXPECT_EQ (namesThroughZipFile (own).size(), twoMicrophoneArchiveEntries);
    EXPECT_EQ (namesThroughZipFile (fallback).size(), 712);
}

// The scan takes tokens straight from the names, so only names of the form the library writes are
// kept: any other name anywhere leaves the whole archive without names.
TEST (ZipEntryNames, OnlyNamesAsTheLibraryWritesThem)
{
    const auto cab = getCabinetFileName (5);
    // A name of the written form: cabinet folder, microphone folder 57, a token and the -ir.wav
    // ending. Dropping its last 7 characters removes exactly -ir.wav, which the non-ASCII case
    // replaces with -été.wv.
    const auto position = cab + "/57/" + IrArchiveWriter::tokenForPosition ("Z00_XC00_W00") + "-ir.wav";

    struct Case
    {
        const char* label;
        std::function<void (std::vector<IrArchiveWriter::Entry>&)> change;
        bool kept;
    };

    // Builds a change that replaces one entry's name. Index and name are captured by value because
    // the change runs later, once per loop pass.
    const auto rename = [] (int index, juce::String name)
    {
        return [index, name] (std::vector<IrArchiveWriter::Entry>& e) { e[(size_t) index].name = name; };
    };

    // The token cases use 12 and 10 letters, on either side of the 11 in abcdefghijk. The
    // over-long name is 255 letters plus a slash, 256 characters.
    const Case cases[] = {
        { "as written",                          [] (auto&) {},                                                        true },
        { "an unknown microphone's folder",      [cab] (auto& e) { for (auto& x : e) x.name = x.name.replace (cab + "/57/", cab + "/XYZ/"); }, true },
        { "a space in a folder name",            [cab] (auto& e) { for (auto& x : e) x.name = x.name.replace (cab + "/", cab + " x/"); }, true },
        { "folder name outside ASCII",           rename (0, juce::CharPointer_UTF8 ("caf\xc3\xa9/")),                  false },
        { "ending outside ASCII",                rename (5, position.dropLastCharacters (7) + juce::String (juce::CharPointer_UTF8 ("-\xc3\xa9t\xc3\xa9.wv"))), false },
        { "control character in a name",         rename (5, position.replace ("-ir", "-\tr")),                        false },
        { "name longer than the limit",          rename (0, juce::String::repeatedString ("a", 255) + "/"),            false },
        { "empty name",                          rename (5, {}),                                                       false },
        { "token one character longer",          rename (5, cab + "/57/" + "abcdefghijkl-ir.wav"),                     false },
        { "token one character shorter",         rename (5, cab + "/57/" + "abcdefghij-ir.wav"),                       false },
        { "token with a capital",                rename (5, cab + "/57/" + "abcdefGhijk-ir.wav"),                      false },
        { "token with a hyphen",                 rename (5, cab + "/57/" + "abcde-ghijk-ir.wav"),                      false },
        { "position entry outside every folder", rename (5, "abcdefghijk-ir.wav"),                                     false },
        { "position entry below its folder",     rename (5, cab + "/57/x/abcdefghijk-ir.wav"),                         false },
        { "position entry in an earlier folder", rename (5, cab + "/abcdefghijk-ir.wav"),                              false },
        { "folder inside a microphone's folder", [cab] (auto& e) { e.insert (e.begin() + 2, { cab + "/57/sub-folder/", {} }); }, false },
    };

    for (const auto& c : cases)
    {
        // Entries are rebuilt for every case, so each change starts from the archive as written
        // and none carries into the next.
        auto entries = IrArchiveWriter::makeOwnArchiveEntries (cabinet (5, { "57", "VR2" }), {});
        c.change (entries);
        const auto bytes = archiveBytes (entries, 0);
        juce::MemoryInputStream in (bytes, false);
        const ZipEntryNames names (in);

        if (c.kept)
            EXPECT_EQ (names.toStringArray(), namesThroughZipFile (bytes)) << c.label;
        else
            EXPECT_EQ (names.size(), 0) << c.label;

        // juce::ZipFile must still see every entry, so an empty scan comes from the name rule and
        // not from an archive the change broke.
        ASSERT_EQ (namesThroughZipFile (bytes).size(), (int) entries.size()) << c.label;
    }
}
