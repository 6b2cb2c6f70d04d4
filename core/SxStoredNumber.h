#pragma once

#include <juce_core/juce_core.h>

class SxPropertySet;

// The number stored under a key, or 0 when the key is missing or its text
// reads as a non-finite number. With nonNegative set a negative number
// counts as missing too.
float readStoredFloat(const SxPropertySet& set, const juce::String& key, bool nonNegative = false);

// The number stored under a key as a float, or fallback when the key is
// missing or its text reads as a number no float holds (not finite, or past
// the float range, where the conversion would be undefined).
float readStoredFloatOr(const SxPropertySet& set, const juce::String& key, float fallback);

// The value itself when finite, else 0: what saving writes, never "inf" or "nan".
float finiteOrZero(float value) noexcept;

// One more than the highest index i for which the pairs hold a key made of
// prefix, i in decimal, and one of the suffixes; 0 when none does. Lists
// stored as one key per item and value are read no further than this, so a
// stored item count cannot ask for more items than the set holds.
int64_t indexedEntryCount(const juce::StringPairArray& pairs, const juce::String& prefix,
                          const juce::StringArray& suffixes);
