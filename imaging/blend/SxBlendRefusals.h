#pragma once

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Why each blend refuses its arguments before any work (a strength that
// is not finite, a top or mask without pixels, a base without pixels or
// that is the top); empty when it takes them.
juce::String blendLightenRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);
juce::String blendWithMaskRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                                  const SxImageAlphaByte& mask, float strength);
juce::String blendOverlayRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);
juce::String blendOverlayMultiplyRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);
juce::String blendVividLightColorBurnRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);

// The refusals of a blend called blendName, in the order they are checked: a
// base of width or height 0 is done before its pixels are looked at. A blend
// that needsMask refuses a null mask or one without pixels.
juce::String namedBlendRefusal(const char* blendName, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                               const SxImageAlphaByte* mask, bool needsMask, float strength);
