/*
 * Tests the weights for null before reading them, then takes finite settings only; weights are
 * read at indexes 1 to 3, so the array needs four entries.
 */
#include "imaging/tone/SxColourAdjustmentChecks.h"

#include <cmath>

juce::String saturateContrastGammaRefusal(float saturation, float contrast, float gamma, const float* lumaWeights)
{
    if (lumaWeights == nullptr)
        return "saturation, contrast and gamma refused: no luma weights";
    if (std::isfinite(saturation) && std::isfinite(contrast) && std::isfinite(gamma) && std::isfinite(lumaWeights[1])
        && std::isfinite(lumaWeights[2]) && std::isfinite(lumaWeights[3]))
        return {};
    return "saturation, contrast and gamma refused: a setting is not a number";
}
