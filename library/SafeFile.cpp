#include "library/SafeFile.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC || JUCE_ANDROID
 #define TARNWICK_SAFE_FILE_POSIX 1
 #include <cerrno>
 #include <climits>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#else
 #define TARNWICK_SAFE_FILE_POSIX 0
 #include <filesystem>
#endif

namespace
{
    // As many as the system follows before it calls a chain of links a loop.
    constexpr int maximumLinks = 40;
}

#if TARNWICK_SAFE_FILE_POSIX

struct SafeFile::Stream::Handle
{
    explicit Handle (int fd) noexcept : descriptor (fd) {}
    ~Handle() { ::close (descriptor); }

    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE (Handle)
};

namespace
{
    juce::int64 modificationTimeOf (const struct stat& info) noexcept
    {
       #if JUCE_MAC
        const auto& time = info.st_mtimespec;
       #else
        const auto& time = info.st_mtim;
       #endif
        return (juce::int64) time.tv_sec * 1000000000 + (juce::int64) time.tv_nsec;
    }

    /** The failure the last system call reported through errno. */
    juce::Result lastSystemError()
    {
        return juce::Result::fail (std::error_code (errno, std::generic_category()).message());
    }

    /** ::open, tried again while a signal interrupts it. */
    int openRetrying (const char* path, int flags, mode_t mode = 0)
    {
        int fd;

        do
            fd = ::open (path, flags, mode);
        while (fd < 0 && errno == EINTR);

        return fd;
    }
}

std::unique_ptr<SafeFile::Stream> SafeFile::open (const juce::File& file, juce::int64 maximumBytes, Links links)
{
    if (file == juce::File())
        return {};

    const auto pathName = file.getFullPathName();
    const auto* path = pathName.toRawUTF8();

    // Some devices act when they are opened or closed, so only what looks like a regular file is
    // opened at all.
    struct stat byPath {};

    if ((links == Links::refuse ? ::lstat (path, &byPath) : ::stat (path, &byPath)) != 0 || ! S_ISREG (byPath.st_mode))
        return {};

    // The name may lead elsewhere by the time it is opened. Opening without O_NONBLOCK waits for a
    // pipe's writer; with it the call returns at once, and whatever was opened is then looked at
    // through the descriptor, so nothing can be swapped in between the check and the reads.
    auto flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

    if (links == Links::refuse)
        flags |= O_NOFOLLOW;

    const auto fd = openRetrying (path, flags);

    if (fd < 0)
        return {};

    auto handle = std::make_unique<Stream::Handle> (fd);
    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0 || (juce::int64) info.st_size > maximumBytes)
        return {};

    Identity identity;
    identity.device = (juce::uint64) info.st_dev;
    identity.fileNumber = (juce::uint64) info.st_ino;
    identity.size = (juce::int64) info.st_size;
    identity.modificationTime = modificationTimeOf (info);

    return std::unique_ptr<Stream> (new Stream (std::move (handle), identity));
}

int SafeFile::Stream::read (void* destination, int maximumBytes)
{
    const auto wanted = (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) juce::jmax (0, maximumBytes), identity.size - position);

    if (wanted == 0)
        return 0;

    ssize_t got;

    do
        got = ::pread (handle->descriptor, destination, wanted, (off_t) position);
    while (got < 0 && errno == EINTR);

    if (got <= 0)
        return 0;

    position += got;
    return (int) got;
}

//==============================================================================
namespace
{
    /** Writes a file through a descriptor it owns and a buffer of its own, and keeps the first
        failure. A write the system cuts short (the disk filled up, the file reached the size
        limit) is carried on from where it stopped, so it ends in an error rather than in a file
        shorter than what was given. */
    class DescriptorOutputStream final : public SafeFile::OutputStream
    {
    public:
        explicit DescriptorOutputStream (int fd) : descriptor (fd), buffer (capacity) {}

        ~DescriptorOutputStream() override
        {
            writeBuffer();
            ::close (descriptor);
        }

        juce::Result getStatus() const override { return status; }

        void flush() override
        {
            if (writeBuffer() && ::fsync (descriptor) != 0)
                fail();
        }

        bool setPosition (juce::int64 newPosition) override
        {
            if (! writeBuffer() || newPosition < 0)
                return false;

            if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
                return fail();

            written = newPosition;
            return true;
        }

        juce::int64 getPosition() override { return written + (juce::int64) buffered; }

