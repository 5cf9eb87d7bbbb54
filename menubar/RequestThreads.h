#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrine
{
//==============================================================================
/** Runs tasks that may outlast whatever started them (a network request that a closing window no
    longer waits for), each on a thread of its own, and keeps those threads until they end.

    Nothing here ever stops a task: a task ends on its own, and its cancel function only tells it
    that nobody waits for it any more. Deleting the owner waits a bounded time for the tasks still
    running; threads still running after that are let go, and the code they run (this library,
    pinned by keepOwnModuleLoaded, and the curl library JUCE loaded for them) is kept in memory until
    the process ends, so that a host unloading the plug-in cannot pull it from under them.

    Made, used and deleted on one thread (the message thread for the program's own).
*/
class RequestThreads
{
public:
    /** @param shutdownWaitMs  how long deleting this waits, in all, for tasks still running. */
    explicit RequestThreads (int shutdownWaitMs);

    /** Cancels every task still running, waits for them up to the bound given at construction, and
        lets go of those that still run.
    */
    ~RequestThreads();

    /** Starts task on a thread of its own. cancel is called, on the deleting thread, if this owner
        goes while the task still runs; it must return at once, without waiting on the task.
        Returns false, and runs nothing, when no thread could be started.
    */
    bool start (std::function<void()> task, std::function<void()> cancel);

    /** Waits until no task is running, for at most timeoutMs; true when none is. */
    bool waitUntilIdle (int timeoutMs);

private:
    /** What the threads and their owner share; a thread that is let go keeps it alive. */
    struct Shared
    {
        std::mutex lock;
        std::condition_variable ended;
        int running = 0;
    };

    struct Runner
    {
        std::thread thread;
        std::function<void()> cancel;
        std::shared_ptr<bool> finished;   // under Shared::lock
    };

    void joinFinished();

    /** Pins this library and libcurl until the process ends. Any thread. */
    static void keepCodeLoaded();

    const int shutdownWait;
    const std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::vector<Runner> runners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RequestThreads)
};
} // namespace kestrine
