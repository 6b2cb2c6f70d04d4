/*
 * Reads numbers from a property set with a replacement for values a float cannot hold, and works
 * out from the keys present how long a stored list can be.
 */
#include "SxStoredNumber.h"

#include "SxPropertySet.h"

#include <algorithm>
#include <cmath>

float readStoredFloat(const SxPropertySet& set, const juce::String& key, bool nonNegative)
{
    const float value = readStoredFloatOr(set, key, 0.0f);
    return nonNegative && value < 0.0f ? 0.0f : value;
}

float readStoredFloatOr(const SxPropertySet& set, const juce::String& key, float fallback)
{
    const double value = set.readNumber(key, (double) fallback);
    // The range is tested while the value is still a double: 1e39 is finite there but past the
    // largest float, so it gives the fallback.
    if (! std::isfinite(value) || std::fabs(value) > (double) std::numeric_limits<float>::max())
        return fallback;
    return (float) value;
}

float finiteOrZero(float value) noexcept
{
    return std::isfinite(value) ? value : 0.0f;
}

int64_t indexedEntryCount(const juce::StringPairArray& pairs, const juce::String& prefix,
                          const juce::StringArray& suffixes)
{
    // Indices of more digits than this are beyond any list a set can hold.
    constexpr int longestIndex = 9;
    int64_t count = 0;
    for (const juce::String& key : pairs.getAllKeys())
    {
        if (! key.startsWith(prefix))
            continue;
        for (const juce::String& suffix : suffixes)
        {
            const int suffixLength = suffix.length();
            // Requires at least one character between prefix and suffix, which also keeps the two
            // from overlapping.
            if (key.length() <= prefix.length() + suffixLength || ! key.endsWith(suffix))
                continue;
            const juce::String index = key.substring(prefix.length(), key.length() - suffixLength);
            // With prefix "item" and suffix ".x", the key "item12.x" gives index 12 and a count of
            // 13, even if lower indices are absent.
            if (index.isNotEmpty() && index.length() <= longestIndex && index.containsOnly("0123456789"))
                count = std::max<int64_t>(count, (int64_t) index.getLargeIntValue() + 1);
        }
    }
    return count;
}
