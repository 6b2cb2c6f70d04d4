// The rows on 256-bit lanes.
#include "imaging/detail/SxSimdAvx2Switches.h"

#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The switches header has to come before OpenCV's intrinsics, which fix their vector width when
// included; a wrong width stops the build here.
static_assert(CV_SIMD256 && ! CV_SIMD512, "the 256-bit types");

namespace tessarynCpuRowsAvx2
{
#include "imaging/effect/detail/SxTessarynCpuColourLanes.h"
#include "imaging/effect/detail/SxTessarynCpuRowLoops.h"
}

// The table holds only function addresses, so it is constant-initialised and ready before any
// dynamic initialiser runs.
const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsAvx2() { return tessarynCpuRowsAvx2::rowKernels; }
