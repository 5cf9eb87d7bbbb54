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
