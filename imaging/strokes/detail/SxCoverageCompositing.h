#pragma once

#include "core/SxPixelOps.h"

#include <cstdint>
#include <cstring>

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

// compositePixelOverCoverage of one colour prepared for every coverage, for
// loops that lay the same colour over many pixels: entry m holds the colour's
// scaled alpha at the coverage the caller maps m to, and the colour channels
// times that alpha. The results are those of compositePixelOverCoverage.
class SxColourCoverageTable
{
public:
    // coverageFor[m] is the coverage used for entry m.
    SxColourCoverageTable(const uint8_t* colour, const uint8_t (&coverageFor)[256]) noexcept
    {
        for (int m = 0; m < 256; ++m)
        {
            const int a = scaleAlphaByCoverage(colour[0], coverageFor[m]);
            alpha[m] = (uint8_t) a;
            for (int c = 0; c < 3; ++c)
                weightedColour[m][c] = colour[c + 1] * a;
        }
        std::memcpy(colourBytes, colour, 4);
    }

    void apply(uint8_t* d, int m) const noexcept
    {
        const int a = alpha[m];
        if (a == 0)
            return;
        if (a == 255)
        {
            std::memcpy(d, colourBytes, 4);
            return;
        }
        const int k = SxOverRule::remainingCover(a, d[0]);
        if (k == 0)
        {
            d[0] = (uint8_t) a;
            std::memcpy(d + 1, colourBytes + 1, 3);
            return;
        }
        const float r = SxOverRule::reciprocals[(size_t) (a + k)];
        const int* weighted = weightedColour[m];
        const uint32_t red = (uint32_t) (int) ((float) (weighted[0] + d[1] * k) * r);
        const uint32_t green = (uint32_t) (int) ((float) (weighted[1] + d[2] * k) * r);
        const uint32_t blue = (uint32_t) (int) ((float) (weighted[2] + d[3] * k) * r);
        const uint32_t word = (uint32_t) (a + k) | red << 8 | green << 16 | blue << 24;
        storePixelWord(d, word);
    }

private:
    uint8_t alpha[256];
    int weightedColour[256][3];
    uint8_t colourBytes[4];
};
