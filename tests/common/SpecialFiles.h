#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

//==============================================================================
/** Files that are not regular files, made by the tests themselves, and a bounded wait for work
    that such a file could block.
*/
namespace SpecialFiles
{
    /** A bound for work that takes well under a second; generous, so that a slow machine or a
        sanitizer build never fails it. It only tells a finished call from one that is stuck. */
    inline constexpr std::chrono::seconds generousBound { 30 };

    /** Makes a named pipe at the file's place, parent folders first. */
    inline bool makeNamedPipe (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    /** Lets go of whoever waits on the pipe: opening it as a writer ends a reader's blocked open,
        and closing it again gives a reader the end of the data. */
    inline void releasePipe (const juce::File& file)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

        if (fd >= 0)
            ::close (fd);
    }

    /** releasePipe for every named pipe directly in the folder. */
    inline void releasePipesIn (const juce::File& folder)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        {
            struct stat info {};

            if (::stat (entry.getFile().getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode))
                releasePipe (entry.getFile());
        }
    }

    /** Runs the work on a thread of its own and waits at most the bound for it. True when it
        finished in time. Otherwise release is called again and again until the work ends (it must
        make the work go on, e.g. releasePipe), so that a test fails rather than hangs, and false
        is returned. */
    inline bool finishesWithin (std::chrono::milliseconds bound, const std::function<void()>& work,
                                const std::function<void()>& release)
    {
        auto done = std::async (std::launch::async, work);

        if (done.wait_for (bound) == std::future_status::ready)
        {
            done.get();
            return true;
        }

        while (done.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
            release();

        done.get();
        return false;
    }

    inline bool finishesWithin (std::chrono::milliseconds bound, const std::function<void()>& work)
    {
        return finishesWithin (bound, work, [] {});
    }
}
