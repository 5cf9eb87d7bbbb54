#include "common/FullDisk.h"
#include "common/SpecialFiles.h"
#include "common/TestFolders.h"
#include "library/SafeFile.h"

#include <gtest/gtest.h>

namespace
{
    constexpr juce::int64 limit = 64;

    struct Shape
    {
        const char* name;
        std::function<juce::File (const juce::File& folder)> make;   // the path to open
        SafeFile::Links links;
        bool opens;
    };

    juce::File writeBytes (const juce::File& file, size_t size)
    {
        juce::MemoryBlock bytes (size);

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) ('a' + i % 26);

        // JUCE deletes the file when asked to replace it with nothing.
        if (size == 0)
            file.create();
        else
            file.replaceWithData (bytes.getData(), bytes.getSize());

        return file;
    }

    std::string asText (const juce::MemoryBlock& block)
    {
        return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    juce::File link (const juce::File& folder, const juce::File& target)
    {
        const auto file = folder.getChildFile ("link");
        target.createSymbolicLink (file, true);
        return file;
    }

    const Shape shapes[] = {
        { "regular file",                  [] (const juce::File& f) { return writeBytes (f.getChildFile ("a"), 10); },                  SafeFile::Links::follow, true },
        { "empty file",                    [] (const juce::File& f) { return writeBytes (f.getChildFile ("a"), 0); },                   SafeFile::Links::follow, true },
        { "file of exactly the limit",     [] (const juce::File& f) { return writeBytes (f.getChildFile ("a"), limit); },               SafeFile::Links::follow, true },
        { "file one byte over the limit",  [] (const juce::File& f) { return writeBytes (f.getChildFile ("a"), limit + 1); },           SafeFile::Links::follow, false },
        { "link to a file, links followed", [] (const juce::File& f) { return link (f, writeBytes (f.getChildFile ("a"), 10)); },       SafeFile::Links::follow, true },
        { "link to a file, links refused", [] (const juce::File& f) { return link (f, writeBytes (f.getChildFile ("a"), 10)); },        SafeFile::Links::refuse, false },
        { "named pipe",                    [] (const juce::File& f) { SpecialFiles::makeNamedPipe (f.getChildFile ("p")); return f.getChildFile ("p"); }, SafeFile::Links::follow, false },
        { "link to a named pipe",          [] (const juce::File& f) { SpecialFiles::makeNamedPipe (f.getChildFile ("p")); return link (f, f.getChildFile ("p")); }, SafeFile::Links::follow, false },
        { "link to a device that never ends", [] (const juce::File& f) { return link (f, juce::File ("/dev/zero")); },                  SafeFile::Links::follow, false },
        { "link to an empty device",       [] (const juce::File& f) { return link (f, juce::File ("/dev/null")); },                     SafeFile::Links::follow, false },
        { "folder",                        [] (const juce::File& f) { f.getChildFile ("d").createDirectory(); return f.getChildFile ("d"); }, SafeFile::Links::follow, false },
        { "dangling link",                 [] (const juce::File& f) { return link (f, f.getChildFile ("gone")); },                      SafeFile::Links::follow, false },
        { "missing file",                  [] (const juce::File& f) { return f.getChildFile ("missing"); },                             SafeFile::Links::follow, false },
    };
}

// Whatever lies under a name, opening it returns at once, and only a regular file within the limit
// (not a link where links are refused) is read, whole.
TEST (SafeFile, OpensOnlyRegularFilesWithinTheLimitAndNeverBlocks)
{
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        TestFolders folders;
        const auto folder = folders.root.getChildFile ("shape");
        ASSERT_TRUE (folder.createDirectory());
        const auto file = shape.make (folder);

        bool opened = false, read = false;
        juce::MemoryBlock bytes;

        EXPECT_TRUE (SpecialFiles::finishesWithin (SpecialFiles::generousBound,
                                                   [&]
                                                   {
                                                       opened = SafeFile::open (file, limit, shape.links) != nullptr;
                                                       read = SafeFile::readWhole (file, (size_t) limit, shape.links, bytes);
                                                   },
                                                   [&] { SpecialFiles::releasePipe (folder.getChildFile ("p")); }));

        EXPECT_EQ (opened, shape.opens);
        EXPECT_EQ (read, shape.opens);

        if (shape.opens)
        {
            juce::MemoryBlock expected;
            ASSERT_TRUE (file.loadFileAsData (expected));
            EXPECT_EQ (asText (bytes), asText (expected));
        }
        else
        {
            EXPECT_EQ (bytes.getSize(), (size_t) 0);
        }
    }
}

