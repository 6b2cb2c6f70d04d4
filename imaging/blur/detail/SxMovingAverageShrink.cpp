/*
 * Shrinks four-channel byte images along one axis by area averaging. shrinkTaps first lists the
 * source positions each output covers, with whole-number weights; the width and height passes then
 * add up bytes times weights as integers, and averaged divides by the source side. The list is
 * built once per pass and only read by the bands, which write separate destination rows. The
 * passes do not test the sides themselves, so canShrinkByMovingAverage has to hold before they are
 * called.
 */
#include "imaging/blur/detail/SxMovingAverageShrink.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/blur/detail/SxHalvingRows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
    constexpr int channels = 4;
    // Sums of whole values weighted by whole overlaps are exact in float up to
    // 2^24: the widest side whose sum of 255s stays below it.
    constexpr int64_t exactFloatSum = (int64_t) 1 << 24;

    // The source positions and overlaps that make up each output along the
    // axis, walked the way the moving average walks them.
    struct ShrinkTaps
    {
        std::vector<int> first;    // per output, its first tap; one more at the end
        std::vector<int> source;   // per tap
        // Per tap; the weights of one output add up to the source side, which is why that side is
        // the divisor.
        std::vector<uint32_t> weight;
    };

    // Cuts a line of from x to units at every source edge (each to units) and every output edge
    // (each from units); each piece is one tap. For 3 to 2 the pieces are 2, 1, 1, 2 from sources
    // 0, 1, 1, 2, and first is 0, 2, 4, so the outputs are (2a + b) / 3 and (b + 2c) / 3.
    ShrinkTaps shrinkTaps(int from, int to)
    {
        ShrinkTaps taps;
        taps.first.reserve((size_t) to + 1);
        taps.first.push_back(0);
        const uint64_t n = (uint64_t) from, m = (uint64_t) to;
        uint64_t left = n * m, b = n, c = m;
        int s = 0;
        while (left > 0)
        {
            const uint64_t d = std::min(b, c);
            left -= d;
            b -= d;
            c -= d;
            taps.source.push_back(s);
            taps.weight.push_back((uint32_t) d);
            if (b == 0)
            {
                taps.first.push_back((int) taps.source.size());
                b = n;
            }
            // Not an else: both edges can meet, as they do at the very end, where s steps past the
            // last source but no further tap is recorded.
            if (c == 0)
            {
                ++s;
                c = m;
            }
        }
        return taps;
    }

    // The sum is at most 255 x side, so the quotient fits a byte; the cast drops the fraction, 509
    // / 2 giving 254.
    uint8_t averaged(uint32_t sum, float side) noexcept
    {
        return (uint8_t) ((float) sum / side);
    }
}

// The longest side accepted is 65793, as 65793 x 255 = 16777215 is one below the limit. Equal
// sides pass too and give a plain copy.
bool canShrinkByMovingAverage(int from, int to) noexcept
{
    return to >= 1 && to <= from && (int64_t) from * 255 < exactFloatSum;
}

void shrinkWidthByMovingAverage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source)
{
    const ShrinkTaps taps = shrinkTaps(source.width, destination.width);
    const float side = (float) source.width;
    const int outputs = destination.width;
    forEachBand(source.height, (double) source.width * channels * 2.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* in = source.getRow(y);
            uint8_t* out = destination.getRow(y);
            for (int t = 0; t < outputs; ++t, out += channels)
            {
                uint32_t sum[channels] = {};
                for (int k = taps.first[(size_t) t]; k < taps.first[(size_t) t + 1]; ++k)
                {
                    const uint8_t* p = in + (size_t) taps.source[(size_t) k] * channels;
                    const uint32_t d = taps.weight[(size_t) k];
                    for (int ch = 0; ch < channels; ++ch)
                        sum[ch] += p[ch] * d;
                }
                for (int ch = 0; ch < channels; ++ch)
                    out[ch] = averaged(sum[ch], side);
            }
        }
    });
}

void shrinkHeightByMovingAverage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source)
{
    const ShrinkTaps taps = shrinkTaps(source.height, destination.height);
    const float side = (float) source.height;
    const size_t rowValues = (size_t) source.width * channels;
    // An output row reads about source.height / destination.height source rows: 100 rows shrunk to
    // 25 cost four rows of additions each.
    const double workPerRow = (double) rowValues * 2.0 * (double) source.height / (double) destination.height;
    forEachBand(destination.height, workPerRow, [&](int begin, int end) {
        std::vector<uint32_t> sums(rowValues);
        for (int t = begin; t < end; ++t)
        {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int k = taps.first[(size_t) t]; k < taps.first[(size_t) t + 1]; ++k)
            {
                const uint8_t* in = source.getRow(taps.source[(size_t) k]);
                const uint32_t d = taps.weight[(size_t) k];
                for (size_t i = 0; i < rowValues; ++i)
                    sums[i] += in[i] * d;
            }
            uint8_t* out = destination.getRow(t);
            for (size_t i = 0; i < rowValues; ++i)
                out[i] = averaged(sums[i], side);
        }
    });
}

void halveByMovingAverage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source)
{
    // Rounding down after each pass matters: 1, 0 above 1, 2 gives pair means 0 and 1 and the
    // result 0, though the plain mean of the four is 1.
    forEachBand(destination.height, (double) destination.width * 4.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            sxHalveRow(destination.getRow(y), source.getRow(2 * y), source.getRow(2 * y + 1), destination.width);
    });
}
