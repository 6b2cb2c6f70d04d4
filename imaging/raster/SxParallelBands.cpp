/*
 * Splits loops over independent items or rows across OpenCV's threads; forEachRowBand groups rows
 * into bands and passes those to forEachBand as its items.
 */
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace
{
    // Below this many operations a band is not worth a thread.
    constexpr double parallelBandsMinimumWork = 65536.0;
}

void forEachBand(int count, double workPerItem, const std::function<void(int begin, int end)>& body)
{
    if (count <= 0)
        return;
    const double work = workPerItem * (double) count;
    if (count == 1 || work < parallelBandsMinimumWork || cv::getNumThreads() <= 1)
    {
        body(0, count);
        return;
    }
    // One stripe for each started 65536 operations, but no more than there are items: work of
    // 200000 asks for 4.
    const double stripes = std::min((double) count, std::ceil(work / parallelBandsMinimumWork));
    cv::parallel_for_(cv::Range(0, count), [&body](const cv::Range& range) { body(range.start, range.end); },
                      stripes);
}

void forEachRowBand(int count, int bandsPerThread, double workPerRow,
                    const std::function<void(int begin, int end)>& body)
{
    if (count <= 0)
        return;
    const int wanted = std::max(bandsPerThread, 1) * std::max(cv::getNumThreads(), 1);
    // Both divisions round up so that no row is lost. For 100 rows and 8 wanted bands, a band has
    // 13 rows, and the eighth holds the remaining 9, rows 91 to 99.
    const int rows = (count + std::min(count, wanted) - 1) / std::min(count, wanted);
    const int bands = (count + rows - 1) / rows;
    forEachBand(bands, workPerRow * (double) rows, [&](int first, int last) {
        for (int band = first; band < last; ++band)
            body(band * rows, std::min((band + 1) * rows, count));
    });
}
