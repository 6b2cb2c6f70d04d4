// The rows on x86-64's own 128-bit lanes.
#include "imaging/blur/detail/SxBlurRowKernels.h"

#include <opencv2/core/hal/intrin.hpp>

#include <cstddef>
#include <cstdint>

namespace blurRowsBaseline
{
#include "imaging/blur/detail/SxBlurRowLoops.h"
}

const SxBlurRowKernels& sxBlurRowKernelsBaseline() { return blurRowsBaseline::rowKernels; }
