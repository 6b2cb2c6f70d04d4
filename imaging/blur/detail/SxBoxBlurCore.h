#pragma once

// The running-sum core shared by every box blur of the imaging library. A
// blur supplies how a source row adds to (or leaves) the per-column sums and
// how a window sum becomes an output value; the core keeps the column sums,
// slides the window and splits the work over threads. Floating-point column
// sums are carried down the whole area by one walk per column, so every
// thread count gives the same sums in the same order; integer ones, exact in
// any order, are carried by each band of rows for itself.

#include "imaging/raster/SxBlurArea.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// The number of samples in a window, with its reciprocal in both
// precisions, kept while the window slides through the middle of a row.
struct SxBoxWindowCount
{
    int64_t samples = 0;
    double reciprocal = 0.0;
    float reciprocalFloat = 0.0f;
    // ceil(2^40 / samples): (sum x byteMultiplier) >> 40 is sum / samples
    // exactly for sums of bytes (below 2^24) while samples <= 2^16.
    uint64_t byteMultiplier = 0;

    static constexpr int64_t mostSamplesForByteMultiplier = 1 << 16;

    void set(int64_t count) noexcept
    {
        if (count == samples)
            return;
        samples = count;
        reciprocal = 1.0 / (double) count;
        reciprocalFloat = 1.0f / (float) count;
        byteMultiplier = count <= mostSamplesForByteMultiplier
                             ? ((uint64_t) 1 << 40) / (uint64_t) count + (((uint64_t) 1 << 40) % (uint64_t) count != 0)
                             : 0;
    }

    // The mean of a window of byte samples, truncated.
    uint8_t byteMean(int64_t sum) const noexcept
    {
        if (byteMultiplier != 0)
            return (uint8_t) (((uint64_t) sum * byteMultiplier) >> 40);
        return (uint8_t) dividedTruncated(sum, samples, reciprocal);
    }
};

// Emits the middle of a row pixel by pixel (see slideWindowAlongRow).
struct SxBoxMiddlePixelByPixel
{
};

// Slides the window along one row of column sums (which start at
// firstColumn): the left edge, where no column leaves yet, the middle, and the
// right edge, where no column enters any more. emitMiddle(x, windows, n,
// count), unless it is SxBoxMiddlePixelByPixel, takes the middle's n window
// sums (Lanes a pixel, from pixel x on) at once, all over the same count.
template <typename ColumnSum, typename WindowSum, int Lanes, typename Emit,
          typename EmitMiddle = SxBoxMiddlePixelByPixel>
void slideWindowAlongRow(const ColumnSum* sums, const SxBlurArea& area, int r, int firstColumn, int rowCount,
                         Emit emit, EmitMiddle emitMiddle = {})
{
    WindowSum window[Lanes] = {};
    auto addColumn = [&](int x)
    {
        const ColumnSum* c = sums + (size_t) (x - firstColumn) * Lanes;
        for (int k = 0; k < Lanes; ++k)
            window[k] += (WindowSum) c[k];
    };
    auto removeColumn = [&](int x)
    {
        const ColumnSum* c = sums + (size_t) (x - firstColumn) * Lanes;
        for (int k = 0; k < Lanes; ++k)
            window[k] -= (WindowSum) c[k];
    };
    for (int x = firstColumn; x < std::min(area.left + r, area.width); ++x)
        addColumn(x);
    SxBoxWindowCount count;
    auto columnCountAt = [&](int x) { return std::min(x + r, area.width - 1) - std::max(x - r, 0) + 1; };
    int x = area.left;
    // Left edge and any part where the window covers both ends.
    for (; x <= area.right && (x - r - 1 < firstColumn || x + r >= area.width); ++x)
    {
        if (x + r < area.width)
            addColumn(x + r);
        if (x - r - 1 >= firstColumn)
            removeColumn(x - r - 1);
        count.set((int64_t) columnCountAt(x) * rowCount);
        emit(x, window, count);
    }
    // The middle: one column in, one out, a constant count.
    const int middleEnd = std::min(area.right, area.width - 1 - r);
    if (x <= middleEnd)
        count.set((int64_t) (2 * r + 1) * rowCount);
    if constexpr (std::is_same_v<EmitMiddle, SxBoxMiddlePixelByPixel>)
    {
        for (; x <= middleEnd; ++x)
        {
            const ColumnSum* in = sums + (size_t) (x + r - firstColumn) * Lanes;
            const ColumnSum* out = sums + (size_t) (x - r - 1 - firstColumn) * Lanes;
            for (int k = 0; k < Lanes; ++k)
                window[k] += (WindowSum) in[k] - (WindowSum) out[k];
            emit(x, window, count);
        }
    }
    else if (x <= middleEnd)
    {
        thread_local std::vector<WindowSum> windows;
        const int first = x, n = middleEnd - x + 1;
        windows.resize((size_t) n * Lanes);
        WindowSum* w = windows.data();
        for (; x <= middleEnd; ++x, w += Lanes)
        {
            const ColumnSum* in = sums + (size_t) (x + r - firstColumn) * Lanes;
            const ColumnSum* out = sums + (size_t) (x - r - 1 - firstColumn) * Lanes;
            for (int k = 0; k < Lanes; ++k)
            {
                window[k] += (WindowSum) in[k] - (WindowSum) out[k];
                w[k] = window[k];
            }
        }
        emitMiddle(first, windows.data(), n, count);
    }
    // The right edge.
    for (; x <= area.right; ++x)
    {
        if (x + r < area.width)
            addColumn(x + r);
        if (x - r - 1 >= firstColumn)
            removeColumn(x - r - 1);
        count.set((int64_t) columnCountAt(x) * rowCount);
        emit(x, window, count);
    }
}

