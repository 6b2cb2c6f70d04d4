#pragma once

#include "imaging/detail/SxSimdTarget.h"

#include <cstddef>
#include <cstdint>

// The blur family's hot rows, compiled once for each SIMD target
// (SxBlurRowKernels<Target>.cpp, all from SxBlurRowLoops.h).
struct SxBlurRowKernels
{
    // symmetricTapSum (SxSymmetricTapSum.h).
    void (*symmetricTapSumRow)(uint8_t* destination, const uint8_t* const* taps, const int32_t* weights,
                               int halfWidth, int count, int32_t total);
    // sums[i] += bytes[i] or sums[i] -= bytes[i] for i < count: a box
    // blur's column sums taking a row in or letting it out (16-bit sums wrap).
    void (*addBytesToWordSums)(uint16_t* sums, const uint8_t* bytes, size_t count);
    void (*subtractBytesFromWordSums)(uint16_t* sums, const uint8_t* bytes, size_t count);
    void (*addBytesToIntSums)(int32_t* sums, const uint8_t* bytes, size_t count);
    void (*subtractBytesFromIntSums)(int32_t* sums, const uint8_t* bytes, size_t count);
    // out[i] = sums[i] / samples, truncated, for i < count: a box blur's
    // window means. Exact while samples x 255 stays below 2^24
    // (symmetricTapSumFits) and every sum is at most samples x 255.
    void (*storeByteMeansRow)(uint8_t* out, const int32_t* sums, int count, int32_t samples);
};

// The rows of the active target (sxActiveSimdTarget).
const SxBlurRowKernels& sxBlurRowKernels();

// The rows compiled for target, which this processor must support.
const SxBlurRowKernels& sxBlurRowKernelsOf(SxSimdTarget target);

// Each target's table, from its own translation unit.
const SxBlurRowKernels& sxBlurRowKernelsBaseline();
const SxBlurRowKernels& sxBlurRowKernelsAvx2();
const SxBlurRowKernels& sxBlurRowKernelsAvx512();
