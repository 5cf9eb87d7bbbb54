#include "menubar/RequestThreads.h"

#include "library/KeepCodeLoaded.h"

#include <chrono>
#include <system_error>

#if ! JUCE_WINDOWS
 #include <dlfcn.h>
#endif

namespace kestrine
{
RequestThreads::RequestThreads (int shutdownWaitMs)
    : shutdownWait (shutdownWaitMs)
{
}

RequestThreads::~RequestThreads()
{
    for (auto& runner : runners)
        runner.cancel();

    waitUntilIdle (shutdownWait);
    joinFinished();

    if (runners.empty())
        return;

    // A task still running now is stuck where nothing can end it sooner (a name lookup inside
    // libcurl waits for the system's resolver, however long that takes). Waiting longer would hold
    // up the program's quitting, and stopping the thread by force would leave libcurl's locks and
    // memory in pieces; so the thread goes on alone, and what it runs must stay loaded for it.
    keepCodeLoaded();

    for (auto& runner : runners)
        runner.thread.detach();
}

bool RequestThreads::start (std::function<void()> task, std::function<void()> cancel)
{
    joinFinished();

    auto finished = std::make_shared<bool> (false);

    {
        const std::lock_guard<std::mutex> sl (shared->lock);
        ++shared->running;
    }

    try
    {
        std::thread thread ([state = shared, finished, task = std::move (task)]
                            {
                                juce::Thread::setCurrentThreadName ("Update check");
                                task();

                                const std::lock_guard<std::mutex> sl (state->lock);
                                *finished = true;
                                --state->running;
                                state->ended.notify_all();
                            });

        runners.push_back ({ std::move (thread), std::move (cancel), std::move (finished) });
        return true;
    }
    catch (const std::system_error&)
    {
        const std::lock_guard<std::mutex> sl (shared->lock);
        --shared->running;
        shared->ended.notify_all();
        return false;
    }
}

bool RequestThreads::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> sl (shared->lock);
    return shared->ended.wait_for (sl, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), [this] { return shared->running == 0; });
}

void RequestThreads::joinFinished()
{
    std::vector<Runner> ended;

    {
        const std::lock_guard<std::mutex> sl (shared->lock);

        for (auto it = runners.begin(); it != runners.end();)
        {
            if (*it->finished)
            {
                ended.push_back (std::move (*it));
                it = runners.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    // Each of these has already marked itself finished: joining only waits for it to leave.
    for (auto& runner : ended)
        runner.thread.join();
}

void RequestThreads::keepCodeLoaded()
{
    // A host may unload the plug-in as soon as its last instance has gone; a library that is
    // pinned stays mapped, together with what it loaded (JUCE's handle on libcurl is one of its
    // globals). At the process's end the globals are destroyed all the same, closing libcurl, so
    // libcurl is pinned as well.
    keepOwnModuleLoaded();

   #if ! JUCE_WINDOWS
    // The names JUCE tries, in its order, when it loads libcurl.
    for (auto* name : { "libcurl.so", "libcurl.so.4", "libcurl.so.3" })
        ::dlopen (name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
   #endif
}
} // namespace kestrine
