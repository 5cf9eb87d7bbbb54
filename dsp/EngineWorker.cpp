#include "dsp/EngineWorker.h"

#include <algorithm>

struct EngineWorker::BoundedJob
{
    std::function<void()> work;
    juce::WaitableEvent ended;
    std::atomic<bool> finished { false };
};

EngineWorker::EngineWorker (std::function<void()> work)
    : juce::Thread ("Tarnwick engine worker"), pass (std::move (work))
{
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

void EngineWorker::run()
{
    while (! threadShouldExit())
    {
        wakeUp.wait();

        if (threadShouldExit())
            return;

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
    jassert (timeLimitMs >= 0);

    auto job = std::make_shared<BoundedJob>();
    job->work = std::move (work);

    {
        const juce::ScopedLock sl (boundedJobsLock);

        if (stopping)
            return false;

        boundedJobs.push_back (job);
    }

    // The thread holds the job, so the job lives until its work returns, whoever stopped waiting.
    const auto launched = juce::Thread::launch ([job]
    {
        job->work();
        job->work = nullptr;
        job->finished.store (true);
        job->ended.signal();
    });

    if (launched)
        job->ended.wait (timeLimitMs);

    {
        const juce::ScopedLock sl (boundedJobsLock);
        boundedJobs.erase (std::find (boundedJobs.begin(), boundedJobs.end(), job));
    }

    return job->finished.load();
}
