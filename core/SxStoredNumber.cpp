#include "SxStoredNumber.h"

#include "SxPropertySet.h"

#include <cmath>

float readStoredFloat(const SxPropertySet& set, const juce::String& key, bool nonNegative)
{
    const double value = set.readNumber(key, 0.0);
    if (! std::isfinite(value) || std::fabs(value) > (double) std::numeric_limits<float>::max())
        return 0.0f;
    if (nonNegative && value < 0.0)
        return 0.0f;
    return (float) value;
}

float finiteOrZero(float value) noexcept
{
    return std::isfinite(value) ? value : 0.0f;
}
