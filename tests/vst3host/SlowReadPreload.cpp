// Preloaded (LD_PRELOAD) into the child hosts of the VST3 host test: it holds up reads of the
// impulse-response archives the way a slow or hanging disk or share does, and it sees the host close
// the plug-in's module. No code of the plug-in knows of it. Three ways of holding up reads, each set
// by its own variables, read when the library is loaded; any of them may be left unset.
//
// One read of one file, for a while:
//     TARNWICK_SLOW_READ_FILE    the file, by the last part of its path
//     TARNWICK_SLOW_READ_MS      how long its read is held up
//     TARNWICK_SLOW_READ_BEGUN   a file this creates when the held-up read begins
// Nothing is held up before the program calls tarnwick_slow_read_arm; after that the next read of
// the file (read, pread or pread64, on any thread) is, once, before it reads anything.
//
// Every entry read of one file made slower, as on a share with a long round trip:
//     TARNWICK_SLOW_OPEN_FILE    the file, by the last part of its path
//     TARNWICK_SLOW_OPEN_MS      how much longer each entry read takes
// An entry read opens its archive, then makes several reads of it (the end record, the central
// directory, the entry's header and its bytes), all within a millisecond or so from a local disk.
// Slowing each of those reads would make the delay depend on how the reader is written, so it is
// the first read after each opening of the file (open, open64, openat or openat64, on any
// thread) that is held up, once per opening: every entry read, and every walk of the archive by a
// scan, takes that much longer, and nothing else does. From the start; nothing to arm.
// tarnwick_slow_opens_held tells how many reads were held up so far.
//
// Every read of every file whose name ends in a given way, held until the program lets them go,
// as a share that stops answering:
//     TARNWICK_HANG_READS_ENDING the end of the file names, e.g. ".cab"
// Nothing is held before tarnwick_hang_reads_arm; from then on every read of such a file waits,
// before it reads anything, until tarnwick_hang_reads_release. tarnwick_hung_reads_now tells how
// many wait at the moment, tarnwick_hung_reads_total how many ever waited.
//
// Built without sanitizers: a sanitizer's runtime must come first in the preloads, and this one
// only forwards to whatever comes after it.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
    char fileName[256] {};
    char begunMarker[4096] {};
    long delayMs = 0;

    char slowOpenFile[256] {};
    long slowOpenMs = 0;

    char hangEnding[64] {};

    std::atomic<bool> armed { false };
    std::atomic<void*> watchedModule { nullptr };
    std::atomic<int> watchedModuleCloses { 0 };

    // The descriptors opened on the slowed file whose first read has not come yet.
    constexpr int maxDescriptors = 65536;
    std::atomic<bool> freshlyOpened[maxDescriptors] {};
    std::atomic<int> slowOpensHeld { 0 };

    std::atomic<bool> hanging { false };
    std::atomic<int> hungNow { 0 }, hungTotal { 0 };

    __attribute__ ((constructor)) void readSettings()
    {
        const auto copy = [] (const char* variable, char* destination, size_t size)
        {
            if (const auto* value = std::getenv (variable))
                std::snprintf (destination, size, "%s", value);
        };

        copy ("TARNWICK_SLOW_READ_FILE", fileName, sizeof (fileName));
        copy ("TARNWICK_SLOW_READ_BEGUN", begunMarker, sizeof (begunMarker));
        copy ("TARNWICK_SLOW_OPEN_FILE", slowOpenFile, sizeof (slowOpenFile));
        copy ("TARNWICK_HANG_READS_ENDING", hangEnding, sizeof (hangEnding));

        if (const auto* value = std::getenv ("TARNWICK_SLOW_READ_MS"))
            delayMs = std::strtol (value, nullptr, 10);

        if (const auto* value = std::getenv ("TARNWICK_SLOW_OPEN_MS"))
            slowOpenMs = std::strtol (value, nullptr, 10);
    }

    /** The function that the name stands for in the libraries after this one. */
    template <typename Function>
    Function next (std::atomic<Function>& cached, const char* name)
    {
        auto function = cached.load();

        if (function == nullptr)
        {
            function = reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
            cached.store (function);
        }

        return function;
    }

    const char* lastPartOf (const char* path)
    {
        const auto* last = std::strrchr (path, '/');
        return last != nullptr ? last + 1 : path;
    }

    /** The last part of the path the descriptor was opened on, or nothing. */
    bool nameOf (int descriptor, char* name, size_t size)
    {
        char link[64], path[4096];
        std::snprintf (link, sizeof (link), "/proc/self/fd/%d", descriptor);
        const auto length = ::readlink (link, path, sizeof (path) - 1);

        if (length <= 0)
            return false;

        path[length] = 0;
        std::snprintf (name, size, "%s", lastPartOf (path));
        return true;
    }

    /** True, once after arming, when the descriptor is the slowed file. */
    bool takesTheSlowRead (int descriptor)
    {
        if (fileName[0] == 0 || ! armed.load())
            return false;

        char name[4096];

        if (! nameOf (descriptor, name, sizeof (name)) || std::strcmp (name, fileName) != 0)
            return false;

        auto expected = true;
        return armed.compare_exchange_strong (expected, false);
    }

    void sleepFor (long milliseconds)
    {
        timespec left { milliseconds / 1000, (milliseconds % 1000) * 1000000 };

        while (::nanosleep (&left, &left) != 0 && errno == EINTR)
        {
        }
    }

    void holdUp()
    {
        const auto savedErrno = errno;

        if (begunMarker[0] != 0)
        {
            const auto marker = ::open (begunMarker, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);

            if (marker >= 0)
                ::close (marker);
        }

        sleepFor (delayMs);
        errno = savedErrno;
    }

    /** An opening of the slowed file marks its descriptor for the hold-up of its first read; any
        other opening clears the mark a closed descriptor may have left. */
    int opened (const char* path, int descriptor)
    {
        if (slowOpenFile[0] != 0 && descriptor >= 0 && descriptor < maxDescriptors)
            freshlyOpened[descriptor].store (path != nullptr && std::strcmp (lastPartOf (path), slowOpenFile) == 0);

        return descriptor;
    }

    bool takesMode (int flags)
    {
        return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    }

    /** The mode argument of an opening, which only an opening that may create a file passes. */
    mode_t modeArgument (int flags, va_list arguments)
    {
        return takesMode (flags) ? (mode_t) va_arg (arguments, int) : 0;
    }

    /** The first read after an opening of the slowed file is held up. */
    void holdUpFirstReadAfterOpening (int descriptor)
    {
        if (slowOpenFile[0] == 0 || descriptor < 0 || descriptor >= maxDescriptors || ! freshlyOpened[descriptor].exchange (false))
            return;

        const auto savedErrno = errno;
        sleepFor (slowOpenMs);
        ++slowOpensHeld;
        errno = savedErrno;
    }

    /** Every read of a file with the name's ending waits while the reads hang. */
    void waitWhileHanging (int descriptor)
    {
        if (hangEnding[0] == 0 || ! hanging.load())
            return;

        const auto savedErrno = errno;
        char name[4096];
        const auto endingLength = std::strlen (hangEnding);

        if (nameOf (descriptor, name, sizeof (name)))
        {
            const auto nameLength = std::strlen (name);

            if (nameLength >= endingLength && std::strcmp (name + nameLength - endingLength, hangEnding) == 0)
            {
                ++hungNow;
                ++hungTotal;

                while (hanging.load())
                    sleepFor (1);

                --hungNow;
            }
        }

        errno = savedErrno;
    }

    /** Whatever holds up a read of the descriptor, before it reads anything. */
    void beforeRead (int descriptor)
    {
        if (takesTheSlowRead (descriptor))
            holdUp();

        holdUpFirstReadAfterOpening (descriptor);
        waitWhileHanging (descriptor);
    }

    std::atomic<ssize_t (*) (int, void*, size_t)> nextRead { nullptr };
    std::atomic<ssize_t (*) (int, void*, size_t, off_t)> nextPread { nullptr };
    std::atomic<ssize_t (*) (int, void*, size_t, off64_t)> nextPread64 { nullptr };
    std::atomic<int (*) (const char*, int, ...)> nextOpen { nullptr }, nextOpen64 { nullptr };
    std::atomic<int (*) (int, const char*, int, ...)> nextOpenat { nullptr }, nextOpenat64 { nullptr };
    std::atomic<int (*) (int)> nextClose { nullptr };
    std::atomic<int (*) (void*)> nextDlclose { nullptr };
}

