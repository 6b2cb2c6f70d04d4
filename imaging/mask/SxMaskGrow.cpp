/*
 * Grows, shrinks, rings and spreads 8-bit masks with a soft falloff. The first three go through
 * softGrowInto, which copies the source (inverted for a shrink or an inner ring), marks the
 * boundary pixels, tabulates the kernel and hands bands of rows to growRows. Each band carries the
 * nearest boundary row per column, turns runs of equal distance into a halo and keeps the larger
 * of halo and value. The spread blurs and then hardens instead. Since the work reads copies,
 * source and destination can be the same mask.
 */
#include "imaging/mask/SxMaskGrow.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/detail/SxKeptScratch.h"
#include "imaging/mask/SxBevelCallback.h"
#include "imaging/raster/SxMaskMixing.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace softGrowDetail
{
    constexpr uint8_t setLevel = 128;
    // A quarter of the int range lies far beyond the rows of a mask, yet leaves room for y - above
    // and below - y without overflow.
    constexpr int noBoundary = INT_MIN / 4;
    constexpr int noBoundaryBelow = INT_MAX / 4;

    // The kernel values the image can reach: row d holds K(k, d) for
    // k = 0 .. reachX, and extent[d] the last k whose value is above 0.
    struct KernelRows
    {
        int reachX = 0;
        int reachY = 0;
        std::vector<uint8_t> values;
        // Stays -1 for a row with no value above 0. At radius 200 row 200 is one: 255 x 0.5 / 200
        // = 0.64, cut to 0.
        std::vector<int> extent;

        const uint8_t* row(int d) const noexcept { return values.data() + (size_t) d * (size_t) (reachX + 1); }
    };

    KernelRows makeKernelRows(int radius, int width, int height)
    {
        KernelRows kernel;
        // No two pixels are further apart than width - 1 columns, so a radius of 500 on a mask 100
        // wide needs entries 0 to 99.
        kernel.reachX = std::min(radius, width - 1);
        kernel.reachY = std::min(radius, height - 1);
        kernel.values.resize((size_t) (kernel.reachY + 1) * (size_t) (kernel.reachX + 1));
        kernel.extent.assign((size_t) kernel.reachY + 1, -1);
        forEachBand(kernel.reachY + 1, (double) kernel.reachX * 8.0, [&](int begin, int end) {
            for (int d = begin; d < end; ++d)
            {
                uint8_t* row = kernel.values.data() + (size_t) d * (size_t) (kernel.reachX + 1);
                for (int k = 0; k <= kernel.reachX; ++k)
                {
                    row[k] = softGrowKernel(k, d, radius);
                    if (row[k] == 0)
                        break; // the kernel only falls further along the row
                    kernel.extent[(size_t) d] = k;
                }
            }
        });
        return kernel;
    }

    // Every byte of boundary written.
    void boundaryMap(uint8_t* boundary, const uint8_t* value, int width, int height)
    {
        forEachBand(height, (double) width * 3.0, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* row = value + (size_t) y * (size_t) width;
                // A missing row above or below is replaced by the row itself, which adds no unset
                // neighbour that the row's own test would not find.
                const uint8_t* above = y > 0 ? row - width : row;
                const uint8_t* below = y < height - 1 ? row + width : row;
                markBoundaryRow(boundary + (size_t) y * (size_t) width, above, row, below, width);
            }
        });
    }

    // Max of the kernel row of distance d shifted over every column of
    // first..last: inside the run the peak, outside it the value at the
    // distance to the run, since the row falls away from its centre.
    void stampRun(uint8_t* halo, int width, const KernelRows& kernel, int d, int first, int last) noexcept
    {
        const int extent = kernel.extent[(size_t) d];
        if (extent < 0)
            return;
        const uint8_t* values = kernel.row(d);
        for (int x = first; x <= last; ++x)
            halo[x] = std::max(halo[x], values[0]);
        // A run of 10..12 with an extent of 3 writes values[3], values[2] and values[1] to columns
        // 7..9, and the loop below mirrors this in 13..15. Taking the maximum lets the halos of
        // several runs overlap in any order.
        for (int x = std::max(0, first - extent); x < first; ++x)
            halo[x] = std::max(halo[x], values[first - x]);
        const int end = std::min(width - 1, last + extent);
        for (int x = last + 1; x <= end; ++x)
            halo[x] = std::max(halo[x], values[x - last]);
    }

    // Rows begin..end - 1 of the soft grow of value into out. Per column the
    // last boundary row above and the first one at or below the current row
    // (both within reach) are carried from row to row.
    void growRows(const uint8_t* value, const uint8_t* boundary, uint8_t* out, int width, int height,
                  const KernelRows& kernel, const SxBevelCallback* bevel, int begin, int end)
    {
        const int reach = kernel.reachY;
        std::vector<int> above((size_t) width, noBoundary), below((size_t) width, noBoundaryBelow);
        auto boundaryAt = [&](int x, int y) { return boundary[(size_t) y * (size_t) width + (size_t) x] != 0; };
        // Goes down from reach rows before the band, so the last hit, the nearest one above,
        // stays. The search below goes up for the same reason, and there row begin itself counts.
        for (int y = std::max(0, begin - reach); y < begin; ++y)
            for (int x = 0; x < width; ++x)
                if (boundaryAt(x, y))
                    above[(size_t) x] = y;
        for (int y = std::min(height - 1, begin + reach); y >= begin; --y)
            for (int x = 0; x < width; ++x)
                if (boundaryAt(x, y))
                    below[(size_t) x] = y;

        std::vector<int> distance((size_t) width);
        std::vector<uint8_t> halo((size_t) width);
        for (int y = begin; y < end; ++y)
        {
            if (y > begin)
                for (int x = 0; x < width; ++x)
                {
                    if (boundaryAt(x, y - 1))
                        above[(size_t) x] = y - 1;
                    int& next = below[(size_t) x];
                    // The carried row has just been passed, so the window is searched again up to
                    // y + reach. If no row was carried, the window was already empty, and the row
                    // newly entering it is the one left to test.
                    if (next == y - 1)
                    {
                        next = noBoundaryBelow;
                        for (int by = y; by <= std::min(height - 1, y + reach); ++by)
                            if (boundaryAt(x, by))
                            {
                                next = by;
                                break;
                            }
                    }
                    else if (next == noBoundaryBelow && y + reach < height && boundaryAt(x, y + reach))
                        next = y + reach;
                }
            for (int x = 0; x < width; ++x)
            {
                // With boundary rows 4 and 12, row 10 gets min(6, 2) = 2. A carried row above is
                // not dropped when it gets too far away; the comparison with reach turns it, like
                // the no-boundary values, into -1.
                const int d = std::min(y - above[(size_t) x], below[(size_t) x] - y);
                distance[(size_t) x] = d <= reach ? d : -1;
            }

            std::fill(halo.begin(), halo.end(), (uint8_t) 0);
            for (int x = 0; x < width;)
            {
                const int d = distance[(size_t) x];
                // Columns of equal distance share a kernel row, so a whole run costs its own
                // length plus the falloff at both ends rather than a full kernel row per column.
                int last = x;
                while (last + 1 < width && distance[(size_t) last + 1] == d)
                    ++last;
                if (d >= 0)
                    stampRun(halo.data(), width, kernel, d, x, last);
                x = last + 1;
            }

            const uint8_t* in = value + (size_t) y * (size_t) width;
            uint8_t* row = out + (size_t) y * (size_t) width;
            for (int x = 0; x < width; ++x)
            {
                const uint8_t m = std::max(in[x], halo[(size_t) x]);
                row[x] = bevel == nullptr ? m : bevelProfileByte(*bevel, (float) m / 255.0f, (float) x, (float) y);
            }
        }
    }

    // The value and boundary planes of softGrowInto, kept from call to call.
    struct ValueScratch;
    struct BoundaryScratch;

    // Steps shared by the grow and the ring: the soft grow of the mask (or of
    // its inverse) with the profile applied, at the source's size.

    bool softGrowInto(const SxImageAlphaByte& source, SxImageAlphaByte& result, int radius, bool invertFirst,
                      const SxBevelCallback* bevel)
    {
        // The result has to have the source's size already, since its rows are written with the
        // source's width as stride. It may be the source itself, because growRows reads the copy
        // in value.
        const int width = source.width, height = source.height;
        const size_t count = (size_t) width * (size_t) height;
        uint8_t* value = sxKeptScratch<uint8_t, ValueScratch>(count);
        uint8_t* boundary = sxKeptScratch<uint8_t, BoundaryScratch>(count);
        if (value == nullptr || boundary == nullptr)
            return false;
        if (invertFirst)
            for (size_t i = 0; i < count; ++i)
                value[i] = (uint8_t) (255 - source.pixels[i]);
        else
            std::memcpy(value, source.pixels, count);
        boundaryMap(boundary, value, width, height);
        const KernelRows kernel = makeKernelRows(radius, width, height);

        // Bands of rows, each with its own carried columns; a band starts
        // with a search of 2r rows, so bands are kept well above that.
        const int threads = std::max(1, cv::getNumThreads());
        // With 1000 rows, 4 threads and a reach of 50 the three limits are 32, 200 and 63, which
        // gives 200 rows a band and 5 bands.
        const int bandRows = std::max({ 32, 4 * kernel.reachY, (height + 4 * threads - 1) / (4 * threads) });
        const int bands = (height + bandRows - 1) / bandRows;
        forEachBand(bands, (double) bandRows * (double) width * (double) (kernel.reachX + 4), [&](int b0, int b1) {
            for (int b = b0; b < b1; ++b)
                growRows(value, boundary, result.pixels, width, height, kernel, bevel, b * bandRows,
                         std::min(height, (b + 1) * bandRows));
        });
        return true;
    }

    bool usableRadius(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius)
    {
        if (! source.isValid() || ! destination.isValid())
            return false;
        if (radius <= 0)
        {
            // The copy for a radius of 0 or less is made here, and false then tells the caller
            // that nothing is left to do.
            destination.copyPixelsFrom(source);
            return false;
        }
        return true;
    }
}

