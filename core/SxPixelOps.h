#pragma once

#include <array>
#include <cstdint>
#include <cstring>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Single-pixel operations on A, R, G, B pixels with straight alpha, and the
// two over rules every compositing operation is built on.

// A pixel's four bytes read and written as one packed word.
inline uint32_t loadPixelWord(const uint8_t* p) noexcept
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void storePixelWord(uint8_t* p, uint32_t v) noexcept { std::memcpy(p, &v, 4); }

// A packed colour's bytes in pixel order: alpha, red, green, blue.
inline void unpackColour(uint32_t colour, uint8_t* bytes) noexcept
{
    for (int c = 0; c < 4; ++c)
        bytes[c] = (uint8_t) ((colour >> (8 * c)) & 0xff);
}

// Moves one pixel toward a packed colour: every channel becomes
// colour x weight + pixel x (1 - weight), truncated and clamped to 0..255.
void mixPixelTowardColour(uint8_t* pixel, uint32_t colour, float weight) noexcept;

// Composites a packed colour over one pixel by the integer over rule.
void compositePixelOver(uint8_t* pixel, uint32_t colour) noexcept;

// Every pixel becomes alpha 255 with red = green = blue = the mask value.
// Rasters of different sizes meet in their common top-left area only.
void setGreyFromAlpha(SxImageRgbaBytes& image, const SxImageAlphaByte& mask) noexcept;

// --- The over rules -----------------------------------------------------------

namespace SxOverRule
{
    constexpr std::array<float, 256> makeReciprocals()
    {
        std::array<float, 256> table {};
        for (int n = 1; n < 256; ++n)
            table[(size_t) n] = (float) (1.0 / n);
        return table;
    }

    // 1 / n computed in double precision and rounded to single, n = 1..255.
    inline constexpr std::array<float, 256> reciprocals = makeReciprocals();

    // Truncates toward zero into 0..255; NaN gives 0.
    inline uint8_t truncToByte(float v) noexcept
    {
        if (! (v > 0.0f))
            return 0;
        if (v >= 255.0f)
            return 255;
        return (uint8_t) (int) v;
    }

    inline uint8_t truncToByte(double v) noexcept
    {
        if (! (v > 0.0))
            return 0;
        if (v >= 255.0)
            return 255;
        return (uint8_t) (int) v;
    }

    // (255 - s) x d / 255, rounded.
    inline int remainingCover(int s, int d) noexcept
    {
        const int t = (255 - s) * d + 128;
        return (t + (t >> 8)) >> 8;
    }

    // The integer rule: colour bytes rgb[0..2] (red, green, blue) with
    // coverage s over destination pixel d (A, R, G, B).
    inline void blend(uint8_t* d, const uint8_t* rgb, int s) noexcept
    {
        if (s <= 0)
            return;
        if (s >= 255)
        {
            d[0] = 255;
            d[1] = rgb[0];
            d[2] = rgb[1];
            d[3] = rgb[2];
            return;
        }
        const int k = remainingCover(s, d[0]);
        if (k == 0)
        {
            // Nothing of the destination shows through: the colours are the
            // source's exactly (the single-precision product below would
            // truncate some of them one step low, e.g. 1 at s = 41).
            d[0] = (uint8_t) s;
            d[1] = rgb[0];
            d[2] = rgb[1];
            d[3] = rgb[2];
            return;
        }
        const int out = s + k;
        const float r = reciprocals[(size_t) out];
        d[0] = (uint8_t) out;
        d[1] = (uint8_t) (int) ((float) (rgb[0] * s + d[1] * k) * r);
        d[2] = (uint8_t) (int) ((float) (rgb[1] * s + d[2] * k) * r);
        d[3] = (uint8_t) (int) ((float) (rgb[2] * s + d[3] * k) * r);
    }

    // The integer rule for a whole source pixel: s = 255 copies all four bytes.
    inline void blendPixel(uint8_t* d, const uint8_t* src, int s) noexcept
    {
        if (s >= 255)
        {
            std::memcpy(d, src, 4);
            return;
        }
        blend(d, src + 1, s);
    }

    // The double-precision rule with coverage m (0..255) over pixel d.
    inline void blendCoverage(uint8_t* d, const uint8_t* src, int m) noexcept
    {
        if (m <= 0)
            return;
        if (m > 255)
            m = 255;
        const int da = d[0];
        const double e = (double) ((255 - da) * m) / 255.0 + da;
        const double inverse = 1.0 / e;
        const double rest = e - m;
        d[0] = (uint8_t) (int) e;
        for (int c = 1; c < 4; ++c)
            d[c] = truncToByte((src[c] * m + d[c] * rest) * inverse + 0.5);
    }
}
