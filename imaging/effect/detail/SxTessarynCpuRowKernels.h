#pragma once

#include "imaging/detail/SxSimdTarget.h"

#include <cstdint>

// The hot rows of the CPU kernels, compiled once for each SIMD target
// (SxTessarynCpuRowKernels<Target>.cpp, all from SxTessarynCpuRowLoops.h).
// Each entry is the routine of that name in SxTessarynCpuSampling.h, which
// calls it through the active target's table, or a row of a routine of
// SxTessarynCpuBlurs.h, SxTessarynCpuStrokes.h or SxTessarynCpuColour.h.
struct SxTessarynCpuRowKernels
{
    void (*setHalfCentreRow)(float* sums, const uint8_t* centre, float centreWeight, int count);
    void (*addHalfTexelPairRow)(float* sums, const float* before, const float* after, float pairWeight, int count);
    void (*storeHalfTapSumsRow)(uint8_t* out, const uint8_t* centre, float centreWeight, const float* const* before,
                                const float* const* after, const float* pairWeights, int pairCount, float divisor,
                                int count);
    void (*mixTexelRow)(float* texels, const uint8_t* first, const uint8_t* second, int weight, int count);
    void (*storeDividedRow)(uint8_t* out, const float* sums, float divisor, int count);
    void (*mixBytesRow)(uint8_t* out, const uint8_t* first, const uint8_t* second, int weight, int count);
    void (*storeBilinearMeansRow)(uint8_t* out, const uint8_t* centre, const uint8_t* const* upper,
                                  const uint8_t* const* lower, const int* weights, int pairCount, float divisor,
                                  int count);
    // combineUnsharp's row (SxTessarynCpuBlurs.h) of width pixels: blurred
    // holds blurredChannels (1 or 3) bytes a pixel, result may be sharp.
    void (*combineUnsharpRow)(uint8_t* result, const uint8_t* sharp, const uint8_t* blurred, int blurredChannels,
                              const float* amounts, int width);
    // lightenRows' row (SxTessarynCpuStrokes.h) of width pixels.
    void (*lightenRow)(uint8_t* base, const uint8_t* top, float strength, int width);
    // The rows of convertRgbToStrokeLab and convertStrokeLabToRgb
    // (SxTessarynCpuColour.h), of width pixels; out may be in.
    void (*rgbToStrokeLabRow)(uint8_t* out, const uint8_t* in, int width);
    void (*strokeLabToRgbRow)(uint8_t* out, const uint8_t* in, int width);
};

// The rows of the active target (sxActiveSimdTarget).
const SxTessarynCpuRowKernels& sxTessarynCpuRowKernels();

// The rows compiled for target, which this processor must support.
const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsOf(SxSimdTarget target);

// Each target's table, from its own translation unit.
const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsBaseline();
const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsAvx2();
const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsAvx512();
