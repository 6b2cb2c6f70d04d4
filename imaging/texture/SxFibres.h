#pragma once

#include <cstdint>

class SxImageAlphaByte;
namespace juce { class String; }

// The fibre paper texture for masks. The fibre curve lifts the dark end to a
// peak (193 at 20) and settles everything from 50 up at the middle grey 128.

uint8_t fibreCurveValue(int maskValue) noexcept;
// Every byte replaced by its fibre curve value.
void applyFibreCurve(SxImageAlphaByte& mask) noexcept;

// The fibre curve, then the archive item "Fibers" of the group, resized to
// the mask: below 128 the fibres darken by multiplication, above it they
// lighten in proportion to the fibre value; then every byte is multiplied by
// gain. Without the item the mask keeps its curved values and the result is
// false; a negative or non-finite gain is refused before anything is changed.
bool applyFibres(SxImageAlphaByte& mask, const juce::String& group, float gain);
