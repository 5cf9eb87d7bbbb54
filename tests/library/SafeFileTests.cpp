#include "common/FullDisk.h"
#include "common/SpecialFiles.h"
#include "common/TestFolders.h"
#include "library/SafeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <iostream>
#include <map>
#include <system_error>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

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

    /** The system's placement with a rename that fails as it does across devices (some network
        and shared-folder drives), where JUCE's replacement falls back on copying. */
    SafeFile::Placement withRenameAcrossDevices()
    {
        auto placement = SafeFile::Placement::system();
        placement.rename = [] (const juce::File&, const juce::File&)
        {
            return juce::Result::fail (std::error_code (EXDEV, std::generic_category()).message());
        };
        return placement;
    }
}

// However the write or the rename fails, the old file keeps every byte, a new name gets no file,
// and nothing is left beside either; with room enough the same streams write the file whole.
TEST (SafeFile, AReplacementThatFailsChangesNothing)
{
    using Failure = FullDisk::Stream::Failure;
    const auto content = pattern (1579, 'a');

    struct Way
    {
        const char* name;
        SafeFile::OutputStream::Opener open;
        SafeFile::Writer writer;
        SafeFile::Placement placement = SafeFile::Placement::system();
    };

    const auto writeContent = [&content] (juce::OutputStream& s) { return s.write (content.getData(), content.getSize()); };

    const Way failing[] = {
        { "full at the flush, nothing reaches the disk", FullDisk::Stream::opener (0), writeContent },
        { "full at the flush, 100 bytes reach the disk", FullDisk::Stream::opener (100), writeContent },
        { "full one byte short", FullDisk::Stream::opener (1578), writeContent },
        { "a write fails at once", FullDisk::Stream::opener (100, Failure::atWrite), writeContent },
        { "the stream cannot be opened", [] (const juce::File&) { return std::unique_ptr<SafeFile::OutputStream>(); }, writeContent },
        { "the writer fails", SafeFile::OutputStream::open, [&content] (juce::OutputStream& s) { s.write (content.getData(), 10); return false; } },
        { "the rename fails across devices", SafeFile::OutputStream::open, writeContent, withRenameAcrossDevices() },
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

            EXPECT_FALSE (SafeFile::replaceWhole (target, way.writer, way.open, way.placement));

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

// Nobody but its owner can open the file being written before it has the permissions it is to
// have: one who opened it then could read what is written afterwards. The stream makes it private,
// and a private file's replacement stays so while its content is written.
TEST (SafeFile, TheFileBeingWrittenIsOpenToNoMoreThanItsOwner)
{
    TestFolders folders;
    const auto modeOf = [] (const juce::File& file)
    {
        struct stat info {};
        EXPECT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
        return info.st_mode & 07777;
    };

    const auto made = folders.documents().getChildFile ("made.tmp");
    ASSERT_TRUE (folders.documents().createDirectory());
    ASSERT_NE (SafeFile::OutputStream::open (made), nullptr);
    EXPECT_EQ (modeOf (made), 0600u);

    const auto target = folders.documents().getChildFile ("Lead.preset");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
    juce::Array<mode_t> whileWriting;

    EXPECT_TRUE (SafeFile::replaceWhole (target, [&] (juce::OutputStream& s)
                                         {
                                             for (const auto& f : folders.documents().findChildFiles (juce::File::findFiles, false, ".*"))
                                                 whileWriting.add (modeOf (f));

                                             return s.writeText ("state", false, false, nullptr);
                                         }));

    EXPECT_EQ (whileWriting, juce::Array<mode_t> { 0600 });
    EXPECT_EQ (modeOf (target), 0600u);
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

//==============================================================================
namespace
{
    /** A file's mode, owner and group as "0600 0:0". */
    std::string attributesOf (mode_t mode, uid_t owner, gid_t group)
    {
        return juce::String::formatted ("%04o ", (unsigned) (mode & 07777)).toStdString()
             + std::to_string (owner) + ":" + std::to_string (group);
    }

    /** A regular file's content, short enough to read in a failure. */
    std::string describeContent (const juce::MemoryBlock& bytes)
    {
        const auto text = asText (bytes);
        return "file of " + std::to_string (text.size()) + " bytes \"" + text.substr (0, 8) + "...\" #"
             + std::to_string (std::hash<std::string>() (text));
    }

    /** Every entry below the folder, hidden ones included, as its attributes and content (a link's
        content is its text): what a replacement must leave as it was, but for the one file it
        replaces. */
    std::map<std::string, std::string> entriesBelow (const juce::File& folder)
    {
        std::map<std::string, std::string> entries;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        {
            const auto path = file.getFullPathName();
            struct stat info {};

            if (::lstat (path.toRawUTF8(), &info) != 0)
                continue;

            std::string content;

            if (S_ISLNK (info.st_mode))
            {
                char text[PATH_MAX];
                const auto length = ::readlink (path.toRawUTF8(), text, sizeof (text));
                content = "link to " + std::string (text, (size_t) juce::jmax ((ssize_t) 0, length));
            }
            else if (S_ISREG (info.st_mode))
            {
                content = describeContent (bytesOf (file));
            }
            else
            {
                content = S_ISDIR (info.st_mode) ? "folder" : "other";
            }

            entries[file.getRelativePathFrom (folder).toStdString()] = attributesOf (info.st_mode, info.st_uid, info.st_gid) + " " + content;
        }

        return entries;
    }

    juce::File writeFile (const juce::File& file, const juce::MemoryBlock& bytes, mode_t mode)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0);
        return file;
    }

    void makeLink (const juce::File& link, const char* text)
    {
        link.getParentDirectory().createDirectory();
        EXPECT_EQ (::symlink (text, link.getFullPathName().toRawUTF8()), 0) << text;
    }

    void giveAway (const juce::File& file)
    {
        EXPECT_EQ (::lchown (file.getFullPathName().toRawUTF8(), 4321, 4321), 0);
    }

    mode_t processUmask()
    {
        const auto mask = ::umask (0);
        ::umask (mask);
        return mask;
    }
}

// What the user set on a file outlives its replacement: the permission bits, the owner and group,
// a symbolic link (the file it leads to is replaced, and the link stays a link), and a file made
// read-only, which is refused. A link to a special file is replaced itself, and the special file
// is never written through. Nothing else below the folder changes, and nothing is left beside.
TEST (SafeFile, AReplacementKeepsWhatTheUserSetOnTheFile)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& folder)> make;   // lays out the folder; the target is "presets/Lead.preset"
        const char* replaced;                                   // the file that takes the new content; nullptr: refused
        bool asRoot = false;                                    // the case needs root's rights to be laid out
    };

    const auto old = pattern (8192, 'A');
    const auto content = pattern (49152, 'a');
    const auto lead = [&old] (const juce::File& f, mode_t mode) { return writeFile (f.getChildFile ("presets/Lead.preset"), old, mode); };
    const auto stored = [&old] (const juce::File& f, mode_t mode) { return writeFile (f.getChildFile ("store/Real.preset"), old, mode); };
    const auto leadLink = [] (const juce::File& f, const char* text) { makeLink (f.getChildFile ("presets/Lead.preset"), text); };

    const Case cases[] = {
        { "a private file (0600)",           [&] (const juce::File& f) { lead (f, 0600); },                      "presets/Lead.preset" },
        { "a file everyone reads (0644)",    [&] (const juce::File& f) { lead (f, 0644); },                      "presets/Lead.preset" },
        { "a file its group writes (0664)",  [&] (const juce::File& f) { lead (f, 0664); },                      "presets/Lead.preset" },
        { "another user's file (0640)",      [&] (const juce::File& f) { giveAway (lead (f, 0640)); },           "presets/Lead.preset", true },
        { "another user's file, read-only for its owner, its group writes (0464)",
                                             [&] (const juce::File& f) { giveAway (lead (f, 0464)); },           "presets/Lead.preset", true },
        { "a read-only file (0444)",         [&] (const juce::File& f) { lead (f, 0444); },                      nullptr },
        { "our file, read-only for us, its group writes (0464)",
                                             [&] (const juce::File& f) { lead (f, 0464); },                      nullptr },
        { "a new name",                      [] (const juce::File& f) { f.getChildFile ("presets").createDirectory(); }, "presets/Lead.preset" },
        { "a link to a private file in another folder",
                                             [&] (const juce::File& f) { stored (f, 0600); leadLink (f, "../store/Real.preset"); }, "store/Real.preset" },
        { "a chain of links, relative then absolute",
                                             [&] (const juce::File& f)
                                             {
                                                 const auto real = stored (f, 0640);
                                                 leadLink (f, "Middle.preset");
                                                 makeLink (f.getChildFile ("presets/Middle.preset"), real.getFullPathName().toRawUTF8());
                                             },                                                                   "store/Real.preset" },
        { "a link to a read-only file",      [&] (const juce::File& f) { stored (f, 0444); leadLink (f, "../store/Real.preset"); }, nullptr },
        { "a link to no file, in a folder that exists",
                                             [&] (const juce::File& f) { f.getChildFile ("store").createDirectory(); leadLink (f, "../store/New.preset"); }, "store/New.preset" },
        { "a link to no file, in a missing folder",
                                             [&] (const juce::File& f) { leadLink (f, "../missing/New.preset"); }, nullptr },
        { "links in a loop",                 [&] (const juce::File& f) { leadLink (f, "Other.preset"); makeLink (f.getChildFile ("presets/Other.preset"), "Lead.preset"); }, nullptr },
        { "a link to a named pipe",          [&] (const juce::File& f) { SpecialFiles::makeNamedPipe (f.getChildFile ("store/pipe")); leadLink (f, "../store/pipe"); }, "presets/Lead.preset" },
        { "another user's link in our folder",
                                             [&] (const juce::File& f)
                                             {
                                                 stored (f, 0644);
                                                 leadLink (f, "../store/Real.preset");
                                                 giveAway (f.getChildFile ("presets/Lead.preset"));
                                             },                                                                   nullptr, true },
    };

    const auto newFile = attributesOf (0644 & ~processUmask(), ::geteuid(), ::getegid());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.asRoot && ::geteuid() != 0)
        {
            std::cout << "[ SKIPPED  ] " << c.name << ": needs root\n";
            continue;
        }

        TestFolders folders;
        const auto folder = folders.root.getChildFile ("files");
        ASSERT_TRUE (folder.createDirectory());
        c.make (folder);
        const auto before = entriesBelow (folder);

        const auto replaced = SafeFile::replaceWithData (folder.getChildFile ("presets/Lead.preset"), content.getData(), content.getSize());

        // The replaced file keeps its mode, owner and group; a new one, or one in place of a
        // link that leads to no file of the user's, gets a new file's.
        auto expected = before;

        if (c.replaced != nullptr)
        {
            auto& entry = expected[c.replaced];
            const auto kept = entry.find (" file of ");
            entry = (kept == std::string::npos ? newFile : entry.substr (0, kept)) + " " + describeContent (content);
        }

        EXPECT_EQ (replaced, c.replaced != nullptr);
        EXPECT_EQ (entriesBelow (folder), expected);
    }
}

