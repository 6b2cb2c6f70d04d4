/*
 * Forwards the masked rows to the kernels of the active SIMD target, looked up on each call. The
 * count comes back unchanged, so the caller can finish the row.
 */
#include "imaging/blend/detail/SxMaskedBlendLanes.h"

#include "imaging/blend/detail/SxBlendRowKernels.h"

int multiplyMaskedLanes(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask, int count,
                        float opacity, SxMultiplyRule rule)
{
    return sxBlendRowKernels().multiplyMaskedRow(destination, base, top, mask, count, opacity, rule);
}

int overlayMaskedLanes(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask, int count)
{
    return sxBlendRowKernels().overlayMaskedRow(destination, base, top, mask, count);
}
