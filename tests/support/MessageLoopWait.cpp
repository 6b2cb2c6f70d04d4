/*
 * Pumps the JUCE message loop in turns of 10 ms until a condition holds or a deadline passes.
 */
#include "MessageLoopWait.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace testloop
{
    bool runUntil(const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        // The condition is tested before the deadline, so one that already holds returns without
        // running the loop, and one met during the last turn still counts as success.
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return true;
    }

    bool runPostedMessages(int timeoutMs)
    {
        // Shared: a marker that arrives after a timed-out wait must not
        // write into a gone stack frame.
        auto delivered = std::make_shared<std::atomic<bool>>(false);
        if (! juce::MessageManager::callAsync([delivered] { delivered->store(true); }))
            return false;
        return runUntil([&delivered] { return delivered->load(); }, timeoutMs);
    }
}
