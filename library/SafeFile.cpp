#include "library/SafeFile.h"

#include <limits>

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
