#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

//==============================================================================
/** Runs the message loop until everything posted before this call has been delivered. */
inline void deliverPendingMessages()
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });

    for (int i = 0; i < 1000 && ! delivered->load(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    ASSERT_TRUE (delivered->load());
}

/** Runs the message loop in slices until the condition holds or the slices have run out (about ten
    seconds by default); returns the condition. For asynchronous notifications, never to time anything.
*/
template <typename Condition>
bool dispatchUntil (Condition condition, int maxSlices = 500, int sliceMilliseconds = 20)
{
    for (int i = 0; i < maxSlices && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (sliceMilliseconds);

    return condition();
}
