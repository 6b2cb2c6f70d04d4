#pragma once

// The running-sum core shared by every box blur of the imaging library. A
// blur supplies how a source row adds to (or leaves) the per-column sums and
// how a window sum becomes an output value; the core keeps the column sums,
// slides the window and splits the work over threads. Column sums are carried
// down the whole area by one walk per column, so every thread count gives the
// same sums in the same order.

#include "imaging/effects/SxBlurArea.h"
#include "imaging/effects/SxParallelBands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// sum / count truncated, for sums that fit 53 bits: through a reciprocal with
// one correction, which is far cheaper than an integer division.
inline int64_t dividedTruncated(int64_t sum, int64_t count, double reciprocal) noexcept
{
    int64_t q = (int64_t) ((double) sum * reciprocal);
    if ((q + 1) * count <= sum)
        ++q;
    else if (q * count > sum)
        --q;
    return q;
}

// addRow(y, entering, firstColumn, endColumn, columnSums): adds (entering) or
// subtracts row y's lanes of columns firstColumn..endColumn - 1 into
// columnSums, which starts at firstColumn.
// store(y, x, windowSums, count): writes the output of (x, y) from the window
// sums of its Lanes lanes over count samples.
template <typename ColumnSum, typename WindowSum, int Lanes, typename AddRow, typename Store>
void runBoxBlurCore(const SxBlurArea& area, int radius, AddRow addRow, Store store)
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
            {
                const ColumnSum* sums = strip.data() + (size_t) (y - stripTop) * rowLanes;
                const int rowCount = std::min(y + r, area.height - 1) - std::max(y - r, 0) + 1;
                WindowSum window[Lanes] = {};
                for (int x = firstColumn; x < std::min(area.left + r, area.width); ++x)
                    for (int c = 0; c < Lanes; ++c)
                        window[c] += (WindowSum) sums[(size_t) (x - firstColumn) * Lanes + c];
                for (int x = area.left; x <= area.right; ++x)
                {
                    if (x + r < area.width)
                        for (int c = 0; c < Lanes; ++c)
                            window[c] += (WindowSum) sums[(size_t) (x + r - firstColumn) * Lanes + c];
                    if (x - r - 1 >= firstColumn)
                        for (int c = 0; c < Lanes; ++c)
                            window[c] -= (WindowSum) sums[(size_t) (x - r - 1 - firstColumn) * Lanes + c];
                    const int columnCount = std::min(x + r, area.width - 1) - std::max(x - r, 0) + 1;
                    store(y, x, window, (int64_t) columnCount * rowCount);
                }
            }
        };
        forEachBand(stripBottom - stripTop + 1, 4.0 * Lanes * (area.right - area.left + 1), slideWindows);
    }
}