// A file that grows after it was checked is read only as far as it reached then.
TEST (SafeFile, ReadsNoFurtherThanTheCheckedSize)
{
    TestFolders folders;
    const auto file = writeBytes (folders.root.getChildFile ("growing"), 10);

    auto stream = SafeFile::open (file, limit);
    ASSERT_NE (stream, nullptr);
    ASSERT_TRUE (file.appendText (juce::String::repeatedString ("x", 1000)));

    juce::MemoryBlock bytes;
    EXPECT_EQ (stream->readIntoMemoryBlock (bytes), (size_t) 10);
    EXPECT_TRUE (stream->isExhausted());

    // Positioning works like any file stream's, within the checked size.
    EXPECT_TRUE (stream->setPosition (3));
    char c = 0;
    EXPECT_EQ (stream->read (&c, 1), 1);
    EXPECT_EQ (c, 'd');
    stream->setPosition (1000);
    EXPECT_EQ (stream->getPosition(), 10);
    EXPECT_EQ (stream->read (&c, 1), 0);
}

// The identity tells the file that was opened from anything put under its name since.
TEST (SafeFile, IdentityChangesWithTheFileUnderTheName)
{
    struct Change
    {
        const char* name;
        std::function<void (const juce::File&)> apply;
        bool sameFile;
    };

    const Change changes[] = {
        { "nothing",                          [] (const juce::File&) {},                                            true },
        { "read again",                       [] (const juce::File& f) { juce::MemoryBlock b; f.loadFileAsData (b); }, true },
        { "replaced by a copy of itself",     [] (const juce::File& f)
                                              {
                                                  const auto copy = f.getSiblingFile ("copy");
                                                  f.copyFileTo (copy);
                                                  copy.setLastModificationTime (f.getLastModificationTime());
                                                  copy.moveFileTo (f);
                                              },                                                                    false },
        { "grown in place",                   [] (const juce::File& f) { f.appendText ("x"); },                     false },
        { "modification time changed",        [] (const juce::File& f) { f.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)); }, false },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        TestFolders folders;
        const auto file = writeBytes (folders.root.getChildFile ("archive"), 20);

        const auto before = SafeFile::open (file, limit);
        ASSERT_NE (before, nullptr);
        EXPECT_TRUE (before->getIdentity().isKnown());

        change.apply (file);

        const auto after = SafeFile::open (file, limit);
        ASSERT_NE (after, nullptr);
        EXPECT_EQ (before->getIdentity() == after->getIdentity(), change.sameFile);
    }

    EXPECT_FALSE (SafeFile::Identity().isKnown());
}

//==============================================================================
namespace
{
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    juce::MemoryBlock pattern (size_t size, char first)
    {
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            block[i] = (char) (first + (char) (i % 23));

        return block;
    }

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            names.add (file.getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }
}

