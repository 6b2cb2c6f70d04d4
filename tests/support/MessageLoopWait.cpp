#include "MessageLoopWait.h"

#include <juce_events/juce_events.h>

namespace testloop
{
    bool runUntil(const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return true;
    }
}
