/*
 * Applies brightness and then an S-shaped contrast to an image in place. Both helpers run once for
 * each of the 256 byte values, and the pixels then only look their channels up. Settings are
 * clamped beforehand because contrastedChannel divides by 1 - contrast.
 */
#include "imaging/tone/SxContrastCurve.h"

#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    uint8_t contrastCurveByte(float v)
    {
        // Written as a negation so that NaN gives 0 too.
        if (! (v > 0.0f))
            return 0;
        return v >= 255.0f ? 255 : (uint8_t) v;
    }

    uint8_t brightenedChannel(int v, float brightness)
    {
        if (brightness < 0.0f)
            return contrastCurveByte((float) v * (brightness + 1.0f));
        if (brightness > 0.0f)
            return contrastCurveByte((1.0f - (float) v / 255.0f) * brightness * 255.0f + (float) v);
        return (uint8_t) v;
    }

    uint8_t contrastedChannel(int v, float contrast)
    {
        if (contrast == 0.0f)
            return (uint8_t) v;
        const float k = (float) v / 255.0f;
        // Measuring from the nearer end lets one power serve both halves: at contrast 0.5, v = 64
        // gives m = 0.502 and the result 32, and its mirror 191 gives 222.
        const float m = 2.0f * std::min(k, 1.0f - k);
        const float exponent = contrast < 0.0f ? 1.0f + contrast : 1.0f / (1.0f - contrast);
        const float y = std::pow(m, exponent) / 2.0f;
        return contrastCurveByte((k > 0.5f ? 1.0f - y : y) * 255.0f);
    }
}

void adjustBrightnessContrastCurve(SxImageRgbaBytes& image, float amount, float brightness, float contrast)
{
    (void) amount;
    if (! image.isValid())
        return;
    // A NaN is unequal to itself, so it becomes 0 here before clamp could pass it on.
    brightness = brightness == brightness ? std::clamp(brightness, -1.0f, 1.0f) : 0.0f;
    contrast = contrast == contrast ? std::clamp(contrast, -0.99f, 0.99f) : 0.0f;
    std::array<uint8_t, 256> curve {};
    for (int v = 0; v < 256; ++v)
        curve[(size_t) v] = contrastedChannel(brightenedChannel(v, brightness), contrast);
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.getRow(y);
        for (int x = 0; x < image.width; ++x, p += 4)
            for (int c = 1; c < 4; ++c)
                p[c] = curve[p[c]];
    }
}
