#include "dsp/EngineWorker.h"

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
