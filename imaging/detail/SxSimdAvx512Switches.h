#pragma once

// The first include of a table's 512-bit translation unit, compiled with
// -mavx512f -mavx512bw -mavx512vl -mavx512dq -mavx512cd
// (sx_simd_target_sources): OpenCV's headers take their 512-bit types, in a
// namespace of their own, from these switches, which an outside build must
// set itself.
#define CV_CPU_DISPATCH_MODE AVX512_SKX
#define CV_SSE3 1
#define CV_SSSE3 1
#define CV_SSE4_1 1
#define CV_SSE4_2 1
#define CV_POPCNT 1
#define CV_AVX 1
#define CV_AVX2 1
#define CV_AVX_512F 1
#define CV_AVX_512BW 1
#define CV_AVX_512VL 1
#define CV_AVX_512DQ 1
#define CV_AVX_512CD 1
#define CV_AVX512_SKX 1

#include <immintrin.h>
