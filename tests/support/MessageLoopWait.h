#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// The dispatch loop's own time-out follows the wall clock, which a virtual
// machine may step while a test runs; timers follow the monotonic counter.
// These waits use the monotonic counter too, so a test waiting for a timer
// waits exactly as long as the timer does.
inline void runMessageLoopFor(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, milliseconds);
    for (auto now = juce::Time::getMillisecondCounter(); now < end; now = juce::Time::getMillisecondCounter())
        juce::MessageManager::getInstance()->runDispatchLoopUntil((int) juce::jmin<juce::uint32>(20, end - now));
}

// Runs the loop until the condition holds or the time-out passes; returns
// whether it held.
inline bool runMessageLoopUntil(const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMilliseconds);
    while (! condition())
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil((int) juce::jmin<juce::uint32>(20, end - now));
    }
    return true;
}
