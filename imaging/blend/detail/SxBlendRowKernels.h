#pragma once

#include "imaging/blend/detail/SxMaskedBlendLanes.h"
#include "imaging/detail/SxSimdTarget.h"

#include <cstdint>

// The blend family's hot rows, compiled once for each SIMD target
// (SxBlendRowKernels<Target>.cpp, all from SxBlendRowLoops.h).
struct SxBlendRowKernels
{
    // multiplyMaskedLanes and overlayMaskedLanes (SxMaskedBlendLanes.h).
    int (*multiplyMaskedRow)(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask,
                             int count, float opacity, SxMultiplyRule rule);
    int (*overlayMaskedRow)(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask,
                            int count);
};

// The rows of the active target (sxActiveSimdTarget).
const SxBlendRowKernels& sxBlendRowKernels();

// The rows compiled for target, which this processor must support.
const SxBlendRowKernels& sxBlendRowKernelsOf(SxSimdTarget target);

// Each target's table, from its own translation unit.
const SxBlendRowKernels& sxBlendRowKernelsBaseline();
const SxBlendRowKernels& sxBlendRowKernelsAvx2();
const SxBlendRowKernels& sxBlendRowKernelsAvx512();
