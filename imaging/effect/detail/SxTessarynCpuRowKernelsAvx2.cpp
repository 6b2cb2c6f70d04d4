// The rows on 256-bit lanes. Compiled with -mavx2 (cmake/SxModules.cmake);
// OpenCV's headers take their 256-bit types, in a namespace of their own,
// from these switches, which an outside build must set itself.
#define CV_CPU_DISPATCH_MODE AVX2
#define CV_SSE3 1
#define CV_SSSE3 1
#define CV_SSE4_1 1
#define CV_SSE4_2 1
#define CV_POPCNT 1
#define CV_AVX 1
#define CV_AVX2 1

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

static_assert(CV_SIMD256 && ! CV_SIMD512, "the 256-bit types");

namespace tessarynCpuRowsAvx2
{
#include "imaging/effect/detail/SxTessarynCpuColourLanes.h"
#include "imaging/effect/detail/SxTessarynCpuRowLoops.h"
}

const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsAvx2() { return tessarynCpuRowsAvx2::rowKernels; }