        bool write (const void* data, size_t numBytes) override
        {
            if (status.failed())
                return false;

            if (numBytes == 0)
                return true;

            if (buffered + numBytes > capacity)
            {
                if (! writeBuffer())
                    return false;

                if (numBytes >= capacity)
                    return writeAll (data, numBytes);
            }

            std::memcpy (buffer.getData() + buffered, data, numBytes);
            buffered += numBytes;
            return true;
        }

    private:
        static constexpr size_t capacity = 32768;

        bool writeBuffer()
        {
            const auto pending = buffered;
            buffered = 0;
            return writeAll (buffer.getData(), pending);
        }

        bool writeAll (const void* data, size_t numBytes)
        {
            if (status.failed())
                return false;

            auto* next = static_cast<const char*> (data);

            while (numBytes > 0)
            {
                const auto done = ::write (descriptor, next, numBytes);

                if (done < 0 && errno == EINTR)
                    continue;

                if (done < 0)
                    return fail();

                // A regular file that takes nothing without saying why would be written to for ever.
                if (done == 0)
                {
                    status = juce::Result::fail ("The file took no more bytes");
                    return false;
                }

                next += done;
                numBytes -= (size_t) done;
                written += done;
            }

            return true;
        }

        bool fail()
        {
            if (status.wasOk())
                status = lastSystemError();

            return false;
        }

        const int descriptor;
        juce::HeapBlock<char> buffer;
        size_t buffered = 0;
        juce::int64 written = 0;   // where the descriptor stands
        juce::Result status = juce::Result::ok();

        JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
    };
}

std::unique_ptr<SafeFile::OutputStream> SafeFile::OutputStream::open (const juce::File& file)
{
    if (file == juce::File())
        return {};

    // Only a new file: a name taken meanwhile, by a link above all, is refused rather than
    // written through.
    // Only its owner can open it until replaceWhole has given it the permissions it is to have:
    // whoever opened it before that could read the content written afterwards.
    const auto fd = openRetrying (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);

    if (fd < 0)
        return {};

    return std::make_unique<DescriptorOutputStream> (fd);
}

//==============================================================================
namespace
{
    /** The file replaceWhole writes for a target, and what it keeps of the file it replaces. */
    struct Replaced
    {
        juce::File file;        // the target, or where its chain of links ends
        bool exists = false;    // false: a new file is made, with the mode its stream gives it
        mode_t permissions = 0;
        uid_t owner = 0;
        gid_t group = 0;
    };

    /** A link is followed only when it is this user's or the same user's as the folder it lies in:
        anyone else able to put a link in a shared folder could otherwise point a save anywhere this
        process may write. */
    bool mayFollow (const struct stat& link, const std::string& folder)
    {
        if (link.st_uid == ::geteuid())
            return true;

        struct stat holder {};
        return ::stat (folder.c_str(), &holder) == 0 && holder.st_uid == link.st_uid;
    }

    std::string folderOf (const std::string& path)
    {
        const auto slash = path.rfind ('/');
        return slash == 0 || slash == std::string::npos ? std::string ("/") : path.substr (0, slash);
    }

    /** Where the target's chain of symbolic links ends (the target itself when it is no link),
        which need not exist; nothing when the chain may not or cannot be followed, or when the
        folder it ends in does not exist. */
    std::optional<juce::File> endOfLinks (const juce::File& target)
    {
        std::string path (target.getFullPathName().toRawUTF8());
        struct stat info {};
        int followed = 0;

        for (; ::lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode); ++followed)
        {
            const auto folder = folderOf (path);

            if (followed == maximumLinks || ! mayFollow (info, folder))
                return {};

            char linked[PATH_MAX];
            const auto length = ::readlink (path.c_str(), linked, sizeof (linked));

            if (length <= 0 || (size_t) length >= sizeof (linked))
                return {};

            // Joined as text and never tidied, so that ".." after a linked folder means what the
            // system takes it to mean.
            path = linked[0] == '/' ? std::string (linked, (size_t) length)
                                    : folder + "/" + std::string (linked, (size_t) length);
        }

        if (followed == 0)
            return target;

        // The end is named by its real folder, which must exist; its own name cannot be one that
        // names a folder.
        const auto name = path.substr (path.rfind ('/') + 1);

        if (name.empty() || name == "." || name == "..")
            return {};

        char folder[PATH_MAX];

        if (::realpath (folderOf (path).c_str(), folder) == nullptr)
            return {};

