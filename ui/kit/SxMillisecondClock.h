#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The millisecond counter that animated kit components read at every tick.
// Tests give them a clock they advance by hand instead of waiting.
using SxMillisecondClock = std::function<juce::uint32()>;

inline SxMillisecondClock sxSystemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounter(); };
}