namespace
{
    /** The system's calls, but for those that fail with the error given, as a file system that
        keeps no permissions or owners answers; counts the calls that failed. */
    SafeFile::Access withFailingAccess (bool modeFails, bool ownerFails, int error, int& failures)
    {
        auto access = SafeFile::Access::system();

        if (modeFails)
            access.changeMode = [error, &failures] (int, juce::uint32) { ++failures; return error; };

        if (ownerFails)
            access.changeOwner = [error, &failures] (int, juce::uint32, juce::uint32) { ++failures; return error; };

        return access;
    }
}

// A file system that keeps no permissions or owners refuses to set them (an SMB share through FUSE
// answers ENOTSUP or ENOSYS, NFSv4 with an owner it cannot map EINVAL, FAT EPERM): the content is
// saved all the same, and nothing is left beside it. A mode that is refused leaves the new file
// open to its owner alone, as it was made; a file made read-only is still refused.
TEST (SafeFile, AFileSystemThatKeepsNoPermissionsStillTakesTheContent)
{
    struct File
    {
        const char* name;
        int mode;              // the file replaced; -1: a new name
        bool givenAway;        // the file is another user's, so that its owner is set too
        bool refused;
    };

    const File files[] = {
        { "over a file everyone reads (0644)", 0644, false, false },
        { "over another user's file (0640)",   0640, true,  false },
        { "a new name",                         -1,  false, false },
        { "over a read-only file (0444)",      0444, false, true },
    };

    struct Failing
    {
        const char* name;
        bool mode, owner;
    };

    const Failing failings[] = { { "the mode", true, false }, { "the owner", false, true }, { "the mode and the owner", true, true } };

    const auto old = pattern (1500, 'A');
    const auto content = pattern (1579, 'a');
    const auto newMode = 0644 & ~processUmask();

    for (const auto& file : files)
    {
        if (file.givenAway && ::geteuid() != 0)
        {
            std::cout << "[ SKIPPED  ] " << file.name << ": needs root\n";
            continue;
        }

        for (const auto& failing : failings)
        {
            for (const int error : { ENOTSUP, ENOSYS, EINVAL, EPERM })
            {
                SCOPED_TRACE (juce::String (file.name) + ", setting " + failing.name + " fails with "
                              + std::error_code (error, std::generic_category()).message());
                TestFolders folders;
                const auto folder = folders.root.getChildFile ("share");
                ASSERT_TRUE (folder.createDirectory());
                const auto target = folder.getChildFile ("Lead.preset");

                if (file.mode >= 0)
                    writeFile (target, old, (mode_t) file.mode);

                if (file.givenAway)
                    giveAway (target);

                struct stat before {};
                const auto existed = ::lstat (target.getFullPathName().toRawUTF8(), &before) == 0;

                int failures = 0;
                const auto replaced = SafeFile::replaceWhole (target,
                                                              [&content] (juce::OutputStream& s) { return s.write (content.getData(), content.getSize()); },
                                                              SafeFile::OutputStream::open, SafeFile::Placement::system(),
                                                              withFailingAccess (failing.mode, failing.owner, error, failures));

                EXPECT_EQ (replaced, ! file.refused);
                EXPECT_EQ (namesIn (folder), juce::StringArray ({ "Lead.preset" }));

                if (file.refused)
                {
                    EXPECT_EQ (bytesOf (target), old);
                    EXPECT_EQ (failures, 0);
                    continue;
                }

                EXPECT_EQ (bytesOf (target), content);

                // The failing calls were made: the owner's only where there is another owner to keep.
                if (failing.mode || file.givenAway)
                {
                    EXPECT_GT (failures, 0);
                }

                struct stat after {};
                EXPECT_EQ (::lstat (target.getFullPathName().toRawUTF8(), &after), 0);
                const auto ownerKept = ! failing.owner && existed;
                EXPECT_EQ (attributesOf (after.st_mode, after.st_uid, after.st_gid),
                           attributesOf (failing.mode ? 0600 : (existed ? before.st_mode : newMode),
                                         ownerKept ? before.st_uid : ::geteuid(),
                                         ownerKept ? before.st_gid : ::getegid()));
            }
        }
    }
}