        return juce::File (juce::CharPointer_UTF8 (folder)).getChildFile (juce::CharPointer_UTF8 (name.c_str()));
    }

    /** The system lets root write any file, so access() alone would never refuse it a file the
        user made read-only; a file with no write bit at all, or none for its owner when that is
        this user, is refused to everyone. */
    bool mayWrite (const char* path, const struct stat& info)
    {
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
            || (info.st_uid == ::geteuid() && (info.st_mode & S_IWUSR) == 0))
            return false;

        return ::access (path, W_OK) == 0;
    }

    std::optional<Replaced> replacedFileFor (const juce::File& target)
    {
        if (target == juce::File())
            return {};

        const auto end = endOfLinks (target);

        if (! end.has_value() || ! end->getParentDirectory().isDirectory())
            return {};

        Replaced replaced { *end };
        const auto pathName = end->getFullPathName();
        struct stat info {};

        if (::lstat (pathName.toRawUTF8(), &info) != 0)
        {
            if (errno != ENOENT)
                return {};

            return replaced;
        }

        if (S_ISDIR (info.st_mode))
            return {};

        // A pipe, a device or a socket holds nothing of the user's to keep, and is not written
        // through: the target's own name gets a regular file, and what a link led to stays as it was.
        if (! S_ISREG (info.st_mode))
            return Replaced { target };

        if (! mayWrite (pathName.toRawUTF8(), info))
            return {};

        replaced.exists = true;
        replaced.permissions = info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
        replaced.owner = info.st_uid;
        replaced.group = info.st_gid;
        return replaced;
    }

    /** The process's file-creation mask, read without changing it: umask() sets it as it answers,
        for every thread of the host at once. Where the system does not tell, the usual 022. */
    mode_t creationMask()
    {
        mode_t mask = S_IWGRP | S_IWOTH;

        if (auto* status = std::fopen ("/proc/self/status", "re"))
        {
            char line[256];

            while (std::fgets (line, sizeof (line), status) != nullptr)
                if (std::strncmp (line, "Umask:", 6) == 0)
                    mask = (mode_t) std::strtoul (line + 6, nullptr, 8);

            std::fclose (status);
        }

        return mask & (S_IRWXU | S_IRWXG | S_IRWXO);
    }

    /** Gives the new file what the replaced one had, or, in place of none, what a new file gets:
        read and write for its owner, read for everyone else, less the creation mask. It is opened
        again by its name, without following a link, and is changed only when it is the regular
        file of one name the stream made; false when it is not.

        The rest is done as far as the system lets it, since the file is the user's to save either
        way. Only a privileged process may give a file away, but the group alone may still be one
        of this user's. A file system that keeps no permissions or owners refuses to set them and
        keeps none to lose: FAT and other file systems answer EPERM, an SMB share or another file
        system through FUSE ENOTSUP or ENOSYS, NFSv4 with an owner it cannot map EINVAL. A mode
        that is refused leaves the file open to its owner alone, as the stream made it. */
    bool keepAccess (const juce::File& temporary, const Replaced& replaced, const SafeFile::Access& access)
    {
        const auto permissions = replaced.exists ? replaced.permissions
                                                 : (S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH) & ~creationMask();

        const auto fd = openRetrying (temporary.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

        if (fd < 0)
            return false;

        struct stat info {};
        const auto made = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_nlink == 1;

        if (made)
        {
            if (replaced.exists && (info.st_uid != replaced.owner || info.st_gid != replaced.group)
                && access.changeOwner (fd, (juce::uint32) replaced.owner, (juce::uint32) replaced.group) != 0)
                access.changeOwner (fd, (juce::uint32) -1, (juce::uint32) replaced.group);

            access.changeMode (fd, (juce::uint32) permissions);
        }

        ::close (fd);
        return made;
    }
}

SafeFile::Access SafeFile::Access::system()
{
    return { [] (int descriptor, juce::uint32 mode)
             {
                 return ::fchmod (descriptor, (mode_t) mode) == 0 ? 0 : errno;
             },
             [] (int descriptor, juce::uint32 owner, juce::uint32 group)
             {
                 return ::fchown (descriptor, (uid_t) owner, (gid_t) group) == 0 ? 0 : errno;
             } };
}

