/*
 * Draws soft-edged line segments and scatters many of them over an image under the control of a
 * mask. The scatter decides for each mask pixel whether a streak starts there, derives its end
 * points and colour, and hands it to the segment drawer, which blends it into the destination.
 * Random values are keyed by pixel position instead of coming from a running sequence, so a
 * pixel's choices do not depend on the streaks drawn before it.
 */
#include "SxSoftStreaks.h"

#include "imaging/maths/SxSharedRandom.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <algorithm>
#include <cmath>

namespace
{
    // trunc(v) held to lowest..highest (NaN gives lowest).
    int streakTruncClamped(float v, int lowest, int highest) noexcept
    {
        // The negated test sends NaN to lowest, and both limits are checked before the cast, so no
        // value out of int range is converted.
        if (! (v > (float) lowest))
            return lowest;
        return v >= (float) highest ? highest : (int) v;
    }

    // The 0.01 floor avoids a division by zero: width 0 gives a factor of 100, a cap that ends
    // almost at once.
    float capInverse(float width) noexcept { return 1.0f / (width < 0.01f ? 0.01f : width); }

    float streakRandom(uint32_t key) noexcept { return seededRandomFloat((int32_t) key, 0); }
}

void drawSoftSegment(SxImageRgbaBytes& destination, uint32_t colour, float x0, float y0, float width0,
                     float strength0, float x1, float y1, float width1, float strength1, float minimumWidth)
{
    for (float v : { x0, y0, width0, strength0, x1, y1, width1, strength1, minimumWidth })
        if (! std::isfinite(v))
            return;
    const float u = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    // A segment without length has no direction, and u is a divisor below.
    if (! (u > 0.0f) || ! destination.isValid())
        return;

    const float dx = (x1 - x0) / u, dy = (y1 - y0) / u;
    const float reach = std::max({ minimumWidth, width0, width1 });
    // The limits differ so that a segment wholly outside gives an empty loop: beyond the right
    // edge, left is width and right is width - 1.
    const int left = streakTruncClamped(std::min(x1 - reach, x0 - reach), 0, destination.width);
    const int right = streakTruncClamped(std::max(x1 + reach, x0 + reach), -1, destination.width - 1);
    const int top = streakTruncClamped(std::min(y1 - reach, y0 - reach), 0, destination.height);
    const int bottom = streakTruncClamped(std::max(y1 + reach, y0 + reach), -1, destination.height - 1);
    const float startCap = capInverse(width0), endCap = capInverse(width1);
    const uint32_t rgb = colour & 0xffffff00u;
    const float colourAlpha = (float) (colour & 0xffu);

    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
        {
            const float px = (float) x - x0, py = (float) y - y0;
            // Projection onto the segment's direction: 0 at the start, u at the end, negative
            // before the start.
            const float along = dx * px + dy * py;
            // Width is interpolated along the line and extrapolated past its ends: from 2 to 6, a
            // quarter of the way gives 3.
            const float r = width0 + (width1 - width0) * along / u;
            const float halfWidth = std::max(minimumWidth, r);
            if (! (halfWidth > 0.0f))
                continue;
            // The cross product is the distance from the line; dividing by the half width puts the
            // edge at 1.
            const float across = std::fabs(dx * py - dy * px) / halfWidth;
            if (! (across < 1.0f))
                continue;
            float t = strength0 + (strength1 - strength0) * along / u;
            // A line thinner than the minimum is drawn at the minimum width but fainter: width 0.5
            // with minimum 1 halves the strength.
            if (r < minimumWidth)
                t *= r / minimumWidth;
            if (! (t > 0.0f))
                continue;
            // Zero between the ends, so only the distance across counts there. Past an end it
            // grows to 1 over that end's width, which rounds the cap; its sign before the start
            // vanishes in the square.
            const float e = along < 0.0f ? along * startCap : (along > u ? (along - u) * endCap : 0.0f);
            if (e >= 1.0f)
                continue;
            const float d = e * e + across * across;
            if (! (d < 1.0f))
                continue;
            // Two pixels before the start of a line of width 4, with across 0.5, d is 0.5 and
            // coverage (1 - 0.707) x 255 = 74 at strength 1.
            const float coverage = (1.0f - std::sqrt(d)) * 255.0f * t;
            const int a = coverage >= 255.0f ? 255 : (int) coverage;
            if (a <= 0)
                continue;
            // Coverage scales the colour's own alpha: 74 with a colour alpha of 128 gives 37. The
            // alpha bits were cleared from rgb, so the or sets them cleanly.
            compositePixelOver(destination.getRow(y) + (size_t) x * 4, rgb | (uint32_t) ((float) a / 255.0f * colourAlpha));
        }
}

void scatterStreaks(SxImageRgbaBytes& destination, const SxImageRgbaBytes* colourSource, const SxImageAlphaByte& mask,
                    const SxStreakSettings& settings)
{
    if (! destination.isValid() || ! mask.isValid() || ! std::isfinite(settings.spacing) || ! std::isfinite(settings.length)
        || ! std::isfinite(settings.scale) || ! std::isfinite(settings.width))
        return;
    // Streaks per pixel at full mask: spacing 2 and scale 1 give 0.25. A larger scale lowers the
    // density while it lengthens the streaks.
    const float density = (1.0f / settings.spacing) * (1.0f / settings.spacing) / settings.scale;
    const float length = settings.length * settings.scale;
    // Without a usable source image the fixed colour of the settings is used.
    const bool fromSource = settings.useSourceColours && colourSource != nullptr && colourSource->isValid();
    const int width = std::min(destination.width, mask.width), height = std::min(destination.height, mask.height);

    for (int i = 0; i < height; ++i)
    {
        const uint8_t* row = mask.getRowPointer(i);
        for (int j = 0; j < width; ++j)
        {
            if (row[j] == 0)
                continue;
            // Keys wrap in 32 bits on large images.
            const uint32_t o = (uint32_t) i * (uint32_t) destination.height + (uint32_t) j;
            // The mask value scales the chance: at density 0.25, a byte of 255 needs a draw below
            // 0.25, a byte of 51 one below 0.05.
            if (! (streakRandom(o) < (float) row[j] * density / 255.0f))
                continue;
            // Both ends are drawn independently around the pixel, each up to half the length away
            // on each axis, so streaks vary in length and direction. The key offsets 1 to 4 are
            // part of the pattern; swapping them changes the picture.
            const float x0 = (streakRandom(o + 1) - 0.5f) * length + (float) j;
            const float y0 = (streakRandom(o + 3) - 0.5f) * length + (float) i;
            const float x1 = (streakRandom(o + 2) - 0.5f) * length + (float) j;
            const float y1 = (streakRandom(o + 4) - 0.5f) * length + (float) i;
            uint32_t colour = settings.colour;
            if (fromSource)
            {
                // Maps the pixel to the same relative place in the source: column 100 of 200 reads
                // column 200 of 400. The product is 64 bit so that large images do not overflow
                // it.
                const int sx = std::min((int) ((int64_t) j * colourSource->width / destination.width), colourSource->width - 1);
                const int sy = std::min((int) ((int64_t) i * colourSource->height / destination.height), colourSource->height - 1);
                colour = colourSource->getPixel(sx, sy);
            }
            // The scale serves as minimum width, so a settings width below it gives fainter
            // streaks, not thinner ones.
            drawSoftSegment(destination, colour, x0, y0, settings.width, 1.0f, x1, y1, settings.width, 1.0f,
                            settings.scale);
        }
    }
}
