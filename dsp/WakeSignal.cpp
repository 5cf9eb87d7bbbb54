/*
 * Implements the wake-up call two ways. On Linux and BSD it uses a process-private POSIX semaphore
 * that starts at zero, so each post adds one and each successful wait takes one. Elsewhere JUCE's
 * waitable event does both jobs.
 */
#include "dsp/WakeSignal.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <ctime>

WakeSignal::WakeSignal()        { sem_init (&semaphore, 0, 0); }
WakeSignal::~WakeSignal()       { sem_destroy (&semaphore); }
void WakeSignal::post() noexcept { sem_post (&semaphore); }

bool WakeSignal::wait (int timeoutMs) noexcept
{
    // A negative time-out waits with no deadline. A wait cut short by a signal (EINTR) is retried;
    // any other failure returns false.
    if (timeoutMs < 0)
    {
        while (sem_wait (&semaphore) != 0)
            if (errno != EINTR)
                return false;

        return true;
    }

    // sem_timedwait takes an absolute CLOCK_REALTIME deadline, so the time-out is added to now:
    // 2500 ms from 10 s + 700000000 ns gives 12 s + 1200000000 ns, carried below to 13 s +
    // 200000000 ns.
    timespec deadline {};
    clock_gettime (CLOCK_REALTIME, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;

    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }

    // Retrying against the same deadline keeps interruptions from lengthening the wait; a time-out
    // returns false.
    while (sem_timedwait (&semaphore, &deadline) != 0)
        if (errno != EINTR)
            return false;

    return true;
}

#else

WakeSignal::WakeSignal() = default;
WakeSignal::~WakeSignal() = default;
void WakeSignal::post() noexcept                 { event.signal(); }
bool WakeSignal::wait (int timeoutMs) noexcept   { return event.wait (timeoutMs); }

#endif
