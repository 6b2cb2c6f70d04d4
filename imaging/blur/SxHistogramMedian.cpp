/*
 * Computes a colour median by sliding a square window along each row and keeping one histogram per
 * channel. The entry point refuses unusable input, copies for radii too small or too large, and
 * takes a private copy for in-place work. Each row then starts with fresh histograms, so rows
 * depend only on the unchanging input and can run in separate bands. Within a row, columns enter
 * and leave through addColumn, and settle may be called only while the window is complete.
 */
#include "SxHistogramMedian.h"

#include "imaging/raster/SxParallelBands.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    // One channel's window histogram with its median kept up to date: median
    // is the smallest value whose cumulative count reaches rank, and below
    // counts the window's values under it. The median moves only as far as
    // the window's contents change, instead of a scan from 0 a pixel.
    struct MedianChannelWindow
    {
        std::array<int32_t, 256> counts {};
        int median = 0;
        // Kept equal to the sum of counts[0] to counts[median - 1] by both change and settle.
        int32_t below = 0;

        void change(uint8_t value, int32_t by) noexcept
        {
            counts[value] += by;
            // A value equal to median is not counted in below, so only smaller values alter it.
            if (value < median)
                below += by;
        }

        // Walks down while too many values lie below the median, then up until the cumulative
        // count reaches rank. Both walks stay within 0 to 255 because rank is at least 1 and no
        // larger than the number of values in the window. With rank 5, five values of 10 and four
        // of 200, the upward walk stops at 10.
        uint8_t settle(int32_t rank) noexcept
        {
            while (below >= rank)
            {
                --median;
                below -= counts[(size_t) median];
            }
            while (below + counts[(size_t) median] < rank)
            {
                below += counts[(size_t) median];
                ++median;
            }
            return (uint8_t) median;
        }
    };

    struct MedianRowHistograms
    {
        std::array<MedianChannelWindow, 3> channels {};

        void addColumn(const SxImageRgbaBytes& image, int x, int top, int bottom, int32_t by) noexcept
        {
            for (int y = top; y <= bottom; ++y)
            {
                const uint8_t* p = image.getRow(std::clamp(y, 0, image.height - 1)) + (size_t) x * 4;
                // Byte 0 of a pixel is alpha and stays out of the histograms; bytes 1 to 3 feed
                // the three channels.
                for (int c = 0; c < 3; ++c)
                    channels[(size_t) c].change(p[c + 1], by);
            }
        }
    };

    void medianFilterRow(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int y, int a)
    {
        const int w = source.width;
        const int32_t windowSide = 2 * a + 1;
        // The middle position of an odd count, starting from 1: a = 1 has 9 values and rank 5, a =
        // 2 has 25 and rank 13.
        const int32_t rank = (windowSide * windowSide + 1) / 2;
        MedianRowHistograms histograms;
        // Columns left of the image are clamped to column 0, which is therefore counted at least a
        // + 1 times.
        for (int dx = -a; dx <= a; ++dx)
            histograms.addColumn(source, std::clamp(dx, 0, w - 1), y - a, y + a, 1);

        const uint8_t* in = source.getRow(y);
        uint8_t* out = destination.getRow(y);
        for (int x = 0; x < w; ++x)
        {
            out[x * 4] = in[x * 4];
            for (int c = 0; c < 3; ++c)
                out[x * 4 + c + 1] = histograms.channels[(size_t) c].settle(rank);
            if (x + 1 < w)
            {
                // The next window spans x + 1 - a to x + 1 + a, so column x - a leaves and x + a +
                // 1 enters. Clamping works as it did when the column was added, so the counts
                // removed are the ones put in.
                histograms.addColumn(source, std::clamp(x - a, 0, w - 1), y - a, y + a, -1);
                histograms.addColumn(source, std::clamp(x + a + 1, 0, w - 1), y - a, y + a, 1);
            }
        }
    }
}

bool medianFilterRgbaKeepAlpha(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius)
{
    if (! std::isfinite(radius))
        return sxRefuse("median refused: radius " + juce::String(radius));
    if (source.width != destination.width || source.height != destination.height)
        return sxRefuse("median refused: destination " + juce::String(destination.width) + " x "
                        + juce::String(destination.height) + " for a source of " + juce::String(source.width) + " x "
                        + juce::String(source.height));
    if (! source.isValid() || ! destination.isValid())
        return sxRefuse("median refused: the image has no pixels");

    const int w = destination.width;
    const int h = destination.height;
    // Kept as a double until the size test below has bounded it, so that a huge radius is never
    // converted to int.
    const double a = std::round((double) radius);
    if (a <= 0.0 || 3.0 * (double) radius > (double) w || 3.0 * (double) radius > (double) h)
    {
        if (&source != &destination)
            std::memcpy(destination.getPixels(), source.getPixels(), (size_t) w * h * 4);
        return true;
    }

    // Later rows still need the original pixels of rows already written, so an in-place run reads
    // from a clone. If cloning fails, nothing has been written yet.
    std::unique_ptr<SxImageRgbaBytes> copy;
    if (&source == &destination)
    {
        copy.reset(source.clone());
        if (copy == nullptr || ! copy->isValid())
            return sxRefuse("median: no memory for a copy of the image");
    }
    const SxImageRgbaBytes& input = copy ? *copy : source;
    const int window = (int) a;
    forEachBand(h, (double) w * (double) (2 * window + 1) * 8.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            medianFilterRow(input, destination, y, window);
    });
    return true;
}
