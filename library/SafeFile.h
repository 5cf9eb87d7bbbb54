#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

//==============================================================================
/** The one way to open a file that comes from outside the program: preset files, the preset index
    "files.xml" and the impulse-response archives; and the one way to write a file of the user's
    whole or not at all (see replaceWhole).

    Anyone can put anything under those names in the shared folders. Opened by name with JUCE's
    streams, a named pipe blocks the opening thread until a writer appears (so a plug-in's
    constructor, and with it a host's plug-in scan, never returns), a device never ends, and a file
    checked by its path may be swapped for another before it is opened. So a file is opened without
    blocking and without becoming anyone's controlling terminal, the open descriptor itself is
    checked, and only a regular file no larger than the caller's limit is read, through that same
    descriptor and never past the size it had when it was checked. The checked file's identity can
    be kept and compared when it is opened again.

    Non-POSIX platforms use JUCE's own file classes with the same limits; a replacement there
    refuses a file marked read-only, and the new file takes the permissions its folder hands down.

    Any thread; each stream is used by one thread at a time.
*/
namespace SafeFile
{
    /** What tells one file from another, as it was when it was opened: its device and file number,
        size and modification time. Two identities are equal only when all four are. */
    struct Identity
    {
        juce::uint64 device = 0, fileNumber = 0;
        juce::int64 size = -1;
        juce::int64 modificationTime = 0;   // nanoseconds since the epoch

        /** False for a default identity, which names no file. */
        bool isKnown() const noexcept { return size >= 0; }

        bool operator== (const Identity& other) const noexcept
        {
            return device == other.device && fileNumber == other.fileNumber
                && size == other.size && modificationTime == other.modificationTime;
        }

        bool operator!= (const Identity& other) const noexcept { return ! operator== (other); }
    };

    /** Whether the last part of the path may be a symbolic link. */
    enum class Links { follow, refuse };

    /** A regular file opened for reading; its length is the size it had when it was opened. */
    class Stream : public juce::InputStream
    {
    public:
        ~Stream() override;

        const Identity& getIdentity() const noexcept { return identity; }

        juce::int64 getTotalLength() override { return identity.size; }
        bool isExhausted() override           { return position >= identity.size; }
        juce::int64 getPosition() override    { return position; }
        bool setPosition (juce::int64 newPosition) override;
        int read (void* destination, int maximumBytes) override;

    private:
        friend std::unique_ptr<Stream> open (const juce::File&, juce::int64, Links);

        struct Handle;
        Stream (std::unique_ptr<Handle>, const Identity&);

