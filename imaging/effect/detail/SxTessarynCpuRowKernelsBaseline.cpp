// The rows on x86-64's own 128-bit lanes.
#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tessarynCpuRowsBaseline
{
#include "imaging/effect/detail/SxTessarynCpuColourLanes.h"
#include "imaging/effect/detail/SxTessarynCpuRowLoops.h"
}

// The row functions have the same names and signatures in each target's unit; the enclosing
// namespace keeps their external symbols apart when the three are linked together.
const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsBaseline() { return tessarynCpuRowsBaseline::rowKernels; }
