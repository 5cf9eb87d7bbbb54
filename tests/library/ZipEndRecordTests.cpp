#include "LibraryFixtures.h"

#include "library/CabinetArchiveFile.h"
#include "library/IrEntryReader.h"
#include "library/ZipEndRecord.h"

#include <gtest/gtest.h>

namespace
{
    using namespace LibraryFixtures;

    /** Bytes in memory that count how much is read of them. */
    struct CountingStream : juce::MemoryInputStream
    {
        using juce::MemoryInputStream::MemoryInputStream;

        int read (void* destination, int numBytes) override
        {
            const auto got = juce::MemoryInputStream::read (destination, numBytes);
            bytesRead += juce::jmax (0, got);
            return got;
        }

        juce::int64 bytesRead = 0;
    };

    /** What juce::ZipFile makes of the stream: every entry's name and size, and the last
        entry's bytes. */
    struct ZipView
    {
        juce::StringArray names;
        juce::Array<juce::int64> sizes;
        std::string lastEntry;

        bool operator== (const ZipView& other) const
        {
            return names == other.names && sizes == other.sizes && lastEntry == other.lastEntry;
        }
    };

    ZipView viewThroughZipFile (juce::InputStream& in)
    {
        juce::ZipFile zip (in);
        ZipView view;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            view.names.add (zip.getEntry (i)->filename);
            view.sizes.add (zip.getEntry (i)->uncompressedSize);
        }

        if (zip.getNumEntries() > 0)
        {
            if (std::unique_ptr<juce::InputStream> entry { zip.createStreamForEntry (zip.getNumEntries() - 1) })
            {
                juce::MemoryBlock bytes;
                entry->readIntoMemoryBlock (bytes);
                view.lastEntry.assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
            }
        }

        return view;
    }
}

// The search reads the last megabyte once, however far back the record lies or whether there is
// one at all; and juce::ZipFile given only the archive's bytes sees every entry it sees in the
// whole file.
TEST (ZipEndRecord, FindsTheArchiveReadingTheLastMegabyteOnce)
{
    const auto own = twoMicrophoneArchiveBytes();
    const auto fallback = archiveBytes (IrArchiveWriter::makeDefaultArchiveEntries (defaultArchive(), {}), 6);
    const auto ownSize = (juce::int64) own.getSize();
    const char text[] = "PK\x05\x06 and then no archive at all";

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        juce::int64 archiveBytes;
        int numEntries;
    };

    const Case cases[] = {
        { "own archive",                            own,                                  ownSize,                          twoMicrophoneArchiveEntries },
        { "fallback archive, deflated",             fallback,                             (juce::int64) fallback.getSize(), 712 },
        { "1000 bytes after the archive",           followedByZeros (own, 1000),          ownSize,                          twoMicrophoneArchiveEntries },
        { "1011 bytes after the archive",           followedByZeros (own, 1011),          ownSize,                          twoMicrophoneArchiveEntries },
        { "1021 bytes after the archive",           followedByZeros (own, 1021),          ownSize,                          twoMicrophoneArchiveEntries },
        { "900 kB after the archive",               followedByZeros (own, 900000),        ownSize,                          twoMicrophoneArchiveEntries },
        { "more than a megabyte after the archive", followedByZeros (own, 1048576 + 10),  ownSize + 1048576 + 10,           0 },
        { "4 MB without a record",                  juce::MemoryBlock (4000000, true),    4000000,                          0 },
        { "record cut short",                       juce::MemoryBlock (own.getData(), own.getSize() - 10), ownSize - 10,   twoMicrophoneArchiveEntries },
        { "text starting with a record signature",  juce::MemoryBlock (text, sizeof (text) - 1), 22,                        0x6568 },
        { "empty file",                             {},                                   0,                                0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CountingStream in (c.bytes, false);
        const auto location = ZipEndRecord::find (in);

        EXPECT_LE (in.bytesRead, 1048576 + 3 * 22 + 8);
        EXPECT_EQ (location.archiveBytes, c.archiveBytes);
        EXPECT_EQ (location.numEntries, c.numEntries);

        juce::MemoryInputStream whole (c.bytes, false);
        juce::MemoryInputStream source (c.bytes, false);
        juce::SubregionStream archive (&source, 0, location.archiveBytes, false);
        EXPECT_TRUE (viewThroughZipFile (archive) == viewThroughZipFile (whole));
    }
}

// An archive that ends with its record, as every archive the library writes does, costs a few
// kilobytes of reading however large it is, and its entries are the ones juce::ZipFile sees.
TEST (ZipEndRecord, AnArchiveEndingWithItsRecordIsFoundInItsLastBytes)
{
    const auto own = twoMicrophoneArchiveBytes();

    // The entries' bytes lie before the directory, so a large archive is one with a large first entry.
    const auto large = archiveBytes ({ { "large entry", juce::MemoryBlock (3000000, true) } }, 0);

    for (const auto* bytes : { &own, &large })
    {
        CountingStream in (*bytes, false);
        const auto location = ZipEndRecord::find (in);

        EXPECT_LE (in.bytesRead, 8192 + 22 + 8);
        EXPECT_EQ (location.archiveBytes, (juce::int64) bytes->getSize());

        juce::MemoryInputStream whole (*bytes, false);
        juce::ZipFile zip (whole);
        EXPECT_EQ (location.numEntries, zip.getNumEntries());
        EXPECT_GT (location.numEntries, 0);
    }
}

// Bytes after an archive are no part of what a load reads: the archive opens as the bytes before
// them, and its entries load as from the archive alone.
TEST (ZipEndRecord, EntriesLoadFromAnArchiveFollowedByOtherBytes)
{
    const auto position = IrArchiveWriter::allPositionIds()[7];
    const auto mic = getMicrophoneIndex ("57");

    for (const size_t trailer : { (size_t) 0, (size_t) 1011, (size_t) 500000 })
    {
        SCOPED_TRACE (trailer);
        TestFolders folders;
        const auto file = ownArchiveFile (folders.irFolder(), 18);
        ASSERT_TRUE (folders.irFolder().createDirectory());
        ASSERT_NO_FATAL_FAILURE (writeOwn (folders.irFolder(), 18, { "57" }));
        const auto size = file.getSize();
        ASSERT_TRUE (file.appendData (juce::MemoryBlock (trailer, true).getData(), trailer));

        const auto opened = CabinetArchiveFile::open (file);
        ASSERT_TRUE (opened);
        EXPECT_EQ (opened.endRecord.archiveBytes, size);
        EXPECT_EQ (opened.stream->getTotalLength(), size + (juce::int64) trailer);

        const ProcessorEntryReader engine { ProcessorEntryReader::withIdentities };
        juce::AudioBuffer<float> buffer;
        ASSERT_EQ (engine.reader.read (18, mic, position, buffer, 9600), IrEntryReader::Result::decoded);
        EXPECT_EQ (buffer.getSample (0, 1), markerFor (18, mic, IrArchiveWriter::positionIndex (position)));
    }
}