        std::unique_ptr<Handle> handle;
        Identity identity;
        juce::int64 position = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Stream)
    };

    /** The file opened for reading, or nullptr when it cannot be opened, is anything but a regular
        file (a folder, a pipe, a socket, a device), is larger than maximumBytes, or is a symbolic
        link and links are refused. Never blocks on what the file is.
    */
    std::unique_ptr<Stream> open (const juce::File& file, juce::int64 maximumBytes, Links links = Links::follow);

    /** Reads a whole file opened as open() does into the block. False, with the block empty, when
        it could not be opened.
    */
    bool readWhole (const juce::File& file, size_t maximumBytes, Links links, juce::MemoryBlock& destination);

    //==============================================================================
    /** The stream a replacement file is written through. A buffered file stream keeps what it is
        given and writes it only when its buffer fills or is flushed, so a write that fails then (a
        full disk, a file-size limit) shows in no call's result; juce::FileOutputStream does not
        even record a write the system cut short. This stream's status records every failure, and
        replaceWhole asks it before it trusts the file.

        One thread at a time.
    */
    class OutputStream : public juce::OutputStream
    {
    public:
        /** Ok while every byte given so far and flushed has reached the file. Once failed it stays
            failed, and the stream takes nothing more. */
        virtual juce::Result getStatus() const = 0;

        /** The real stream: a new file created for writing (never one that exists, nor through a
            link), readable and writable by its owner only, with a 32768-byte buffer; flushing
            writes the buffer out and syncs the file to the disk. Null when the file cannot be
            created. */
        static std::unique_ptr<OutputStream> open (const juce::File& file);

        /** How replaceWhole opens the stream to its temporary file; tests put in one that fails. */
        using Opener = std::function<std::unique_ptr<OutputStream> (const juce::File&)>;
    };

    /** Writes the new content of a file: true when it wrote it all. */
    using Writer = std::function<bool (juce::OutputStream&)>;

    /** The two steps that put a finished replacement in place: renaming it over the file it
        replaces, then syncing the folder that holds them, so that the new name, and not only the
        new bytes, survives a power cut. Tests put in steps that fail or that watch the order.

        Any thread.
    */
    struct Placement
    {
        /** Renames the file over the other one in the same folder in one step (::rename), so that
            the name holds the old file or the new one and never neither. */
        std::function<juce::Result (const juce::File& from, const juce::File& to)> rename;

        /** Makes the folder's entries reach the disk (fsync on the folder). A folder this process
            may not open for reading, or a file system that cannot sync a folder, counts as synced:
            nothing more can be done there. */
        std::function<juce::Result (const juce::File& folder)> syncFolder;

        /** The system's own steps. */
        static Placement system();
    };

    /** The two calls that give a replacement, through its open descriptor, the mode and the owner
        of the file it replaces. Each answers 0 when done, or the error number the system gave
        (errno). Tests put in calls that fail as a file system that keeps no permissions does.

        Any thread.
    */
    struct Access
    {
        /** Sets the permission bits (::fchmod). */
        std::function<int (int descriptor, juce::uint32 mode)> changeMode;

        /** Sets the owner and the group (::fchown); (juce::uint32) -1 leaves either as it is. */
        std::function<int (int descriptor, juce::uint32 owner, juce::uint32 group)> changeOwner;

        /** The system's own calls. */
        static Access system();
    };

    /** Replaces the target with what the writer writes, whole or not at all, and keeps what the
        user set on the file.

        The file replaced is the target itself or, when the target is a symbolic link, the file
        at the end of its chain of links: the links stay links and lead to the new content. A
        link is followed only when it belongs to this process's user or to the owner of the folder
        that holds it (anyone else able to put a link there could have the file written wherever
        this process may write). A link that leads to no file gets one, when the folder it leads
        to exists. A named pipe, a device or a socket, at the target's name or where its links
        end, holds nothing of the user's to keep and is never written through: the target's own
        name gets a regular file in its place.

        The content goes to a new hidden file beside the file replaced (with an extension of its
        own, so that no folder scan lists it), which only its owner can open when it is made.
        Before the content goes in, that file takes the old file's permission bits (read, write,
        execute), and its owner and group where the system allows (see Access); a file where
        there was none (or only a special file) is made readable and writable by its owner and
        readable by everyone else, less the process's umask. That is done as far as the file
        system lets it: one that keeps no permissions or owners (an SMB share through FUSE, NFS
        with an owner it cannot map) refuses, and the content is written all the same; a mode that
        cannot be given leaves the file open to its owner alone, as it was made. The stream is
        flushed and asked whether every byte reached the disk, and only then is the new file
        renamed over the old one and the folder synced (see Placement).

        Refused, before anything is made: the empty path, a folder, a missing folder, a chain of
        links that is not followed, does not end (a loop, more than 40 links) or ends in a
        missing folder, and a file the user may not write: one without a write permission bit
        for anyone, or without the owner's when this process's user owns it (so that a file made
        read-only is refused even to root, whom the system lets write any file), or one that
        access() says this user may not write.

        A refused target, a stream that cannot be opened, a writer that fails, a write that fails
        at any point (a full disk included) or a rename that fails (across devices, as on some
        network drives) leaves the target exactly as it was (a missing target stays missing) and
        nothing beside it. True when the target was replaced and its folder synced; false as well,
        with the new content already in place, when only the folder's sync failed, since that
        content may not survive a power cut.

        The stream stays replaceWhole's: whatever the writer lets write to it (an audio format
        writer, which writes its header once more when it is deleted) must be gone before the
        writer returns. Any thread.
    */
    bool replaceWhole (const juce::File& target, const Writer& writer, const OutputStream::Opener& open = OutputStream::open,
                       const Placement& placement = Placement::system(), const Access& access = Access::system());

    /** replaceWhole with a block of bytes as the new content. Any thread. */
    bool replaceWithData (const juce::File& target, const void* data, size_t numBytes,
                          const OutputStream::Opener& open = OutputStream::open, const Access& access = Access::system());
}
