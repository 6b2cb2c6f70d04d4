/*
 * Blends one brush stamp into an 8-bit mask, either raising bytes towards 255 or lowering them
 * towards 0. Both entry points reject unusable input, place the stamp with placeDab, and turn
 * opacity or strength and weight into a 256-entry table. forEachDabPixel then walks the clipped
 * span and looks each pixel's coverage up in that table, so the per-pixel work stays small.
 */
#include "SxBrushDabs.h"

#include "SxBrush.h"
#include "core/SxImageAlphaByte.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Coordinates beyond this lie outside every raster the pixel limit allows;
    // clamping first keeps the conversions to integers defined.
    constexpr double coordinateLimit = 1.0e12;

    // A NaN would pass through the clamp, so the point has to go through isUsablePoint first.
    long long truncToIndex(double v) noexcept
    {
        return (long long) std::clamp(v, -coordinateLimit, coordinateLimit);
    }

    // The pixels a stamp of w x h covers around the point, clipped to the mask
    // and to the limit mask when there is one.
    struct DabSpan
    {
        long long left = 0, top = 0;                  // stamp's top-left in mask pixels
        long long firstColumn = 0, lastColumn = -1;
        long long firstRow = 0, lastRow = -1;

        bool isEmpty() const noexcept { return lastColumn < firstColumn || lastRow < firstRow; }
    };

    DabSpan placeDab(const SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& p, int w, int h) noexcept
    {
        DabSpan span;
        const float halfW = (float) w * 0.5f, halfH = (float) h * 0.5f;
        // The cast drops the fraction towards zero. A stamp 5 wide at x = 10 starts at trunc(7.5)
        // = 7 and ends at column 11; at x = 1 it starts at -1, firstColumn becomes 0, and reading
        // begins at stamp column 0 - (-1) = 1.
        span.left = truncToIndex(p.x - halfW);
        span.top = truncToIndex(p.y - halfH);

        long long maxColumn = mask.width - 1, maxRow = mask.height - 1;
        if (limit != nullptr)
        {
            maxColumn = std::min<long long>(maxColumn, limit->width - 1);
            maxRow = std::min<long long>(maxRow, limit->height - 1);
        }

        span.firstColumn = std::max(span.left, 0LL);
        span.lastColumn = std::min({ span.left + w - 1, truncToIndex(p.x + halfW), maxColumn });
        span.firstRow = std::max(span.top, 0LL);
        span.lastRow = std::min({ span.top + h - 1, truncToIndex(p.y + halfH), maxRow });
        return span;
    }

    // k x f / 255 rounded, as the stamp and limit bytes combine.
    inline int combinedCoverage(int k, int f) noexcept
    {
        // Divides by 255 with shifts alone: k = f = 128 gives t = 16384, then (16384 + 64 + 128)
        // >> 8 = 64. Two small bytes, such as 1 and 1, can still combine to 0.
        const int t = k * f;
        return (t + ((t + 128) >> 8) + 128) >> 8;
    }

    float clampedWeight(float weight) noexcept
    {
        // Written as a negation so that a NaN weight also ends up as 0.
        if (! (weight > 0.0f))
            return 0.0f;
        return std::min(weight, 1.0f);
    }

    bool isUsablePoint(const SxPoint& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

    // Visits every covered pixel whose stamp and limit bytes are not 0 with
    // (mask byte, combined coverage).
    template <typename Apply>
    void forEachDabPixel(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxImageAlphaByte& stamp,
                         const DabSpan& span, Apply&& apply) noexcept
    {
        for (long long row = span.firstRow; row <= span.lastRow; ++row)
        {
            uint8_t* d = mask.getRowPointer((int) row);
            // The span never reaches outside the stamp's own rows and columns, so this index stays
            // within 0 to height - 1.
            const uint8_t* s = stamp.getRowPointer((int) (row - span.top));
            const uint8_t* f = limit != nullptr ? limit->getRowPointer((int) row) : nullptr;
            for (long long column = span.firstColumn; column <= span.lastColumn; ++column)
            {
                const int k = s[column - span.left];
                if (k == 0)
                    continue;
                const int limitValue = f != nullptr ? f[column] : 255;
                if (limitValue == 0)
                    continue;
                apply(d[column], combinedCoverage(k, limitValue));
            }
        }
    }
}

void stampBrushDab(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& point, int opacity,
                   SxBrush& brush, float scale) noexcept
{
    if (! mask.isValid() || ! isUsablePoint(point) || (limit != nullptr && ! limit->isValid()))
        return;

    const SxImageAlphaByte* stamp = brush.getStamp(scale);
    if (stamp == nullptr || ! stamp->isValid())
        return;

    const DabSpan span = placeDab(mask, limit, point, stamp->width, stamp->height);
    if (span.isEmpty())
        return;

    // q for every coverage c: n = trunc(c / 255 x opacity), q = trunc(n x weight).
    const float clampedOpacity = (float) std::clamp(opacity, 0, 255);
    const float weight = clampedWeight(point.weight);
    uint8_t raise[256];
    for (int c = 0; c < 256; ++c)
    {
        // Both steps truncate: coverage 255 at opacity 128 gives n = 128, and weight 0.5 then
        // gives q = 64.
        const int n = std::min((int) ((float) c / 255.0f * clampedOpacity), 255);
        raise[c] = (uint8_t) std::min((int) ((float) n * weight), 255);
    }

    forEachDabPixel(mask, limit, *stamp, span, [&raise](uint8_t& d, int c)
    {
        const int q = raise[c];
        // With q = 64, a byte of 100 gains 64 x 155 / 255 = 38 and becomes 138. The integer
        // division lets weak dabs stall below 255: with q = 50, a byte of 250 gains 250 / 255 = 0.
        d = (uint8_t) (d + (q * (255 - d)) / 255);
    });
}

void eraseBrushDab(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& point, SxBrush& brush,
                   float strength) noexcept
{
    if (! mask.isValid() || ! isUsablePoint(point) || ! std::isfinite(strength) || (limit != nullptr && ! limit->isValid()))
        return;

    const SxImageAlphaByte* stamp = brush.getStamp(1.0f);
    if (stamp == nullptr || ! stamp->isValid())
        return;

    const DabSpan span = placeDab(mask, limit, point, stamp->width, stamp->height);
    if (span.isEmpty())
        return;

    const float weight = clampedWeight(point.weight);
    float lower[256];
    for (int c = 0; c < 256; ++c)
        lower[c] = (float) c * strength * weight;

    forEachDabPixel(mask, limit, *stamp, span, [&lower](uint8_t& d, int c)
    {
        // The table keeps fractions and only the result is truncated, so a loss of 0.2 still turns
        // 100 into 99. The upper bound matters for a negative strength, which passes the finite
        // check and raises bytes.
        const float v = (float) d - lower[c];
        d = v <= 0.0f ? (uint8_t) 0 : (v >= 255.0f ? (uint8_t) 255 : (uint8_t) (int) v);
    });
}