void markBoundaryRow(uint8_t* out, const uint8_t* above, const uint8_t* row, const uint8_t* below,
                     int length) noexcept
{
    using softGrowDetail::setLevel;
    for (int i = 0; i < length; ++i)
    {
        if (row[i] < setLevel)
        {
            out[i] = 0;
            continue;
        }
        // With all three rows 0, 200, 200 the output is 0, 255, 0: the middle pixel touches the
        // unset column and the last one does not.
        const int first = std::max(0, i - 1), last = std::min(length - 1, i + 1);
        bool open = false;
        for (int k = first; k <= last && ! open; ++k)
            open = above[k] < setLevel || below[k] < setLevel || (k != i && row[k] < setLevel);
        out[i] = open ? 255 : 0;
    }
}

uint8_t softGrowKernel(int dx, int dy, int radius) noexcept
{
    if (radius <= 0)
        return dx == 0 && dy == 0 ? 255 : 0;
    // Half a pixel is taken off each non-zero offset. At radius 4, dx = 2 and dy = 0 give e = 1.5
    // and sqrt(u) = 0.375, so the result is trunc(0.625 x 255) = 159. An offset of radius + 1
    // makes u larger than 1, which is why looking within the radius is enough.
    const double ex = dx != 0 ? std::abs((double) dx) - 0.5 : 0.0;
    const double ey = dy != 0 ? std::abs((double) dy) - 0.5 : 0.0;
    const double r = (double) radius;
    const double u = (ex * ex + ey * ey) / (r * r);
    if (u >= 1.0)
        return 0;
    return (uint8_t) std::trunc((1.0 - std::sqrt(u)) * 255.0);
}

