/*
 * Hands the sum, arguments unchanged, to the row kernel that sxBlurRowKernels supplies; the total
 * is not checked here.
 */
#include "imaging/blur/detail/SxSymmetricTapSum.h"

#include "imaging/blur/detail/SxBlurRowKernels.h"

void symmetricTapSum(uint8_t* destination, const uint8_t* const* taps, const int32_t* weights, int halfWidth,
                     int count, int32_t total)
{
    sxBlurRowKernels().symmetricTapSumRow(destination, taps, weights, halfWidth, count, total);
}
