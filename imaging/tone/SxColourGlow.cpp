/*
 * Paints a layer in one colour whose alpha follows the lightness of each pixel, blurs it and
 * composites it over the image. The buffer glow serves twice, as the source of the first blur and
 * as the target of the last. The image is written only in the final step, so a failed buffer
 * leaves it unchanged.
 */
#include "imaging/tone/SxColourGlow.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "imaging/blur/SxBoxBlur.h"

#include <cmath>
#include <memory>

namespace
{
    // The glow's weight for a mean lightness (0..1).
    float glowWeight(float lightness, float threshold)
    {
        // The two early returns also cover a threshold of 0, so the division below never meets it.
        // With threshold 0.3, lightness 0.55 gives d = 0.5 and a weight of 0.5.
        if (lightness >= 1.0f - threshold)
            return 1.0f;
        if (lightness <= 1.0f - 2.0f * threshold)
            return 0.0f;
        const float d = (1.0f - threshold - lightness) / threshold;
        return 1.0f - (3.0f - 2.0f * d) * d * d;
    }

    void fillGlowLayer(SxImageRgbaBytes& layer, const SxImageRgbaBytes& image, uint32_t colour, float threshold)
    {
        const float colourAlpha = (float) (colour & 0xff);
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                const float lightness = (float) ((p[1] + p[2] + p[3]) / 3) / 255.0f;
                const float weight = glowWeight(lightness, threshold);
                // The pixel's own alpha limits the glow, so a transparent pixel adds none. Each
                // int cast drops the fraction: full alphas at weight 0.5 give 127.
                const int alpha = (int) ((float) (int) ((float) p[0] / 255.0f * colourAlpha) * weight);
                layer.setPixel((colour & 0xffffff00u) | (uint32_t) (alpha & 0xff), x, y);
            }
        }
    }
}

void addColourGlow(SxImageRgbaBytes& image, const SxImageRgbaBytes& ignored, uint32_t colour, float threshold,
                   float blurAmount, float opacity)
{
    (void) ignored;
    if (! image.isValid() || ! std::isfinite(threshold) || ! std::isfinite(blurAmount) || ! std::isfinite(opacity))
        return;
    SxImageRgbaBytes glow(image.width, image.height);
    SxImageRgbaBytes first(image.width, image.height);
    SxImageRgbaBytes second(image.width, image.height);
    if (! glow.isValid() || ! first.isValid() || ! second.isValid())
        return;
    fillGlowLayer(glow, image, colour, threshold);
    const float radius = blurAmount * 0.5f + 1.0f;
    boxBlur(first, glow, radius);
    boxBlur(second, first, radius);
    first.compositeOver(second);
    boxBlur(glow, first, radius);
    image.compositeOverWithOpacity(glow, opacity);
}
