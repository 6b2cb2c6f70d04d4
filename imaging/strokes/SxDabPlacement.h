#pragma once

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"

#include <algorithm>

// Where a brush dab lands: the stamp's top-left corner is the point less half
// the stamp's size, truncated toward zero, and the pixels visited are those of
// the stamp's rectangle inside the destination (and inside a clip mask when
// one is given). Every dab of the stroke painters is placed this way.
struct SxDabSpan
{
    // Coordinates beyond this lie outside every raster the pixel limit
    // allows; clamping first keeps the conversions to integers defined.
    static constexpr double coordinateLimit = 1.0e12;

    long long left = 0, top = 0;                  // stamp's top-left in destination pixels
    long long firstColumn = 0, lastColumn = -1;
    long long firstRow = 0, lastRow = -1;

    bool isEmpty() const noexcept { return lastColumn < firstColumn || lastRow < firstRow; }

    static long long truncToIndex(double v) noexcept
    {
        return (long long) std::clamp(v, -coordinateLimit, coordinateLimit);
    }
};

// The span of a w x h stamp on a destination of destWidth x destHeight; clip,
// when given, must hold every visited pixel too.
inline SxDabSpan placeDabSpan(int destWidth, int destHeight, const SxImageAlphaByte* clip, const SxPoint& p, int w,
                              int h) noexcept
{
    SxDabSpan span;
    const float halfW = (float) w * 0.5f, halfH = (float) h * 0.5f;
    span.left = SxDabSpan::truncToIndex(p.x - halfW);
    span.top = SxDabSpan::truncToIndex(p.y - halfH);

    long long maxColumn = destWidth - 1, maxRow = destHeight - 1;
    if (clip != nullptr)
    {
        maxColumn = std::min<long long>(maxColumn, clip->width - 1);
        maxRow = std::min<long long>(maxRow, clip->height - 1);
    }

    span.firstColumn = std::max(span.left, 0LL);
    span.lastColumn = std::min({ span.left + w - 1, SxDabSpan::truncToIndex(p.x + halfW), maxColumn });
    span.firstRow = std::max(span.top, 0LL);
    span.lastRow = std::min({ span.top + h - 1, SxDabSpan::truncToIndex(p.y + halfH), maxRow });
    return span;
}