extern "C"
{
    /** Holds up the next read of the file named by TARNWICK_SLOW_READ_FILE. */
    __attribute__ ((visibility ("default"))) void tarnwick_slow_read_arm()
    {
        armed.store (true);
    }

    /** How many first reads after an opening of TARNWICK_SLOW_OPEN_FILE were held up so far. */
    __attribute__ ((visibility ("default"))) int tarnwick_slow_opens_held()
    {
        return slowOpensHeld.load();
    }

    /** From now on every read of a file named with TARNWICK_HANG_READS_ENDING waits. */
    __attribute__ ((visibility ("default"))) void tarnwick_hang_reads_arm()
    {
        hanging.store (true);
    }

    /** Lets every waiting read go, and the later ones through. */
    __attribute__ ((visibility ("default"))) void tarnwick_hang_reads_release()
    {
        hanging.store (false);
    }

    /** How many reads wait at the moment. */
    __attribute__ ((visibility ("default"))) int tarnwick_hung_reads_now()
    {
        return hungNow.load();
    }

    /** How many reads ever waited. */
    __attribute__ ((visibility ("default"))) int tarnwick_hung_reads_total()
    {
        return hungTotal.load();
    }

    /** Counts from now on how often dlclose is called on the handle. */
    __attribute__ ((visibility ("default"))) void tarnwick_watch_module_closes (void* handle)
    {
        watchedModuleCloses.store (0);
        watchedModule.store (handle);
    }

    /** How often dlclose was called on the watched handle. */
    __attribute__ ((visibility ("default"))) int tarnwick_module_closes()
    {
        return watchedModuleCloses.load();
    }

    __attribute__ ((visibility ("default"))) ssize_t read (int descriptor, void* destination, size_t size)
    {
        beforeRead (descriptor);
        return next (nextRead, "read") (descriptor, destination, size);
    }

    __attribute__ ((visibility ("default"))) ssize_t pread (int descriptor, void* destination, size_t size, off_t offset)
    {
        beforeRead (descriptor);
        return next (nextPread, "pread") (descriptor, destination, size, offset);
    }

    __attribute__ ((visibility ("default"))) ssize_t pread64 (int descriptor, void* destination, size_t size, off64_t offset)
    {
        beforeRead (descriptor);
        return next (nextPread64, "pread64") (descriptor, destination, size, offset);
    }

    __attribute__ ((visibility ("default"))) int open (const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);

        return opened (path, next (nextOpen, "open") (path, flags, mode));
    }

    __attribute__ ((visibility ("default"))) int open64 (const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);

        return opened (path, next (nextOpen64, "open64") (path, flags, mode));
    }

    __attribute__ ((visibility ("default"))) int openat (int folder, const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);

        return opened (path, next (nextOpenat, "openat") (folder, path, flags, mode));
    }

    __attribute__ ((visibility ("default"))) int openat64 (int folder, const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);

        return opened (path, next (nextOpenat64, "openat64") (folder, path, flags, mode));
    }

    __attribute__ ((visibility ("default"))) int close (int descriptor)
    {
        if (descriptor >= 0 && descriptor < maxDescriptors)
            freshlyOpened[descriptor].store (false);

        return next (nextClose, "close") (descriptor);
    }

    __attribute__ ((visibility ("default"))) int dlclose (void* handle)
    {
        if (handle != nullptr && handle == watchedModule.load())
            ++watchedModuleCloses;

        return next (nextDlclose, "dlclose") (handle);
    }
}
