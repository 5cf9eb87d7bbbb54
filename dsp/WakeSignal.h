#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <semaphore.h>
#endif

//==============================================================================
/** A counting wake-up call for one waiting thread. post() may be called on the audio thread: on
    Linux it is a POSIX semaphore, whose post neither takes a lock nor allocates, and makes a system
    call only when the waiter sleeps. Elsewhere it falls back to JUCE's event, whose signal takes a
    mutex.
*/
class WakeSignal
{
public:
    WakeSignal();
    ~WakeSignal();

    /** Wakes the waiter, or lets its next wait return at once. Any thread; real-time safe on Linux. */
    void post() noexcept;

    /** Waits for a post (consuming one) or until the time-out; a negative time-out waits for ever.
        True when a post was consumed. The one waiting thread. */
    bool wait (int timeoutMs = -1) noexcept;

private:
   #if JUCE_LINUX || JUCE_BSD
    sem_t semaphore;
   #else
    juce::WaitableEvent event;
   #endif

    JUCE_DECLARE_NON_COPYABLE (WakeSignal)
};
