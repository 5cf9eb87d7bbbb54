// Preloaded (LD_PRELOAD) into the child of the VST3 host test that unloads the plug-in while one of
// its readings waits in the system: it holds up one read of one file, and it sees the host close
// the plug-in's module. No code of the plug-in knows of it.
//
// Settings, read when the library is loaded:
//     TARNWICK_SLOW_READ_FILE    the file, by the last part of its path
//     TARNWICK_SLOW_READ_MS      how long its read is held up
//     TARNWICK_SLOW_READ_BEGUN   a file this creates when the held-up read begins
// Nothing is held up before the program calls tarnwick_slow_read_arm; after that the next read of
// the file (read, pread or pread64, on any thread) is, once, before it reads anything.
//
// Built without sanitizers: a sanitizer's runtime must come first in the preloads, and this one
// only forwards to whatever comes after it.
#include <atomic>
#include <cerrno>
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

    std::atomic<bool> armed { false };
    std::atomic<void*> watchedModule { nullptr };
    std::atomic<int> watchedModuleCloses { 0 };

    __attribute__ ((constructor)) void readSettings()
    {
        const auto copy = [] (const char* variable, char* destination, size_t size)
        {
            if (const auto* value = std::getenv (variable))
                std::snprintf (destination, size, "%s", value);
        };

        copy ("TARNWICK_SLOW_READ_FILE", fileName, sizeof (fileName));
        copy ("TARNWICK_SLOW_READ_BEGUN", begunMarker, sizeof (begunMarker));

        if (const auto* value = std::getenv ("TARNWICK_SLOW_READ_MS"))
            delayMs = std::strtol (value, nullptr, 10);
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

    /** True, once after arming, when the descriptor is the slowed file. */
    bool takesTheSlowRead (int descriptor)
    {
        if (fileName[0] == 0 || ! armed.load())
            return false;

        char link[64], path[4096];
        std::snprintf (link, sizeof (link), "/proc/self/fd/%d", descriptor);
        const auto length = ::readlink (link, path, sizeof (path) - 1);

        if (length <= 0)
            return false;

        path[length] = 0;
        const auto* last = std::strrchr (path, '/');

        if (std::strcmp (last != nullptr ? last + 1 : path, fileName) != 0)
            return false;

        auto expected = true;
        return armed.compare_exchange_strong (expected, false);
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

        timespec left { delayMs / 1000, (delayMs % 1000) * 1000000 };

        while (::nanosleep (&left, &left) != 0 && errno == EINTR)
        {
        }

        errno = savedErrno;
    }

    std::atomic<ssize_t (*) (int, void*, size_t)> nextRead { nullptr };
    std::atomic<ssize_t (*) (int, void*, size_t, off_t)> nextPread { nullptr };
    std::atomic<ssize_t (*) (int, void*, size_t, off64_t)> nextPread64 { nullptr };
    std::atomic<int (*) (void*)> nextDlclose { nullptr };
}

extern "C"
{
    /** Holds up the next read of the file named by TARNWICK_SLOW_READ_FILE. */
    __attribute__ ((visibility ("default"))) void tarnwick_slow_read_arm()
    {
        armed.store (true);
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
        if (takesTheSlowRead (descriptor))
            holdUp();

        return next (nextRead, "read") (descriptor, destination, size);
    }

    __attribute__ ((visibility ("default"))) ssize_t pread (int descriptor, void* destination, size_t size, off_t offset)
    {
        if (takesTheSlowRead (descriptor))
            holdUp();

        return next (nextPread, "pread") (descriptor, destination, size, offset);
    }

    __attribute__ ((visibility ("default"))) ssize_t pread64 (int descriptor, void* destination, size_t size, off64_t offset)
    {
        if (takesTheSlowRead (descriptor))
            holdUp();

        return next (nextPread64, "pread64") (descriptor, destination, size, offset);
    }

    __attribute__ ((visibility ("default"))) int dlclose (void* handle)
    {
        if (handle != nullptr && handle == watchedModule.load())
            ++watchedModuleCloses;

        return next (nextDlclose, "dlclose") (handle);
    }
}
