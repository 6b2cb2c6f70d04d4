/*
 * Tints pixels toward a colour while keeping their light and dark: black stays black or takes the
 * colour, depending on the function, and white stays near white. One group derives a base and a
 * weight from the channel sum in floating point, for a whole area or a single pixel; a second does
 * the same job with integer lookups in the shared SxBlendTables. The last function stands apart
 * and fades from the colour to white as the pixel gets brighter.
 */
#include "imaging/blend/SxLuminanceTints.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "imaging/blend/detail/SxBlendTables.h"
#include "imaging/raster/SxBlurArea.h"

#include <algorithm>

namespace
{
    uint8_t tintClampedByte(float v)
    {
        // The negated test also sends NaN to 0, which a plain v <= 0 would let through to the
        // cast.
        if (! (v > 0.0f))
            return 0;
        return v >= 255.0f ? 255 : (uint8_t) v;
    }

    struct LuminanceBase
    {
        float base; // 0 (dark side) or 255 (light side)
        float weight;
    };

    LuminanceBase luminanceBaseOf(const uint8_t* pixel)
    {
        const float t = (float) (pixel[1] + pixel[2] + pixel[3]) / 765.0f;
        // The weight peaks at 1 for mid grey and falls to 0 at both ends, so black and white keep
        // their base and mid grey takes the full colour.
        if (t <= 0.5f)
            return { 0.0f, (float) (2.0 * (double) t) };
        return { 255.0f, 1.0f - (t - 0.5f) * 2.0f };
    }

    // The table tint's colour channel for a pixel of luminance sum s.
    uint8_t tableTintChannel(const SxBlendTables& tables, int s, uint8_t colourChannel)
    {
        // The largest sum is 765, so 382 is the last one on the dark side, matching t <= 0.5
        // above.
        const bool light = s > 382;
        const int w = std::clamp((int) (light ? tables.down[s] : tables.up[s]), 0, 255);
        const int baseTerm = light ? tables.complement[w][255] : 0;
        return (uint8_t) ((baseTerm + tables.scale[w][colourChannel]) % 256);
    }

    void applyTableTint(uint8_t* pixel, uint32_t colour, int amount)
    {
        const SxBlendTables& tables = SxBlendTables::get();
        uint8_t c[4];
        unpackColour(colour, c);
        // The sum is taken before the loop, which overwrites the channels it is made from. amount
        // picks a table row, so callers must pass 0 to 255.
        const int s = pixel[1] + pixel[2] + pixel[3];
        for (int k = 1; k < 4; ++k)
        {
            const uint8_t tint = tableTintChannel(tables, s, c[k]);
            pixel[k] = (uint8_t) (tables.scale[amount][tint] + tables.complement[amount][pixel[k]]);
        }
    }
}

void tintByLuminance(SxImageRgbaBytes& image, uint32_t colour, float amount, const SxRect* rect)
{
    if (! image.isValid())
        return;
    const SxBlurArea area = SxBlurArea::clipped(rect, image.width, image.height);
    uint8_t c[4];
    unpackColour(colour, c);
    const float keep = 1.0f - amount;
    for (int y = area.top; y <= area.bottom; ++y)
    {
        uint8_t* p = image.getRow(y) + (size_t) area.left * 4;
        for (int x = area.left; x <= area.right; ++x, p += 4)
        {
            const LuminanceBase base = luminanceBaseOf(p);
            for (int k = 1; k < 4; ++k)
            {
                // The tint is cut to a whole number before the mix. A grey of 51 has weight 0.4,
                // so a colour channel of 201 gives 80.4, cut to 80; amount 0.5 then gives 65.5,
                // stored as 65.
                const float tint = (float) (int) (base.base * (1.0f - base.weight) + (float) c[k] * base.weight);
                p[k] = tintClampedByte(tint * amount + (float) p[k] * keep);
            }
        }
    }
}

void tintPixelByLuminance(uint8_t* pixel, uint32_t colour, float amount)
{
    const LuminanceBase base = luminanceBaseOf(pixel);
    const uint8_t b = (uint8_t) base.base;
    uint8_t tint[4] = { 255, b, b, b };
    mixPixelTowardColour(tint, colour, base.weight);
    // The target gets the pixel's own alpha, so the final mix is not aimed at the opaque 255 used
    // while building the tint.
    tint[0] = pixel[0];
    mixPixelTowardColour(pixel, loadPixelWord(tint), amount);
}

void tintPixelByLuminanceTable(uint8_t* pixel, uint32_t colour)
{
    applyTableTint(pixel, colour, (int) (colour & 0xff));
    pixel[0] = 255;
}

void tintPixelBytesByLuminanceTable(uint8_t* pixel, uint32_t colour, float amount)
{
    const int colourAlpha = (int) (colour & 0xff);
    if (colourAlpha == 0)
        return;
    applyTableTint(pixel, colour, std::clamp(truncatedWithin((double) colourAlpha * amount, 255), 0, 255));
}

void tintTowardColourByDarkness(SxImageRgbaBytes& image, uint32_t colour, float amount)
{
    if (! image.isValid())
        return;
    uint8_t c[4];
    unpackColour(colour, c);
    const float keep = 1.0f - amount;
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.getRow(y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            const int mean = (p[1] + p[2] + p[3]) / 3;
            const float e = 1.0f - (float) mean * 0.003921569f;
            for (int k = 1; k < 4; ++k)
            {
                // A mean of 102 gives e = 0.6, so a colour channel of 101 leads to 60.6 + 102, cut
                // to 162.
                const float toward = (float) tintClampedByte((float) c[k] * e + (1.0f - e) * 255.0f);
                p[k] = tintClampedByte((float) p[k] * keep + toward * amount);
            }
            p[0] = tintClampedByte((float) p[0] * keep + (float) p[0] * amount);
        }
    }
}
