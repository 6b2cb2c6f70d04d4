// The rows on 512-bit lanes.
#include "imaging/detail/SxSimdAvx512Switches.h"

#include "core/SxPixelOps.h"
#include "imaging/blend/detail/SxBlendRowKernels.h"

#include <opencv2/core/hal/intrin.hpp>

#include <cstddef>
#include <cstdint>

namespace blendRowsAvx512
{
#include "imaging/blend/detail/SxBlendRowLoops.h"
}

// Callers reach this table through sxBlendRowKernelsOf, whose target the processor must support,
// since these rows use 512-bit lanes.
const SxBlendRowKernels& sxBlendRowKernelsAvx512() { return blendRowsAvx512::rowKernels; }
