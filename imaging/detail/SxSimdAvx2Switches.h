#pragma once

// The first include of a table's 256-bit translation unit, compiled with
// -mavx2 (sx_simd_target_sources): OpenCV's headers take their 256-bit
// types, in a namespace of their own, from these switches, which an outside
// build must set itself.
#define CV_CPU_DISPATCH_MODE AVX2
#define CV_SSE3 1
#define CV_SSSE3 1
#define CV_SSE4_1 1
#define CV_SSE4_2 1
#define CV_POPCNT 1
#define CV_AVX 1
#define CV_AVX2 1

#include <immintrin.h>
