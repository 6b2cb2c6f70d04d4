#pragma once

#include "core/SxPixelOps.h"

#include <cstdint>

// The source alpha scaled by coverage (0..255), rounded as the over rule takes it.
inline int scaleAlphaByCoverage(int alpha, int coverage) noexcept
{
    const int t = alpha * coverage + 128;
    return (t + (t >> 8)) >> 8;
}

// Lays the source pixel over the destination pixel (both A, R, G, B, straight
// alpha) with the source's alpha scaled by coverage / 255 (the low 8 bits of
// coverage are used), rounded: a scaled alpha of 0 leaves the destination,
// 255 replaces all four bytes, anything between is the integer over rule.
// Inline: the dab stampers call it for every covered pixel.
inline void compositePixelOverCoverage(uint8_t* destination, const uint8_t* source, int coverage) noexcept
{
    const int a = scaleAlphaByCoverage(source[0], coverage & 0xff);
    if (a == 0)
        return;
    SxOverRule::blendPixel(destination, source, a);
}
