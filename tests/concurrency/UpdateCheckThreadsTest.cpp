#include "common/PendingMessages.h"
#include "menubar/RequestThreads.h"
#include "menubar/UpdateCheck.h"

#include <atomic>
#include <thread>

// Checks open and close while their requests run on, answer and end: the requests left behind run
// beside their checks' destruction and the delivery of the answers, so the sanitizers see any
// sharing. An answer reaches only a check that still exists.
TEST (UpdateCheckThreads, ChecksCloseWhileTheirRequestsAnswer)
{
    // A request that takes a while, as the network would, then reports an update.
    auto request = [] (const juce::URL&, const juce::String&, kestrine::UpdateCheck::Cancellation& cancellation)
    {
        for (int i = 0; i < 2000 && ! cancellation.isCancelled(); ++i)
            std::this_thread::yield();

        return true;
    };

    for (int round = 0; round < 60; ++round)
    {
        // A check that is to wait for its answer must ask: none does while an earlier request is out.
        if (round % 3 == 0)
        {
            ASSERT_TRUE (kestrine::UpdateCheck::waitForRequestsToEnd (20000));
        }

        auto open = std::make_shared<bool> (true);
        auto answers = std::make_shared<int> (0);
        auto check = std::make_unique<kestrine::UpdateCheck> ("tarnwickQE",
                                                              [open, answers]
                                                              {
                                                                  EXPECT_TRUE (*open) << "an answer reached a closed check";
                                                                  ++*answers;
                                                              },
                                                              request);

        // Every third check waits for its answer; the others close while the request runs, or
        // once it has answered.
        if (round % 3 == 0)
            EXPECT_TRUE (dispatchUntil ([&answers] { return *answers != 0; }));
        else if (round % 3 == 1)
            dispatchUntil ([&check] { return check->hasFinished(); });

        *open = false;
        check.reset();
        EXPECT_LE (*answers, 1);
    }

    EXPECT_TRUE (kestrine::UpdateCheck::waitForRequestsToEnd (20000));
    deliverPendingMessages();
}

// Checks open and close back to back while requests end on their own at any moment: a check sees
// whether the last request is still out as that request's thread ends it. Two requests never run
// at once, and a check made once one has ended asks again.
TEST (UpdateCheckThreads, ChecksAskOneAtATimeWhileRequestsEnd)
{
    struct Counts
    {
        std::atomic<int> running { 0 }, most { 0 }, started { 0 };
    };

    auto counts = std::make_shared<Counts>();

    auto request = [counts] (const juce::URL&, const juce::String&, kestrine::UpdateCheck::Cancellation&)
    {
        const auto now = ++counts->running;
        ++counts->started;

        auto most = counts->most.load();

        while (now > most && ! counts->most.compare_exchange_weak (most, now))
        {
        }

        for (int i = 0; i < 2000; ++i)
            std::this_thread::yield();

        --counts->running;
        return false;
    };

    for (int round = 0; round < 1000000 && counts->started.load() < 10; ++round)
    {
        kestrine::UpdateCheck check ("tarnwickQE", [] {}, request);
        std::this_thread::yield();
    }

    EXPECT_TRUE (kestrine::UpdateCheck::waitForRequestsToEnd (20000));
    EXPECT_EQ (counts->most.load(), 1);
    EXPECT_GE (counts->started.load(), 10);
}

// Tasks still running when their owner goes on with its shutdown share nothing with the owner any
// more: they end alone, beside whatever comes after.
TEST (UpdateCheckThreads, TasksLeftAtShutdownEndAlone)
{
    struct Shared
    {
        juce::WaitableEvent release { true }, allEnded;
        std::atomic<int> running { 0 }, cancelled { 0 };
    };

    auto shared = std::make_shared<Shared>();
    constexpr int numTasks = 4;

    {
        kestrine::RequestThreads threads (0);

        for (int i = 0; i < numTasks; ++i)
        {
            ++shared->running;
            ASSERT_TRUE (threads.start ([shared]
                                        {
                                            shared->release.wait (30000);

                                            if (--shared->running == 0)
                                                shared->allEnded.signal();
                                        },
                                        [shared] { ++shared->cancelled; }));
        }
    }

    EXPECT_EQ (shared->cancelled.load(), numTasks);
    EXPECT_GT (shared->running.load(), 0);

    // A new owner starts and goes while the old tasks still run.
    {
        kestrine::RequestThreads threads (20000);
        ASSERT_TRUE (threads.start ([] {}, [] {}));
    }

    shared->release.signal();
    EXPECT_TRUE (shared->allEnded.wait (10000));
}
