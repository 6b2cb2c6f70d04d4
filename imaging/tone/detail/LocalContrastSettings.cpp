/*
 * Zeroes the seven per-term arrays at one shared capacity, discarding earlier values: termCount 7
 * gives 10 entries, 10 gives 20.
 */
#include "imaging/tone/detail/LocalContrastSettings.h"

#include <algorithm>

void LocalContrastSettings::allocateTermArrays()
{
    const size_t capacity = (size_t) (std::max(termCount, 0) / 10 + 1) * 10;
    for (std::vector<double>* values : { &seriesCoefficients, &taperFactors, &addBackCoefficients })
        values->assign(capacity, 0.0);
    for (std::vector<int>* sizes : { &cosineHalfWidths, &cosineHalfHeights, &sineHalfWidths, &sineHalfHeights })
        sizes->assign(capacity, 0);
}
