#include "library/SafeFile.h"

#include <cstring>
#include <limits>
#include <system_error>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC || JUCE_ANDROID
 #define TARNWICK_SAFE_FILE_POSIX 1
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#else
 #define TARNWICK_SAFE_FILE_POSIX 0
#endif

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

    int fd;

    do
        fd = ::open (path, flags);
    while (fd < 0 && errno == EINTR);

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
                status = juce::Result::fail (std::error_code (errno, std::generic_category()).message());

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
    int fd;

    do
        fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return {};

    return std::make_unique<DescriptorOutputStream> (fd);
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

bool SafeFile::replaceWhole (const juce::File& target, const Writer& writer, const OutputStream::Opener& open)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory()
        || writer == nullptr || open == nullptr)
        return false;

    juce::TemporaryFile temporary (target, temporaryFileBeside (target));
    auto complete = false;

    {
        auto stream = open (temporary.getFile());

        if (stream == nullptr)
            return false;

        complete = writer (*stream);

        // Content smaller than the stream's buffer has not reached the file before this, so this
        // is where a full disk shows.
        stream->flush();
        complete = complete && stream->getStatus().wasOk();
    }

    // Anything short of complete goes with the temporary file, and the target stays as it was.
    return complete && temporary.overwriteTargetFileWithTemporary();
}

bool SafeFile::replaceWithData (const juce::File& target, const void* data, size_t numBytes, const OutputStream::Opener& open)
{
    return replaceWhole (target, [data, numBytes] (juce::OutputStream& stream) { return numBytes == 0 || stream.write (data, numBytes); }, open);
}
