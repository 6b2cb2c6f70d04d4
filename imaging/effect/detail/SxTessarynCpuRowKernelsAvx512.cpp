// The rows on 512-bit lanes.
#include "imaging/detail/SxSimdAvx512Switches.h"

#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Byte steps are 64 wide and float steps 16, so mixTexelRow with count 100 takes one step of 64,
// two of 16 and four single bytes.
static_assert(CV_SIMD512, "the 512-bit types");

namespace tessarynCpuRowsAvx512
{
#include "imaging/effect/detail/SxTessarynCpuColourLanes.h"
#include "imaging/effect/detail/SxTessarynCpuRowLoops.h"
}

// Call through these entries only on a processor that supports the target.
const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsAvx512() { return tessarynCpuRowsAvx512::rowKernels; }
