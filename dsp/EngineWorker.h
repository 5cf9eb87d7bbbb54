#pragma once

#include "dsp/WakeSignal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** The engine's own thread. It sleeps until somebody wakes it and then runs one pass of the work it
    was given; an idle engine never wakes. Waking is real-time safe, so the audio thread may ask for
    work without touching a lock.

    Work that reads outside files runs as a bounded job (runBounded): on a thread of its own, waited
    for only up to a time limit and never once the worker is stopping. So no file, however slow or
    stuck, keeps a pass, and with it stop() and the engine's destructor, waiting for ever.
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

    /** Waits until a pass that started after this call has finished, so that everything owed when
        it was made has been looked at. False after the time-out. Any thread but the audio thread
        and the worker. */
    bool waitForIdle (int timeoutMs);

    /** True on the worker thread. */
    bool isWorkerThread() const noexcept;

    /** Runs the job on a thread of its own and waits until it has finished, the time limit has
        passed or the worker is stopping, whichever comes first. True when the job finished; false
        at once when the worker is stopping. A job that is not waited for any more runs on alone,
        so it must own everything it touches (it may outlive the engine) and its outcome must be
        dropped. Any thread but the audio thread. */
    bool runBounded (std::function<void()> job, int timeLimitMs);

    /** How many passes have run so far. Any thread. */
    juce::uint64 getNumPassesRun() const noexcept { return passesRun.load(); }

private:
    struct BoundedJob;

    void run() override;

    std::function<void()> pass;
    WakeSignal wakeUp;
    juce::WaitableEvent passFinished;

    // waitForIdle's hand-shake: a request counts up; each pass records the count it started from
    // once it has finished.
    std::atomic<juce::uint64> passRequests { 0 }, passesServed { 0 }, passesRun { 0 };

    // The bounded jobs being waited for, so that stop() can end the waits.
    juce::CriticalSection boundedJobsLock;
    std::vector<std::shared_ptr<BoundedJob>> boundedJobs;
    bool stopping = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineWorker)
};