void growAlphaSoft(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int radius, uint8_t grow,
                   const SxBevelCallback* bevel)
{
    if (! softGrowDetail::usableRadius(source, destination, radius))
        return;
    const bool shrink = grow == 0;
    // The grow reads a copy of the source, so a destination of its size
    // (the source itself included) takes the result directly.
    if (destination.width == source.width && destination.height == source.height)
    {
        // The inversion back depends on the grow having succeeded; after a failed one the
        // destination still holds its old bytes.
        if (softGrowDetail::softGrowInto(source, destination, radius, shrink, bevel) && shrink)
            destination.invertInRect();
        return;
    }
    SxImageAlphaByte result(source.width, source.height);
    if (! result.isValid() || ! softGrowDetail::softGrowInto(source, result, radius, shrink, bevel))
        return;
    // Inverted before the copy, so that the part of a larger destination outside the shared area
    // keeps its values.
    if (shrink)
        result.invertInRect();
    destination.copyPixelsFrom(result);
}

void borderRingAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int width, uint8_t outside,
                     const SxBevelCallback* bevel)
{
    if (! softGrowDetail::usableRadius(source, destination, width))
        return;
    SxImageAlphaByte ring(source.width, source.height);
    SxImageAlphaByte keep(source);
    if (! ring.isValid() || ! keep.isValid())
        return;
    const bool ringOutside = outside != 0;
    softGrowDetail::softGrowInto(source, ring, width, ! ringOutside, bevel);
    if (ringOutside)
        keep.invertInRect();
    // growRows keeps the larger of value and halo, so the ring still holds the filled side itself.
    // The factor, the inverted source for an outer ring and the source for an inner one, takes
    // that side out and leaves the rim.
    multiplyBy(ring, keep);
    destination.copyPixelsFrom(ring);
}

void spreadAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int radius,
                 const SxBevelCallback* bevel)
{
    if (! softGrowDetail::usableRadius(source, destination, radius))
        return;
    SxImageAlphaByte spread(source.width, source.height);
    if (! spread.isValid())
        return;
    blurAlphaSmooth(spread, source, (float) radius);
    forEachBand(spread.height, (double) spread.width * (bevel != nullptr ? 20.0 : 1.0), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* row = spread.getRowPointer(y);
            for (int x = 0; x < spread.width; ++x)
            {
                const uint8_t v = row[x];
                // Without a profile even a blurred value of 1 becomes 255. With one, 0 and 255
                // skip the call, so pixels the blur left empty or full stay so whatever the
                // profile answers.
                if (bevel == nullptr)
                    row[x] = v != 0 ? 255 : 0;
                else if (v != 0 && v != 255)
                    row[x] = bevelProfileByte(*bevel, (float) v / 255.0f, (float) x, (float) y);
            }
        }
    });
    destination.copyPixelsFrom(spread);
}
