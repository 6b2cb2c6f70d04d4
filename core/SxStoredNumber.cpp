#include "SxStoredNumber.h"

#include "SxPropertySet.h"

#include <cmath>

float readStoredFloat(const SxPropertySet& set, const juce::String& key, bool nonNegative)
{
    const float value = readStoredFloatOr(set, key, 0.0f);
    return nonNegative && value < 0.0f ? 0.0f : value;
}

float readStoredFloatOr(const SxPropertySet& set, const juce::String& key, float fallback)
{
    const double value = set.readNumber(key, (double) fallback);
    if (! std::isfinite(value) || std::fabs(value) > (double) std::numeric_limits<float>::max())
        return fallback;
    return (float) value;
}

float finiteOrZero(float value) noexcept
{
    return std::isfinite(value) ? value : 0.0f;
}
