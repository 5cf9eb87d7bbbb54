#include "dsp/EngineWorker.h"

#include <gtest/gtest.h>

// Bounded jobs that end the moment they start (a reading refused at once) while the thread that
// started them is still inside its call: the job's thread and everything it owns go without
// touching what the starting thread still uses.
TEST (BoundedJobsThreads, JobsThatEndAtOnce)
{
    EngineWorker worker ([] {});
    worker.start();

    std::atomic<int> ran { 0 };

    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE (worker.runBounded ([&ran] { ++ran; }, 10000));

    EXPECT_EQ (ran.load(), 3000);
    worker.stop();
}