// addRow(y, entering, firstColumn, endColumn, columnSums): adds (entering) or
// subtracts row y's lanes of columns firstColumn..endColumn - 1 into
// columnSums, which starts at firstColumn.
// store(y, x, windowSums, count): writes the output of (x, y) from the window
// sums of its Lanes lanes over count (an SxBoxWindowCount) samples.
// storeMiddle(y, x, windowSums, n, count), unless SxBoxMiddlePixelByPixel,
// writes the outputs of the n pixels from (x, y) on at once (the middle of a
// row, where the count stays the same).
template <typename ColumnSum, typename WindowSum, int Lanes, typename AddRow, typename Store,
          typename StoreMiddle = SxBoxMiddlePixelByPixel>
void runBoxBlurCore(const SxBlurArea& area, int radius, AddRow addRow, Store store, StoreMiddle storeMiddle = {})
{
    if (area.isEmpty() || radius < 0)
        return;
    // A window wider than the area holds the whole area either way.
    const int r = std::min(radius, std::max(area.width, area.height));
    const int firstColumn = std::max(area.left - r, 0);
    const int lastColumn = std::min(area.right + r, area.width - 1);
    const int columns = lastColumn - firstColumn + 1;
    const int firstRow = std::max(area.top - r, 0);
    const size_t rowLanes = (size_t) columns * Lanes;

    auto slideRow = [&](int y, const ColumnSum* rowSums)
    {
        const int rowCount = std::min(y + r, area.height - 1) - std::max(y - r, 0) + 1;
        auto emit = [&](int x, const WindowSum* window, const SxBoxWindowCount& count) { store(y, x, window, count); };
        if constexpr (std::is_same_v<StoreMiddle, SxBoxMiddlePixelByPixel>)
            slideWindowAlongRow<ColumnSum, WindowSum, Lanes>(rowSums, area, r, firstColumn, rowCount, emit);
        else
            slideWindowAlongRow<ColumnSum, WindowSum, Lanes>(
                rowSums, area, r, firstColumn, rowCount, emit,
                [&](int x, const WindowSum* windows, int n, const SxBoxWindowCount& count)
                { storeMiddle(y, x, windows, n, count); });
    };

    if constexpr (std::is_integral_v<ColumnSum>)
    {
        // Integer sums are the same in any order: each band of rows carries
        // column sums of its own down from its first row, in one pass over
        // the pool (16-bit sums that wrap on the way come back exactly).
        const int outputRows = area.bottom - area.top + 1;
        const double workPerRow = 4.0 * Lanes * (double) columns;
        forEachRowBand(outputRows, 2, workPerRow, [&](int begin, int end)
        {
            const int bandTop = area.top + begin, bandBottom = area.top + end - 1;
            const int bandFirstRow = std::max(bandTop - r, 0);
            std::vector<ColumnSum> sums(rowLanes, ColumnSum {});
            for (int y = bandFirstRow; y < std::min(bandTop + r, area.height); ++y)
                addRow(y, true, firstColumn, firstColumn + columns, sums.data());
            for (int y = bandTop; y <= bandBottom; ++y)
            {
                if (y + r < area.height)
                    addRow(y + r, true, firstColumn, firstColumn + columns, sums.data());
                if (y - r - 1 >= bandFirstRow)
                    addRow(y - r - 1, false, firstColumn, firstColumn + columns, sums.data());
                slideRow(y, sums.data());
            }
        });
        return;
    }

    std::vector<ColumnSum> columnSums(rowLanes, ColumnSum {});
    constexpr int stripRows = 32;
    std::vector<ColumnSum> strip(rowLanes * stripRows);

    auto primeColumns = [&](int begin, int end)
    {
        for (int y = firstRow; y < std::min(area.top + r, area.height); ++y)
            addRow(y, true, firstColumn + begin, firstColumn + end, columnSums.data() + (size_t) begin * Lanes);
    };
    forEachBand(columns, (double) (area.top + r - firstRow) * Lanes, primeColumns);

    for (int stripTop = area.top; stripTop <= area.bottom; stripTop += stripRows)
    {
        const int stripBottom = std::min(stripTop + stripRows - 1, area.bottom);
        auto slideColumns = [&](int begin, int end)
        {
            ColumnSum* sums = columnSums.data() + (size_t) begin * Lanes;
            for (int y = stripTop; y <= stripBottom; ++y)
            {
                if (y + r < area.height)
                    addRow(y + r, true, firstColumn + begin, firstColumn + end, sums);
                if (y - r - 1 >= firstRow)
                    addRow(y - r - 1, false, firstColumn + begin, firstColumn + end, sums);
                std::memcpy(strip.data() + (size_t) (y - stripTop) * rowLanes + (size_t) begin * Lanes, sums,
                            sizeof(ColumnSum) * (size_t) (end - begin) * Lanes);
            }
        };
        forEachBand(columns, 2.0 * Lanes * (stripBottom - stripTop + 1), slideColumns);

        auto slideWindows = [&](int begin, int end)
        {
            for (int y = stripTop + begin; y < stripTop + end; ++y)
                slideRow(y, strip.data() + (size_t) (y - stripTop) * rowLanes);
        };
        forEachBand(stripBottom - stripTop + 1, 4.0 * Lanes * (area.right - area.left + 1), slideWindows);
    }
}
