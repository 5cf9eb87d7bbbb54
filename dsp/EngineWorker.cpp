#include "dsp/EngineWorker.h"

#include "library/KeepCodeLoaded.h"

#include <algorithm>
#include <system_error>
#include <thread>

struct EngineWorker::BoundedJob
{
    std::function<void()> work;
    juce::WaitableEvent ended { true };   // stays signalled once the job has ended or the worker stops
    std::atomic<bool> finished { false };
};

EngineWorker::EngineWorker (std::function<void()> work)
    : juce::Thread ("Tarnwick engine worker"), pass (std::move (work))
{
    jobEndLink->worker = this;
}

EngineWorker::~EngineWorker()
{
    stop();
}

void EngineWorker::start()
{
    startThread();
}

void EngineWorker::stop()
{
    {
        const juce::ScopedLock sl (boundedJobsLock);
        stopping = true;

        for (auto& job : boundedJobs)
            job->ended.signal();
    }

    {
        // A job ending now waits here until its call has returned; later ones find nothing.
        const std::lock_guard<std::mutex> sl (jobEndLink->lock);
        jobEndLink->worker = nullptr;
    }

    signalThreadShouldExit();
    wakeUp.post();
    stopThread (-1);
}

void EngineWorker::wake() noexcept
{
    wakeUp.post();
}

bool EngineWorker::isWorkerThread() const noexcept
{
    return juce::Thread::getCurrentThread() == this;
}

void EngineWorker::wakeAfter (int delayMs)
{
    // 0 stands for "none", so a due time that lands on it is taken a millisecond later.
    auto due = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, delayMs);
    due = due == 0 ? 1 : due;

    auto current = scheduledPass.load();

    while ((current == 0 || (juce::int32) (due - current) < 0) && ! scheduledPass.compare_exchange_weak (current, due))
    {
    }

    // The thread works out how long it may sleep before each wait; a sleeping one must do it again.
    if (! isWorkerThread())
        wakeUp.post();
}

int EngineWorker::takeDuePass() noexcept
{
    auto due = scheduledPass.load();

    if (due == 0)
        return -1;

    const auto left = (juce::int32) (due - juce::Time::getMillisecondCounter());

    if (left > 0)
        return (int) left;

    // The pass about to run serves it.
    scheduledPass.compare_exchange_strong (due, 0);
    return 0;
}

void EngineWorker::run()
{
    while (! threadShouldExit())
    {
        // A wake-up, or the pass asked for by wakeAfter coming due.
        if (const auto sleepLimit = takeDuePass(); sleepLimit != 0)
            wakeUp.wait (sleepLimit);

        if (threadShouldExit())
            return;

        takeDuePass();

        // Everything owed when a waitForIdle asked is seen by a pass that starts after it.
        const auto serving = passRequests.load();
        pass();
        ++passesRun;
        passesServed.store (serving);
        passFinished.signal();
    }
}

bool EngineWorker::waitForIdle (int timeoutMs)
{
    jassert (! isWorkerThread());

    const auto request = ++passRequests;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    wakeUp.post();

    while (passesServed.load() < request)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline || ! isThreadRunning())
            return false;

        passFinished.wait ((int) juce::jmin<juce::uint32> (deadline - now, 50));
    }

    return true;
}

bool EngineWorker::runBounded (std::function<void()> work, int timeLimitMs)
{
    const auto job = launchBounded (std::move (work));
    return job != nullptr && awaitBounded (job, timeLimitMs);
}

std::shared_ptr<EngineWorker::BoundedJob> EngineWorker::launchBounded (std::function<void()> work)
{
    auto job = std::make_shared<BoundedJob>();
    job->work = std::move (work);

    {
        const juce::ScopedLock sl (boundedJobsLock);

        if (stopping)
            return nullptr;
    }

    // The job may outlive the host's hold on the plug-in, so the code it runs stays loaded.
    keepOwnModuleLoaded();

    // The thread holds the job, so the job lives until its work returns, whoever stopped waiting.
    // A plain detached thread: juce::Thread::launch's thread can delete itself, lock and all,
    // while the launching thread still holds that lock, when the work ends at once.
    try
    {
        std::thread ([job, link = jobEndLink]
                     {
                         juce::Thread::setCurrentThreadName ("Tarnwick entry reading");
                         job->work();
                         job->work = nullptr;
                         job->finished.store (true);
                         job->ended.signal();

                         const std::lock_guard<std::mutex> sl (link->lock);

                         if (link->worker != nullptr)
                             link->worker->wake();
                     })
            .detach();
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }

    return job;
}

bool EngineWorker::hasFinished (const std::shared_ptr<BoundedJob>& job) noexcept
{
    return job != nullptr && job->finished.load();
}

bool EngineWorker::awaitBounded (const std::shared_ptr<BoundedJob>& job, int timeLimitMs)
{
    jassert (job != nullptr && timeLimitMs >= 0);

    if (job->finished.load())
        return true;

    {
        const juce::ScopedLock sl (boundedJobsLock);

        if (stopping)
            return false;

        boundedJobs.push_back (job);
    }

    job->ended.wait (timeLimitMs);

    {
        const juce::ScopedLock sl (boundedJobsLock);
        boundedJobs.erase (std::find (boundedJobs.begin(), boundedJobs.end(), job));
    }

    return job->finished.load();
}
