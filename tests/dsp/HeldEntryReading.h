#pragma once

#include "dsp/DSPmain.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

//==============================================================================
/** An entry reading that holds loads until the test lets them all go, as a disk or share that
    stops answering does: every load, or only those of the archives named. It counts the held loads
    that started, those still inside and the most that were inside at once. What it shares with
    the test lives as long as either of them, since loads that are not waited for any more outlive
    the engine.
*/
struct HeldEntryReading
{
    struct State
    {
        juce::StringArray heldArchives;   // the file names of the archives held; empty: every one

        /** Signalled as each held load enters, and reset by the wait that sees it, so that a test
            can wait for one more load. The others stay signalled once signalled; allLeft is
            reset while held loads are inside. */
        juce::WaitableEvent entered, release { true }, left { true }, allLeft { true };
        std::atomic<int> inside { 0 }, started { 0 }, mostInside { 0 };
        std::mutex counting;   // so that allLeft and inside change together

        bool holds (const IrEntryReader::Location& location) const
        {
            return heldArchives.isEmpty() || heldArchives.contains (location.archive.getFileName());
        }
    };

    std::shared_ptr<State> state = std::make_shared<State>();

    /** Holds the loads of the archives with these file names, or every load when none is named. */
    HeldEntryReading (std::initializer_list<juce::String> archiveNames = {})
    {
        for (const auto& name : archiveNames)
            state->heldArchives.add (name);
    }

    DSPmain::EntryReading reading() const
    {
        return [s = state] (const IrEntryReader::Location& location, juce::AudioBuffer<float>& destination, int maxSamples)
        {
            if (s->holds (location))
            {
                {
                    const std::lock_guard<std::mutex> l (s->counting);
                    s->allLeft.reset();
                    s->mostInside = juce::jmax (s->mostInside.load(), ++s->inside);
                    ++s->started;
                }

                s->entered.signal();
                s->release.wait();
            }

            const auto result = IrEntryReader::readAt (location, destination, maxSamples);

            if (s->holds (location))
            {
                s->left.signal();
                const std::lock_guard<std::mutex> l (s->counting);

                if (--s->inside == 0)
                    s->allLeft.signal();
            }

            return result;
        };
    }

    /** Lets every held load go, and every load still to come through at once. */
    void release() const { state->release.signal(); }

    //==============================================================================
    /** Lets the held loads go should the test not stop it in time, so that a test whose engine
        waits for them after all fails instead of hanging. Stopped at the latest when it goes.
    */
    class Watchdog
    {
    public:
        explicit Watchdog (const HeldEntryReading& held, int timeoutMs = 60000)
            : thread ([this, held, timeoutMs]
                      {
                          if (! stopped.wait (timeoutMs))
                          {
                              hadToRelease = true;
                              held.release();
                          }
                      })
        {
        }

        ~Watchdog() { stop(); }

        void stop()
        {
            stopped.signal();

            if (thread.joinable())
                thread.join();
        }

        /** True once the watchdog has let the loads go; meaningful after stop(). */
        bool hadToReleaseLoads() const { return hadToRelease.load(); }

    private:
        juce::WaitableEvent stopped;
        std::atomic<bool> hadToRelease { false };
        std::thread thread;   // last, so that it starts once the members it uses are built

        JUCE_DECLARE_NON_COPYABLE (Watchdog)
    };
};

//==============================================================================
/** An entry reading that numbers the loads in the order they start (0, 1, 2, ...) and holds each
    one until the test lets that very load go, so that a test can decide in which order loads that
    run at once finish. Shared with the loads for as long as either lives, as HeldEntryReading is.
*/
struct NumberedEntryReading
{
    struct State
    {
        std::mutex lock;
        std::condition_variable changed;
        std::set<int> released;
        int started = 0, finished = 0;
        bool releaseAll = false;
    };

    std::shared_ptr<State> state = std::make_shared<State>();

    DSPmain::EntryReading reading() const
    {
        return [s = state] (const IrEntryReader::Location& location, juce::AudioBuffer<float>& destination, int maxSamples)
        {
            {
                std::unique_lock<std::mutex> l (s->lock);
                const auto number = s->started++;
                s->changed.notify_all();
                s->changed.wait (l, [&] { return s->releaseAll || s->released.count (number) > 0; });
            }

            const auto result = IrEntryReader::readAt (location, destination, maxSamples);

            const std::lock_guard<std::mutex> l (s->lock);
            ++s->finished;
            s->changed.notify_all();
            return result;
        };
    }

    /** Waits until the given number of loads has started; false after a minute. */
    bool waitForStarted (int count) const { return waitFor ([&] { return state->started >= count; }); }

    /** Waits until the given number of loads has returned; false after a minute. */
    bool waitForFinished (int count) const { return waitFor ([&] { return state->finished >= count; }); }

    /** Lets the load with the given number go, now or as soon as it starts. */
    void release (int number) const
    {
        const std::lock_guard<std::mutex> l (state->lock);
        state->released.insert (number);
        state->changed.notify_all();
    }

    /** Lets every load go, those to come included. */
    void releaseAll() const
    {
        const std::lock_guard<std::mutex> l (state->lock);
        state->releaseAll = true;
        state->changed.notify_all();
    }

private:
    template <typename Condition>
    bool waitFor (Condition condition) const
    {
        std::unique_lock<std::mutex> l (state->lock);
        return state->changed.wait_for (l, std::chrono::minutes (1), condition);
    }
};
