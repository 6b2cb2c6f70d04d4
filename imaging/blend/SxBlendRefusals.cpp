/*
 * Builds the text that tells a caller why a blend cannot run; an empty string means it may
 * proceed. The wrappers hand their blend's name and arguments to one shared checker, so the tests
 * and their order stay the same from blend to blend.
 */
#include "imaging/blend/SxBlendRefusals.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <cmath>

juce::String namedBlendRefusal(const char* blendName, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                               const SxImageAlphaByte* mask, bool needsMask, float strength)
{
    if (! std::isfinite(strength))
        return juce::String(blendName) + " refused: strength is not a number";
    // With needsMask false the mask pointer is never dereferenced, which is what lets the blends
    // without a mask pass nullptr.
    if (! top.isValid() || (needsMask && (mask == nullptr || ! mask->isValid())))
        return juce::String(blendName) + " refused: the top image or the mask has no pixels";
    // Identity is tested by address, so a separate copy with the same pixels is accepted. A base
    // of width 0 ends in the empty string, but not before the strength and the top have passed.
    if (base.width > 0 && base.height > 0 && (! base.isValid() || &base == &top))
        return juce::String(blendName) + " refused: no base pixels, or the base is the top";
    return {};
}

juce::String blendLightenRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return namedBlendRefusal("lighten", base, top, nullptr, false, strength);
}

juce::String blendWithMaskRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                                  const SxImageAlphaByte& mask, float strength)
{
    return namedBlendRefusal("mask blend", base, top, &mask, true, strength);
}

juce::String blendOverlayRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return namedBlendRefusal("overlay", base, top, nullptr, false, strength);
}

juce::String blendOverlayMultiplyRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return namedBlendRefusal("overlay multiply", base, top, nullptr, false, strength);
}

juce::String blendVividLightColorBurnRefusal(const SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return namedBlendRefusal("vivid light colour burn", base, top, nullptr, false, strength);
}
