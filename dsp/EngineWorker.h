#pragma once

#include "dsp/WakeSignal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

//==============================================================================
/** The engine's own thread. It sleeps until somebody wakes it and then runs one pass of the work it
    was given; an idle engine never wakes. Waking is real-time safe, so the audio thread may ask for
    work without touching a lock.

    Work that reads outside files runs as a bounded job (runBounded): on a thread of its own, waited
    for only up to a time limit and never once the worker is stopping. So no file, however slow or
    stuck, keeps a pass, and with it stop() and the engine's destructor, waiting for ever. A job
    that is still running when its wait ends can be waited for again later (launchBounded,
    awaitBounded), so that trying a slow reading again does not start another one.

    A pass can also be asked for at a later time (wakeAfter), for work that is to be tried again.
    The end of every bounded job asks for a pass, until the worker stops, so that a pass that did
    not wait for a job can take up its outcome in the next one.
*/
class EngineWorker : private juce::Thread
{
public:
    /** The work runs on the worker thread, one pass per wake-up (several wake-ups that come while a
        pass runs may share the next one). */
    explicit EngineWorker (std::function<void()> pass);

    /** Stops the thread. */
    ~EngineWorker() override;

    /** Thread that builds the engine. */
    void start();

    /** Asks the thread to end and waits for the pass in progress; a bounded job that pass waits for
        is left to finish alone. Thread that destroys the engine. */
    void stop();

    /** Asks for a pass. Any thread; real-time safe. */
    void wake() noexcept;

    /** Asks for a pass once the delay has passed (or earlier, with another wake-up); of several
        such requests the earliest counts. Any thread but the audio thread. */
    void wakeAfter (int delayMs);

    /** Waits until a pass that started after this call has finished, so that everything owed when
        it was made has been looked at. False after the time-out. Any thread but the audio thread
        and the worker. */
    bool waitForIdle (int timeoutMs);

    /** True on the worker thread. */
    bool isWorkerThread() const noexcept;

    /** True while a waitForIdle waits for a pass: the pass in progress is then to do everything
        owed, loads included, rather than leave what takes time for a later pass. Any thread. */
    bool isWaitedFor() const noexcept { return passRequests.load() != passesServed.load(); }

    /** Runs the job on a thread of its own and waits until it has finished, the time limit has
        passed or the worker is stopping, whichever comes first. True when the job finished; false
        at once when the worker is stopping. A job that is not waited for any more runs on alone,
        so it must own everything it touches (it may outlive the engine; the module that holds its
        code stays loaded) and its outcome must be dropped. Any thread but the audio thread. */
    bool runBounded (std::function<void()> job, int timeLimitMs);

    /** A job running on a thread of its own, which may be waited for more than once. */
    struct BoundedJob;

    /** Starts the job on a thread of its own, as runBounded does, without waiting for it; nothing
        when the worker is stopping or no thread could be started. Any thread but the audio thread. */
    std::shared_ptr<BoundedJob> launchBounded (std::function<void()> job);

    /** Waits until the job has finished, the time limit has passed or the worker is stopping,
        whichever comes first; true when the job has finished, now or before. Any thread but the
        audio thread. */
    bool awaitBounded (const std::shared_ptr<BoundedJob>& job, int timeLimitMs);

    /** True once the job has finished; never waits. Any thread. */
    static bool hasFinished (const std::shared_ptr<BoundedJob>& job) noexcept;

    /** How many passes have run so far. Any thread. */
    juce::uint64 getNumPassesRun() const noexcept { return passesRun.load(); }

private:
    void run() override;

    /** How long the thread may sleep before the pass asked for by wakeAfter is due (-1: for
        ever); 0, clearing the request, when it is due now. */
    int takeDuePass() noexcept;

    std::function<void()> pass;

    /** How a job's thread wakes the worker as the job ends; stop() cuts it, so that no job
        reaches a worker that has gone. Shared with the threads, which may outlive the worker. */
    struct JobEndLink
    {
        std::mutex lock;
        EngineWorker* worker = nullptr;   // guarded by lock
    };

    const std::shared_ptr<JobEndLink> jobEndLink = std::make_shared<JobEndLink>();
    WakeSignal wakeUp;
    juce::WaitableEvent passFinished;

    // waitForIdle's hand-shake: a request counts up; each pass records the count it started from
    // once it has finished.
    std::atomic<juce::uint64> passRequests { 0 }, passesServed { 0 }, passesRun { 0 };

    // The millisecond counter at which wakeAfter wants a pass; 0 for none.
    std::atomic<juce::uint32> scheduledPass { 0 };

    // The bounded jobs being waited for, so that stop() can end the waits.
    juce::CriticalSection boundedJobsLock;
    std::vector<std::shared_ptr<BoundedJob>> boundedJobs;
    bool stopping = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineWorker)
};
