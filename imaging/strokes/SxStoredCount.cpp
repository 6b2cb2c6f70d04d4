/*
 * Limits a stored item count by the set's own size: 1000 stored among 12 keys gives 12.
 */
#include "SxStoredCount.h"

#include "core/SxPropertySet.h"

#include <algorithm>

int64_t storedCountHeldToKeys(const SxPropertySet& set, juce::StringRef countKey)
{
    const int64_t stored = set.readInt(countKey, 0);
    const int64_t keys = const_cast<SxPropertySet&>(set).getAllProperties().size();
    return std::clamp<int64_t>(stored, 0, keys);
}
