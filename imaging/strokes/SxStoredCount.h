#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SxPropertySet;

// An item count stored under countKey, read as 0 when negative and held to
// the number of keys the set holds: a valid set stores at least one key per
// item, so no stored count asks for more items than the set's own size,
// while an item whose keys are missing still counts.
int64_t storedCountHeldToKeys(const SxPropertySet& set, juce::StringRef countKey);
