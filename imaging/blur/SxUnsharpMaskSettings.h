#pragma once

#include <juce_core/juce_core.h>

// Why each refuses its settings; empty when it takes them.
juce::String unsharpMaskRefusal(float radius, float amount);
juce::String unsharpMaskChannelRefusal(float radius, float amountL, float amountA, float amountB);

// How far the sharpening of a pixel reads: its blur reaches about twice the
// radius.
inline float unsharpMaskReach(float radius) { return 2.0f * radius; }