SafeFile::Placement SafeFile::Placement::system()
{
    return { [] (const juce::File& from, const juce::File& to)
             {
                 return ::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0
                            ? juce::Result::ok() : lastSystemError();
             },
             [] (const juce::File& folder)
             {
                 const auto fd = openRetrying (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);

                 if (fd < 0)
                     return errno == EACCES || errno == EPERM ? juce::Result::ok() : lastSystemError();

                 int synced;

                 do
                     synced = ::fsync (fd);
                 while (synced != 0 && errno == EINTR);

                 // Some file systems cannot sync a folder, and say so.
                 const auto result = synced == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP
                                         ? juce::Result::ok() : lastSystemError();
                 ::close (fd);
                 return result;
             } };
}

#else

// JUCE's own classes: the checks come before the file is opened and its identity is the one JUCE
// can give, but the limits hold the same way.
struct SafeFile::Stream::Handle
{
    explicit Handle (const juce::File& file) : stream (file) {}

    juce::FileInputStream stream;
};

std::unique_ptr<SafeFile::Stream> SafeFile::open (const juce::File& file, juce::int64 maximumBytes, Links links)
{
    if (file == juce::File() || ! file.existsAsFile() || (links == Links::refuse && file.isSymbolicLink())
        || file.getSize() > maximumBytes)
        return {};

    auto handle = std::make_unique<Stream::Handle> (file);

    if (! handle->stream.openedOk() || handle->stream.getTotalLength() > maximumBytes)
        return {};

    Identity identity;
    identity.fileNumber = file.getFileIdentifier();
    identity.size = handle->stream.getTotalLength();
    identity.modificationTime = file.getLastModificationTime().toMilliseconds() * 1000000;

    return std::unique_ptr<Stream> (new Stream (std::move (handle), identity));
}

int SafeFile::Stream::read (void* destination, int maximumBytes)
{
    const auto wanted = (int) juce::jlimit ((juce::int64) 0, (juce::int64) juce::jmax (0, maximumBytes), identity.size - position);

    if (wanted == 0 || ! handle->stream.setPosition (position))
        return 0;

    const auto got = handle->stream.read (destination, wanted);

    if (got <= 0)
        return 0;

    position += got;
    return got;
}

//==============================================================================
namespace
{
    /** juce::FileOutputStream does not record a write the system cut short; the file's size after
        a flush tells it instead. */
    class CheckedFileOutputStream final : public SafeFile::OutputStream
    {
    public:
        explicit CheckedFileOutputStream (const juce::File& f) : file (f), stream (f, 32768) {}

        bool openedOk() const noexcept { return stream.openedOk(); }

        juce::Result getStatus() const override { return stream.getStatus().failed() ? stream.getStatus() : shortened; }

        void flush() override
        {
            stream.flush();

            if (file.getSize() < furthest && shortened.wasOk())
                shortened = juce::Result::fail ("The file took fewer bytes than it was given");
        }

        bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
        juce::int64 getPosition() override               { return stream.getPosition(); }

        bool write (const void* data, size_t numBytes) override
        {
            if (getStatus().failed())
                return false;

            const auto ok = stream.write (data, numBytes);
            furthest = juce::jmax (furthest, stream.getPosition());
            return ok;
        }

    private:
        juce::File file;
        juce::FileOutputStream stream;
        juce::int64 furthest = 0;
        juce::Result shortened = juce::Result::ok();

        JUCE_DECLARE_NON_COPYABLE (CheckedFileOutputStream)
    };
}

std::unique_ptr<SafeFile::OutputStream> SafeFile::OutputStream::open (const juce::File& file)
{
    if (file == juce::File() || file.exists())
        return {};

    auto stream = std::make_unique<CheckedFileOutputStream> (file);

    if (! stream->openedOk())
        return {};

    return stream;
}

//==============================================================================
namespace
{
    struct Replaced
    {
        juce::File file;   // the target, or where its chain of links ends
    };

    std::optional<Replaced> replacedFileFor (const juce::File& target)
    {
        if (target == juce::File())
            return {};

        auto file = target;

        for (int followed = 0; file.isSymbolicLink(); ++followed)
        {
            if (followed == maximumLinks)
                return {};

            file = file.getLinkedTarget();
        }

        if (! file.getParentDirectory().isDirectory() || file.isDirectory() || (file.existsAsFile() && ! file.hasWriteAccess()))
            return {};

        return Replaced { file };
    }

    // Only the POSIX permission bits are kept: here the new file takes the permissions its folder
    // hands down, and a read-only file was refused.
    bool keepAccess (const juce::File&, const Replaced&, const SafeFile::Access&) { return true; }
}

