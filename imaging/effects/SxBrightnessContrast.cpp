/*
 * Precomputes the byte tables behind brightness and contrast adjustments, so that powers and
 * divisions are paid for once per adjustment and not per pixel. forImages limits the contrast,
 * records which steps apply and fills just the tables those steps need.
 */
#include "imaging/effects/SxBrightnessContrast.h"

#include <algorithm>
#include <cmath>

namespace
{
uint8_t truncateToByte(double value)
{
    // The negated comparison also sends a NaN to 0.
    if (! (value > 0.0))
        return 0;
    return (uint8_t) std::min(255.0, std::trunc(value));
}
} // namespace

double SxBrightnessContrastCurve::contrastExponent(float contrast)
{
    // 0.5 gives exponent 2 and -0.5 gives 0.5. A contrast of 1 would divide by zero, so forImages
    // limits it first.
    if (contrast < 0.0f)
        return 1.0 + (double) contrast;
    if (contrast > 0.0f)
        return 1.0 / (1.0 - (double) contrast);
    return 1.0;
}

void SxBrightnessContrastCurve::buildContrastTables(double exponent, std::array<uint8_t, 256>& upper,
                                                    std::array<uint8_t, 256>& lower)
{
    for (int i = 0; i < 256; ++i)
    {
        const double fraction = (double) i / 255.0;
        // With exponent 2, entry 191 becomes 222 here and entry 64 becomes 32 in the lower table.
        upper[(size_t) i] = truncateToByte((1.0 - std::pow(2.0 * (1.0 - fraction), exponent) * 0.5) * 255.0);
        const double singleFraction = (double) ((float) i / 255.0f);
        lower[(size_t) i] = truncateToByte(std::pow(2.0 * singleFraction, exponent) * 0.5 * 255.0);
    }
}

void SxBrightnessContrastCurve::buildBrightnessTable(float brightness, std::array<uint8_t, 256>& table)
{
    for (int i = 0; i < 256; ++i)
    {
        const float value = (float) i;
        const float shifted = brightness < 0.0f ? value * (1.0f + brightness)
                                                : value + (1.0f - value / 255.0f) * brightness * 255.0f;
        // Brightness from -1 to 1 keeps the result within a byte: 100 at 0.5 gives 177.5, stored
        // as 177.
        table[(size_t) i] = (uint8_t) ((int) shifted & 255);
    }
}

SxBrightnessContrastCurve SxBrightnessContrastCurve::forImages(float brightness, float contrast)
{
    SxBrightnessContrastCurve curve;
    if (contrast >= 1.0f)
        contrast = 0.99f;
    else if (contrast <= -1.0f)
        contrast = -0.99f;

    // A skipped step leaves its table at zero, so a wrongly set flag would turn the image black.
    curve.usesBrightness = brightness != 0.0f;
    curve.usesContrast = contrast != 0.0f;
    if (curve.usesBrightness)
        buildBrightnessTable(brightness, curve.brightnessTable);
    if (curve.usesContrast)
        buildContrastTables(contrastExponent(contrast), curve.upperTable, curve.lowerTable);
    return curve;
}
