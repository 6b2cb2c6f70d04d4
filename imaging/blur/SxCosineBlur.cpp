/*
 * Blurs a float plane with a normalised cosine window, split into a vertical and a horizontal
 * pass. The entry point clips the area, copies when the radius gives no blur, and otherwise passes
 * on a view of the source, or of a private copy when both planes are one. The vertical pass fills
 * two scratch arrays with weighted sums and weight sums. The horizontal pass reads only those
 * arrays and divides once per pixel, so the first pass has to be complete before the second
 * starts.
 */
#include "imaging/blur/SxCosineBlur.h"

#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxBlurArea.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/raster/SxRasterView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Weights for the distances 0..longest (no window reaches further).
    std::vector<float> cosineKernel(int r, int longest)
    {
        const float pi = 3.141592f;
        std::vector<float> kernel((size_t) std::min(r, longest) + 1);
        // The divisor r + 1 puts the curve's zero one step beyond the window: r = 3 gives about 1,
        // 0.85, 0.5 and 0.15.
        for (int d = 0; d < (int) kernel.size(); ++d)
            kernel[(size_t) d] = (std::cos(pi * (float) d / (float) (r + 1)) + 1.0f) * 0.5f;
        return kernel;
    }

    void runCosineBlur(const SxRasterView<const float>& source, const SxRasterView<float>& destination,
                       const SxBlurArea& area, int r)
    {
        const std::vector<float> kernel = cosineKernel(r, std::max(area.width, area.height));
        // The horizontal pass reads r columns on both sides of the area, clipped to the shared
        // width. For columns 40 to 49 of 100 and r = 5 that is 35 to 54, so 20 columns; scratch
        // column 0 stands for firstColumn.
        const int firstColumn = std::max(area.left - r, 0);
        const int lastColumn = std::min(area.right + r, area.width - 1);
        const int columns = lastColumn - firstColumn + 1;
        const int rows = area.bottom - area.top + 1;
        // Vertical weighted sums and weight sums of every column the rows need.
        std::vector<float> sums((size_t) columns * rows), weights((size_t) columns * rows);
        forEachBand(rows, (double) columns * (2.0 * std::min(r, std::max(area.width, area.height)) + 1.0), [&](int begin, int end)
        {
            for (int i = begin; i < end; ++i)
            {
                const int y = area.top + i;
                float* sumRow = sums.data() + (size_t) i * columns;
                float* weightRow = weights.data() + (size_t) i * columns;
                std::fill(sumRow, sumRow + columns, 0.0f);
                std::fill(weightRow, weightRow + columns, 0.0f);
                // The window is cut at the border instead of repeating edge pixels, so the weight
                // sum shrinks with it and has to be kept for the division.
                for (int yy = std::max(y - r, 0); yy <= std::min(y + r, area.height - 1); ++yy)
                {
                    const float k = kernel[(size_t) std::abs(yy - y)];
                    const float* in = source.row(yy) + firstColumn;
                    for (int c = 0; c < columns; ++c)
                    {
                        sumRow[c] += k * in[c];
                        weightRow[c] += k;
                    }
                }
            }
        });
        forEachBand(rows, (double) (area.right - area.left + 1) * (2.0 * std::min(r, std::max(area.width, area.height)) + 1.0), [&](int begin, int end)
        {
            for (int i = begin; i < end; ++i)
            {
                const float* sumRow = sums.data() + (size_t) i * columns;
                const float* weightRow = weights.data() + (size_t) i * columns;
                float* out = destination.row(area.top + i);
                for (int x = area.left; x <= area.right; ++x)
                {
                    float sum = 0.0f, weight = 0.0f;
                    for (int xx = std::max(x - r, 0); xx <= std::min(x + r, area.width - 1); ++xx)
                    {
                        const float k = kernel[(size_t) std::abs(xx - x)];
                        sum += k * sumRow[xx - firstColumn];
                        // Weighting the vertical weight sum by k as well yields the weight of the
                        // whole two-dimensional window.
                        weight += k * weightRow[xx - firstColumn];
                    }
                    // The centre adds weight 1 in both passes, so the divisor is at least 1. In a
                    // corner with r = 1 it is 1.5 x 1.5 = 2.25, and a constant plane keeps its
                    // value.
                    out[x] = sum / weight;
                }
            }
        });
    }
}

void cosineBlurFloatPlane(FloatPlane& destination, const FloatPlane& source, float radius, const SxRect* rect)
{
    const SxRasterView<const float> from = viewOf(source);
    const SxRasterView<float> to = viewOf(destination);
    if (! from.isValid() || ! to.isValid())
        return;
    const SxBlurArea area = SxBlurArea::clipped(rect, std::min(from.width, to.width), std::min(from.height, to.height));
    if (area.isEmpty())
        return;
    // Compares the pixel addresses, so two plane objects over the same data also count as one
    // plane.
    const bool samePlane = from.data == to.data;
    const int r = roundedBlurRadius(radius);
    if (! isUsableSetting(radius) || r < 1)
    {
        if (! samePlane)
            copyRasterArea(from, to, area);
        return;
    }
    if (! samePlane)
        return runCosineBlur(from, to, area, r);
    std::vector<float> privateCopy;
    const SxRasterView<const float> copy = copyOfRaster(from, privateCopy);
    // Without a valid copy the plane is left as it was.
    if (copy.isValid())
        runCosineBlur(copy, to, area, r);
}
