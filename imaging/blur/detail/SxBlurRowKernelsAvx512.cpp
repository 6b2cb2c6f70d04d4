// The rows on 512-bit lanes.
#include "imaging/detail/SxSimdAvx512Switches.h"

#include "imaging/blur/detail/SxBlurRowKernels.h"

#include <opencv2/core/hal/intrin.hpp>

#include <cstddef>
#include <cstdint>

namespace blurRowsAvx512
{
#include "imaging/blur/detail/SxBlurRowLoops.h"
}

// Vector steps cover 64 bytes here, so tap sums and means of shorter rows run wholly in the scalar
// tail.
const SxBlurRowKernels& sxBlurRowKernelsAvx512() { return blurRowsAvx512::rowKernels; }
