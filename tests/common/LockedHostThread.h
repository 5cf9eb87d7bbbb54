#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <thread>

//==============================================================================
/** Runs work on another thread that holds the message manager's lock, while the calling (message)
    thread goes on dispatching messages, and returns when it is done: the way JUCE's VST3 client on
    Linux builds an editor, on the host's thread rather than on JUCE's message thread. Whatever the
    work posts for the message thread (an attachment's first update, for one) is left queued.
*/
inline void runOnLockedHostThread (const std::function<void()>& work)
{
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        const juce::MessageManagerLock lock;
        work();
        done = true;
    });

    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    host.join();
}
