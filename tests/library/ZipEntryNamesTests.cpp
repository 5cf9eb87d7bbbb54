#include "LibraryFixtures.h"

#include "library/ZipEntryNames.h"

#include <gtest/gtest.h>

namespace
{
    using namespace LibraryFixtures;

    juce::StringArray namesThroughZipFile (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream in (bytes, false);
        juce::ZipFile zip (in);
        juce::StringArray names;

        for (int i = 0; i < zip.getNumEntries(); ++i)
            names.add (zip.getEntry (i)->filename);

        return names;
    }

    juce::MemoryBlock archiveBytes (const std::vector<IrArchiveWriter::Entry>& entries, int compression)
    {
        TestFolders folders;
        const auto file = folders.root.getChildFile ("a.cab");
        EXPECT_TRUE (IrArchiveWriter::writeArchive (file, entries, compression));
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
}

// The scan finds entries by index with its own directory reader and the engine opens them by index
// through juce::ZipFile: both must see the same list, damaged archives included.
TEST (ZipEntryNames, SameListAsJuceZipFile)
{
    const auto own = archiveBytes (IrArchiveWriter::makeOwnArchiveEntries (cabinet (5, { "57", "VR2" }), {}), 0);
    const auto fallback = archiveBytes (IrArchiveWriter::makeDefaultArchiveEntries (defaultArchive(), {}), 6);

    std::vector<IrArchiveWriter::Entry> unusual { { juce::CharPointer_UTF8 ("caf\xc3\xa9/"), {} },
                                                  { "a/b", juce::MemoryBlock ("x", 1) } };

    auto cut = [] (const juce::MemoryBlock& bytes, size_t from, size_t length)
    {
        return juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + from, length);
    };

    // An archive whose directory offset points past the directory's first signature.
    auto shiftedOffset = own;
    {
        auto* data = static_cast<char*> (shiftedOffset.getData());
        auto* end = data + shiftedOffset.getSize() - 22;
        ASSERT_EQ (juce::ByteOrder::littleEndianInt (end), 0x06054b50u);
        const auto offset = juce::ByteOrder::littleEndianInt (end + 16) + 4;
        end[16] = (char) (offset & 0xff); end[17] = (char) ((offset >> 8) & 0xff);
        end[18] = (char) ((offset >> 16) & 0xff); end[19] = (char) ((offset >> 24) & 0xff);
    }

    const char text[] = "PK\x05\x06 and then no archive at all";

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "own archive", own },
        { "fallback archive, deflated", fallback },
        { "no entries", archiveBytes ({}, 0) },
        { "unusual names", archiveBytes (unusual, 0) },
        { "empty file", {} },
        { "text", juce::MemoryBlock (text, sizeof (text) - 1) },
        { "first half", cut (own, 0, own.getSize() / 2) },
        { "directory cut short", cut (own, 0, own.getSize() - 2000) },
        { "last half", cut (own, own.getSize() / 2, own.getSize() - own.getSize() / 2) },
        { "shifted directory offset", shiftedOffset },
    };

    for (const auto& [label, bytes] : cases)
    {
        juce::MemoryInputStream in (bytes, false);
        EXPECT_EQ (ZipEntryNames (in).toStringArray(), namesThroughZipFile (bytes)) << label;
    }

    EXPECT_EQ (namesThroughZipFile (own).size(), 1 + 2 * 118);
    EXPECT_EQ (namesThroughZipFile (fallback).size(), 712);
}
