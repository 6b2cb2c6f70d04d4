// The rows on x86-64's own 128-bit lanes.
#include "core/SxPixelOps.h"
#include "imaging/blend/detail/SxBlendRowKernels.h"

#include <opencv2/core/hal/intrin.hpp>

#include <cstddef>
#include <cstdint>

namespace blendRowsBaseline
{
#include "imaging/blend/detail/SxBlendRowLoops.h"
}

const SxBlendRowKernels& sxBlendRowKernelsBaseline() { return blendRowsBaseline::rowKernels; }
