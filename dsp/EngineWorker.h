#pragma once

#include "dsp/WakeSignal.h"

#include <atomic>
#include <functional>

//==============================================================================
/** The engine's own thread. It sleeps until somebody wakes it and then runs one pass of the work it
    was given; an idle engine never wakes. Waking is real-time safe, so the audio thread may ask for
    work without touching a lock.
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

    /** Asks the thread to end and waits for the pass in progress. Thread that destroys the engine. */
    void stop();

    /** Asks for a pass. Any thread; real-time safe. */
    void wake() noexcept;

    /** Waits until a pass that started after this call has finished, so that everything owed when
        it was made has been looked at. False after the time-out. Any thread but the audio thread
        and the worker. */
    bool waitForIdle (int timeoutMs);

    /** True on the worker thread. */
    bool isWorkerThread() const noexcept;

    /** How many passes have run so far. Any thread. */
    juce::uint64 getNumPassesRun() const noexcept { return passesRun.load(); }

private:
    void run() override;

    std::function<void()> pass;
    WakeSignal wakeUp;
    juce::WaitableEvent passFinished;

    // waitForIdle's hand-shake: a request counts up; each pass records the count it started from
    // once it has finished.
    std::atomic<juce::uint64> passRequests { 0 }, passesServed { 0 }, passesRun { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineWorker)
};
