#include "menubar/RequestThreads.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    /** A task that runs until the test lets it go, whatever it is told, as a request stuck in a
        name lookup does. Its thread shares it, so that it outlives a test that has seen it return.
    */
    struct HeldTask
    {
        juce::WaitableEvent started, released, returned;
        std::atomic<bool> cancelled { false };

        static std::shared_ptr<HeldTask> startOn (kestrine::RequestThreads& threads)
        {
            auto task = std::make_shared<HeldTask>();
            const auto started = threads.start ([task] { task->started.signal(); task->released.wait (30000); task->returned.signal(); },
                                                [task] { task->cancelled = true; });
            EXPECT_TRUE (started);
            EXPECT_TRUE (started && task->started.wait (10000));
            return task;
        }
    };
}

TEST (RequestThreadsTest, ShutdownWaitsForATaskThatEndsWithinItsBound)
{
    auto threads = std::make_unique<kestrine::RequestThreads> (20000);
    const auto task = HeldTask::startOn (*threads);

    task->released.signal();
    threads.reset();
    EXPECT_TRUE (task->returned.wait (0));
}

TEST (RequestThreadsTest, ShutdownLetsATaskThatOutlastsItsBoundGoOnAlone)
{
    auto threads = std::make_unique<kestrine::RequestThreads> (50);
    const auto task = HeldTask::startOn (*threads);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    threads.reset();
    const auto msToShutDown = juce::Time::getMillisecondCounterHiRes() - start;

    // The shutdown told the task, waited its bound and no longer (the task is held for 30 s).
    EXPECT_TRUE (task->cancelled.load());
    EXPECT_FALSE (task->returned.wait (0));
    EXPECT_LT (msToShutDown, 5000.0);

    // Let go, the task ends on its own.
    task->released.signal();
    EXPECT_TRUE (task->returned.wait (10000));
}

TEST (RequestThreadsTest, IdleOnlyOnceEveryTaskHasEnded)
{
    kestrine::RequestThreads threads (20000);
    const auto first = HeldTask::startOn (threads);
    const auto second = HeldTask::startOn (threads);

    EXPECT_FALSE (threads.waitUntilIdle (0));
    first->released.signal();
    ASSERT_TRUE (first->returned.wait (10000));
    EXPECT_FALSE (threads.waitUntilIdle (0));

    second->released.signal();
    EXPECT_TRUE (threads.waitUntilIdle (10000));
    EXPECT_FALSE (first->cancelled.load());
}