// A save reported as done survives a power cut: the folder that holds the replaced file (the end
// of a link's chain, not the link's folder) is synced once the new name is in it. A sync that fails
// is no save, though the content is in place by then.
TEST (SafeFile, TheFolderIsSyncedAfterTheRename)
{
    struct Case
    {
        const char* name;
        const char* link;      // the target links here, or nullptr
        const char* replaced;  // relative to the test folder
    };

    const Case cases[] = {
        { "a file",                         nullptr,                 "presets/Lead.preset" },
        { "a link to a file in a folder of its own", "../store/Real.preset", "store/Real.preset" },
    };

    for (const auto& c : cases)
    {
        for (const bool syncFails : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (syncFails ? ", the sync fails" : ""));
            TestFolders folders;
            const auto folder = folders.root.getChildFile ("files");
            const auto target = writeFile (folder.getChildFile ("presets/Lead.preset"), pattern (100, 'A'), 0644);

            if (c.link != nullptr)
            {
                writeFile (folder.getChildFile (c.replaced), pattern (100, 'A'), 0644);
                ASSERT_TRUE (target.deleteFile());
                makeLink (target, c.link);
            }

            const auto system = SafeFile::Placement::system();
            std::vector<std::string> steps;
            SafeFile::Placement watched;

            watched.rename = [&] (const juce::File& from, const juce::File& to)
            {
                steps.push_back ("rename to " + to.getRelativePathFrom (folder).toStdString()
                                 + (from.getParentDirectory() == to.getParentDirectory() ? " from beside it" : " from elsewhere"));
                return system.rename (from, to);
            };

            watched.syncFolder = [&] (const juce::File& synced)
            {
                steps.push_back ("sync " + synced.getRelativePathFrom (folder).toStdString() + " holding "
                                 + folder.getChildFile (c.replaced).loadFileAsString().substring (0, 3).toStdString());
                return syncFails ? juce::Result::fail ("Input/output error") : system.syncFolder (synced);
            };

            EXPECT_EQ (SafeFile::replaceWhole (target, [] (juce::OutputStream& s) { return s.writeText ("new", false, false, nullptr); },
                                               SafeFile::OutputStream::open, watched),
                       ! syncFails);

            const auto replacedFolder = folder.getChildFile (c.replaced).getParentDirectory().getRelativePathFrom (folder).toStdString();
            EXPECT_EQ (steps, (std::vector<std::string> { "rename to " + std::string (c.replaced) + " from beside it",
                                                          "sync " + replacedFolder + " holding new" }));
            EXPECT_EQ (folder.getChildFile (c.replaced).loadFileAsString(), "new");
            EXPECT_EQ (target.isSymbolicLink(), c.link != nullptr);
        }
    }

    // The system's own sync takes a folder, and tells one that is gone.
    TestFolders folders;
    EXPECT_TRUE (SafeFile::Placement::system().syncFolder (folders.root).wasOk());
    EXPECT_TRUE (SafeFile::Placement::system().syncFolder (folders.root.getChildFile ("gone")).failed());
}
