// The rows on 512-bit lanes. Compiled with -mavx512f -mavx512bw -mavx512vl
// -mavx512dq -mavx512cd (cmake/SxModules.cmake); OpenCV's headers take their
// 512-bit types, in a namespace of their own, from these switches, which an
// outside build must set itself.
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

#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(CV_SIMD512, "the 512-bit types");

namespace tessarynCpuRowsAvx512
{
#include "imaging/effect/detail/SxTessarynCpuColourLanes.h"
#include "imaging/effect/detail/SxTessarynCpuRowLoops.h"
}

const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsAvx512() { return tessarynCpuRowsAvx512::rowKernels; }
