#pragma once

#include <juce_core/juce_core.h>

// Why it refuses the settings; empty when it takes them.
juce::String saturateContrastGammaRefusal(float saturation, float contrast, float gamma, const float* lumaWeights);
