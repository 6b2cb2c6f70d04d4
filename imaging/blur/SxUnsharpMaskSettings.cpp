/*
 * Checks unsharp mask settings and answers with an empty string or with a message that lists the
 * refused values.
 */
#include "imaging/blur/SxUnsharpMaskSettings.h"

#include <cmath>

namespace unsharpMaskChecks
{
    constexpr float largestRadius = 50000.0f;

    // Radii 0 and 50000 both pass. The amount only has to be finite, so negative and very large
    // ones pass too.
    bool acceptableSettings(float radius, float amount)
    {
        return std::isfinite(radius) && std::isfinite(amount) && radius >= 0.0f && radius <= largestRadius;
    }
}

juce::String unsharpMaskRefusal(float radius, float amount)
{
    if (unsharpMaskChecks::acceptableSettings(radius, amount))
        return {};
    return "unsharp mask refused: radius " + juce::String(radius) + ", amount " + juce::String(amount);
}

juce::String unsharpMaskChannelRefusal(float radius, float amountL, float amountA, float amountB)
{
    // The radius is tested once, together with the first amount.
    if (unsharpMaskChecks::acceptableSettings(radius, amountL) && std::isfinite(amountA) && std::isfinite(amountB))
        return {};
    return "channel unsharp mask refused: radius " + juce::String(radius) + ", amounts " + juce::String(amountL) + ", "
           + juce::String(amountA) + ", " + juce::String(amountB);
}
