#pragma once

#include <cstdint>

// A vector of pixels at a time of the masked blends' rows (16, 32 or 64 on
// the active SIMD target, SxBlendRowKernels.h), with the per-pixel
// arithmetic of SxMaskedBlends.cpp lane for lane. Each returns how many
// leading pixels of the row it did (a multiple of the lane count); the
// caller does the rest one by one.

// The top's product with the base per colour channel.
enum class SxMultiplyRule
{
    once,   // (base x top) >> 8
    squared // that product times itself, >> 8
};

// The multiply of base and top, mixed into the destination by mask x top
// alpha x opacity / 65535.
int multiplyMaskedLanes(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask, int count,
                        float opacity, SxMultiplyRule rule);

// The overlay of base and top put over the destination with coverage
// base alpha x top alpha x mask (each product rounded to bytes).
int overlayMaskedLanes(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask, int count);