// However the write fails, the old file keeps every byte, a new name gets no file, and nothing is
// left beside either; with room enough the same streams write the file whole.
TEST (SafeFile, AReplacementThatFailsChangesNothing)
{
    using Failure = FullDisk::Stream::Failure;
    const auto content = pattern (1579, 'a');

    struct Way
    {
        const char* name;
        SafeFile::OutputStream::Opener open;
        SafeFile::Writer writer;
    };

    const auto writeContent = [&content] (juce::OutputStream& s) { return s.write (content.getData(), content.getSize()); };

    const Way failing[] = {
        { "full at the flush, nothing reaches the disk", FullDisk::Stream::opener (0), writeContent },
        { "full at the flush, 100 bytes reach the disk", FullDisk::Stream::opener (100), writeContent },
        { "full one byte short", FullDisk::Stream::opener (1578), writeContent },
        { "a write fails at once", FullDisk::Stream::opener (100, Failure::atWrite), writeContent },
        { "the stream cannot be opened", [] (const juce::File&) { return std::unique_ptr<SafeFile::OutputStream>(); }, writeContent },
        { "the writer fails", SafeFile::OutputStream::open, [&content] (juce::OutputStream& s) { s.write (content.getData(), 10); return false; } },
    };

    for (const auto& way : failing)
    {
        for (const bool existing : { true, false })
        {
            SCOPED_TRACE (juce::String (way.name) + (existing ? ", over a file" : ", a new name"));
            TestFolders folders;
            const auto folder = folders.root.getChildFile ("presets");
            ASSERT_TRUE (folder.createDirectory());
            const auto target = folder.getChildFile ("Lead.preset");
            const auto old = pattern (1500, 'A');

            if (existing)
            {
                ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));
            }

            EXPECT_FALSE (SafeFile::replaceWhole (target, way.writer, way.open));

            if (existing)
            {
                EXPECT_EQ (bytesOf (target), old);
            }

            EXPECT_EQ (namesIn (folder), existing ? juce::StringArray ({ "Lead.preset" }) : juce::StringArray());
        }
    }

    for (const auto& open : { FullDisk::Stream::opener (content.getSize()), SafeFile::OutputStream::Opener (SafeFile::OutputStream::open) })
    {
        TestFolders folders;
        const auto target = folders.root.getChildFile ("Lead.preset");
        ASSERT_TRUE (target.replaceWithText ("old"));

        EXPECT_TRUE (SafeFile::replaceWhole (target, writeContent, open));
        EXPECT_EQ (bytesOf (target), content);
        EXPECT_EQ (namesIn (folders.root), juce::StringArray ({ "Lead.preset", "common", "documents", "user" }));
    }
}

// Targets that cannot be written are refused before anything is made.
TEST (SafeFile, AReplacementRefusesTargetsItCannotWrite)
{
    TestFolders folders;
    const auto plainFile = folders.root.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    const auto before = namesIn (folders.root);

    for (const auto& target : { juce::File(), folders.documents(), plainFile.getChildFile ("below"),
                                folders.root.getChildFile ("missing/deeper/file") })
    {
        SCOPED_TRACE (target.getFullPathName());
        EXPECT_FALSE (SafeFile::replaceWithData (target, "data", 4));
    }

    EXPECT_EQ (namesIn (folders.root), before);
    EXPECT_EQ (plainFile.loadFileAsString(), "x");
}

// The file being written is hidden and named so that no scan for the target's extension lists it.
TEST (SafeFile, TheFileBeingWrittenIsNoneAScanLists)
{
    TestFolders folders;
    const auto target = folders.documents().getChildFile ("Lead.preset");
    juce::StringArray whileWriting;

    EXPECT_TRUE (SafeFile::replaceWhole (target, [&] (juce::OutputStream& s)
                                         {
                                             whileWriting = namesIn (folders.documents());
                                             return s.writeText ("state", false, false, nullptr);
                                         }));

    ASSERT_EQ (whileWriting.size(), 1);
    EXPECT_TRUE (whileWriting[0].startsWith ("."));
    EXPECT_FALSE (whileWriting[0].endsWith (".preset"));
    EXPECT_EQ (target.loadFileAsString(), "state");
}

// A real file that reaches the limit on file sizes: the system writes the first bytes and refuses
// the rest. A file stream that does not carry on after a short write takes that for success (JUCE's
// own File::replaceWithData leaves a file cut to the limit); the replacement must see the failure.
TEST (SafeFile, AFileCutShortBySizeLimitIsNoReplacement)
{
    TestFolders folders;
    const auto target = folders.root.getChildFile ("Lead.preset");
    const auto fresh = folders.root.getChildFile ("Fresh.preset");
    const auto old = pattern (1579, 'A');
    const auto content = pattern (1579, 'a');
    ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));

    bool replaced = true, created = true;

    {
        FullDisk::SizeLimit limit (100);
        ASSERT_TRUE (limit.isActive());
        replaced = SafeFile::replaceWithData (target, content.getData(), content.getSize());
        created = SafeFile::replaceWithData (fresh, content.getData(), content.getSize());
    }

    EXPECT_FALSE (replaced);
    EXPECT_FALSE (created);
    EXPECT_EQ (bytesOf (target), old);
    EXPECT_FALSE (fresh.exists());
    EXPECT_EQ (namesIn (folders.root), juce::StringArray ({ "Lead.preset", "common", "documents", "user" }));
}
