#pragma once

#include <juce_core/juce_core.h>

// A float as shader text in the C "%f" form (six decimals, "12.000000"),
// whatever the process locale.
juce::String formatShaderFloat(float value);
