#pragma once

#include "library/SafeFile.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

//==============================================================================
/** Three ways for a file write to run out of room: a stream that stands in for the real one, a
    limit on the size of every file this process writes, and a real file system that is nearly full.
*/
namespace FullDisk
{
    /** A stream to the file that finds the disk full once the file holds room bytes. Buffered, it
        keeps what it is given, as a file stream's buffer does, and the failure shows only when it
        flushes: only the first bytes reach the file, and its status says so. Unbuffered, a write
        that does not fit puts what fits into the file and fails at once. Deleting it flushes once
        more, as a file stream does.
    */
    class Stream : public SafeFile::OutputStream
    {
    public:
        enum class Failure { atFlush, atWrite };

        Stream (const juce::File& f, size_t room, Failure when) : file (f), roomOnDisk (room), failure (when)
        {
            file.create();
        }

        ~Stream() override { flush(); }

        /** An opener for replaceWhole whose streams find room bytes on the disk. */
        static SafeFile::OutputStream::Opener opener (size_t room, Failure when = Failure::atFlush)
        {
            return [room, when] (const juce::File& f) { return std::make_unique<Stream> (f, room, when); };
        }

        juce::Result getStatus() const override { return status; }

        void flush() override
        {
            const auto fits = juce::jmin (roomOnDisk, content.getSize());

            // In place, as a file stream writes: a file that got no byte stays, empty.
            if (juce::FileOutputStream out (file); out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && fits > 0)
                out.write (content.getData(), fits);

            ++flushes;

            if (fits < content.getSize())
                status = juce::Result::fail ("No space left on device");
        }

        bool setPosition (juce::int64 newPosition) override
        {
            position = (size_t) juce::jmax ((juce::int64) 0, newPosition);
            return true;
        }

        juce::int64 getPosition() override { return (juce::int64) position; }

        bool write (const void* data, size_t bytes) override
        {
            if (position + bytes > content.getSize())
                content.setSize (position + bytes, true);

            content.copyFrom (data, (int) position, bytes);
            position += bytes;

            if (failure == Failure::atWrite && content.getSize() > roomOnDisk)
            {
                flush();
                return false;
            }

            return true;
        }

        /** How many times any of these streams was flushed. */
        static inline int flushes = 0;

    private:
        juce::File file;
        size_t roomOnDisk;
        Failure failure;
        juce::MemoryBlock content;
        size_t position = 0;
        juce::Result status = juce::Result::ok();
    };

    //==============================================================================
    /** While it lives, no file this process writes grows beyond the given size: a write past it
        fails with EFBIG (the signal that would end the process is ignored meanwhile), one that
        reaches across it is cut short. Only the soft limit is lowered, so that the old one can be
        put back without privileges. Nothing else may write files meanwhile.
    */
    class SizeLimit
    {
    public:
        explicit SizeLimit (rlim_t maximumBytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            active = ::getrlimit (RLIMIT_FSIZE, &previous) == 0;

            if (active)
            {
                auto lowered = previous;
                lowered.rlim_cur = maximumBytes;
                active = ::setrlimit (RLIMIT_FSIZE, &lowered) == 0;
            }
        }

        ~SizeLimit()
        {
            if (active)
                ::setrlimit (RLIMIT_FSIZE, &previous);

            std::signal (SIGXFSZ, previousHandler);
        }

        /** False when the limit could not be set. */
        bool isActive() const noexcept { return active; }

    private:
        struct rlimit previous {};
        bool active = false;
        void (*previousHandler) (int) = SIG_DFL;

        JUCE_DECLARE_NON_COPYABLE (SizeLimit)
    };

    //==============================================================================
    /** A small file system (tmpfs) mounted over an empty folder while it lives, then taken away
        again. Mounting needs privileges most runs do not have; isMounted() says whether it worked.
    */
    class SmallDisk
    {
    public:
        SmallDisk (const juce::File& emptyFolder, size_t bytes) : folder (emptyFolder), capacity (bytes)
        {
            folder.createDirectory();
            const auto options = "size=" + juce::String ((juce::int64) bytes);
            mounted = ::mount ("tarnwick-test", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                               options.toRawUTF8()) == 0;
        }

        ~SmallDisk()
        {
            // Detached rather than refused when something still holds a file open in it.
            if (mounted)
                ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
        }

        bool isMounted() const noexcept { return mounted; }

        /** Fills what room is left with a file of the given name: pages while they fit, then
            single bytes until the file system refuses one. */
        void fill (const juce::String& fillerName) const
        {
            if (! mounted)
                return;

            const auto fd = ::open (folder.getChildFile (fillerName).getFullPathName().toRawUTF8(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

            if (fd < 0)
                return;

            const juce::HeapBlock<char> page (4096, true);
            size_t total = 0;

            for (const size_t size : { (size_t) 4096, (size_t) 1 })
                while (total <= capacity && ::write (fd, page.getData(), size) == (ssize_t) size)
                    total += size;

            ::close (fd);
        }

    private:
        juce::File folder;
        size_t capacity;
        bool mounted = false;

        JUCE_DECLARE_NON_COPYABLE (SmallDisk)
    };
}