// Nothing here calls them: the new file takes what its folder hands down.
SafeFile::Access SafeFile::Access::system()
{
    return { [] (int, juce::uint32) { return 0; },
             [] (int, juce::uint32, juce::uint32) { return 0; } };
}

SafeFile::Placement SafeFile::Placement::system()
{
    return { [] (const juce::File& from, const juce::File& to)
             {
                 // Replaces an existing file in one step (MoveFileEx with MOVEFILE_REPLACE_EXISTING).
                 std::error_code error;
                 std::filesystem::rename (std::filesystem::path (from.getFullPathName().toWideCharPointer()),
                                          std::filesystem::path (to.getFullPathName().toWideCharPointer()), error);
                 return error ? juce::Result::fail (error.message()) : juce::Result::ok();
             },
             // A folder's entries cannot be synced here; the file system's journal keeps them.
             [] (const juce::File&) { return juce::Result::ok(); } };
}

#endif

//==============================================================================
SafeFile::Stream::Stream (std::unique_ptr<Handle> h, const Identity& i)
    : handle (std::move (h)), identity (i)
{
}

SafeFile::Stream::~Stream() = default;

bool SafeFile::Stream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, identity.size, newPosition);
    return true;
}

bool SafeFile::readWhole (const juce::File& file, size_t maximumBytes, Links links, juce::MemoryBlock& destination)
{
    destination.reset();

    auto stream = open (file, (juce::int64) juce::jmin (maximumBytes, (size_t) std::numeric_limits<juce::int64>::max()), links);

    if (stream == nullptr)
        return false;

    // The size was checked against the limit on the open descriptor; a file that grows meanwhile
    // is read only as far as it was then.
    const auto size = (size_t) stream->getTotalLength();
    destination.setSize (size, false);

    size_t total = 0;

    while (total < size)
    {
        const auto got = stream->read (static_cast<char*> (destination.getData()) + total,
                                       (int) juce::jmin (size - total, (size_t) 65536));

        if (got <= 0)
            break;

        total += (size_t) got;
    }

    destination.setSize (total, false);
    return true;
}

//==============================================================================
namespace
{
    // Hidden, and with an extension no folder scan looks for, so that neither a file still being
    // written nor one left by a crash is ever listed as a preset. The name is cut short so that a
    // long target name still leaves room for the rest.
    juce::File temporaryFileBeside (const juce::File& target)
    {
        const auto stem = "." + target.getFileNameWithoutExtension().substring (0, 32) + "_temp"
                        + juce::String::toHexString (juce::Random().nextInt());
        return target.getParentDirectory().getNonexistentChildFile (stem, ".tmp", false);
    }
}

bool SafeFile::replaceWhole (const juce::File& target, const Writer& writer, const OutputStream::Opener& open,
                             const Placement& placement, const Access& access)
{
    if (writer == nullptr || open == nullptr || placement.rename == nullptr || placement.syncFolder == nullptr
        || access.changeMode == nullptr || access.changeOwner == nullptr)
        return false;

    const auto replaced = replacedFileFor (target);

    if (! replaced.has_value())
        return false;

    // Whatever stops short of the rename leaves the temporary file to go with this, and the target
    // as it was. (JUCE's overwriteTargetFileWithTemporary would not: when the rename fails it
    // deletes the target and copies the file over through a stream whose failures it ignores.)
    const juce::TemporaryFile temporary (replaced->file, temporaryFileBeside (replaced->file));
    auto complete = false;

    {
        auto stream = open (temporary.getFile());

        // The new file takes the old one's permissions before any content goes in, so that others
        // can no longer open it by the time it holds a private file's content.
        if (stream == nullptr || ! keepAccess (temporary.getFile(), *replaced, access))
            return false;

        complete = writer (*stream);

        // Content smaller than the stream's buffer has not reached the file before this, so this
        // is where a full disk shows.
        stream->flush();
        complete = complete && stream->getStatus().wasOk();
    }

    if (! complete || placement.rename (temporary.getFile(), replaced->file).failed())
        return false;

    return placement.syncFolder (replaced->file.getParentDirectory()).wasOk();
}

bool SafeFile::replaceWithData (const juce::File& target, const void* data, size_t numBytes, const OutputStream::Opener& open,
                                const Access& access)
{
    return replaceWhole (target, [data, numBytes] (juce::OutputStream& stream) { return numBytes == 0 || stream.write (data, numBytes); },
                         open, Placement::system(), access);
}
