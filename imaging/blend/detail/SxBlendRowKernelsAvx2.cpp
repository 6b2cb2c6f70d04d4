// The rows on 256-bit lanes.
#include "imaging/detail/SxSimdAvx2Switches.h"

#include "core/SxPixelOps.h"
#include "imaging/blend/detail/SxBlendRowKernels.h"

#include <opencv2/core/hal/intrin.hpp>

#include <cstddef>
#include <cstdint>

namespace blendRowsAvx2
{
#include "imaging/blend/detail/SxBlendRowLoops.h"
}

// Hands out the constant table built in this file's own namespace, which keeps its functions apart
// from other targets' same-named ones.
const SxBlendRowKernels& sxBlendRowKernelsAvx2() { return blendRowsAvx2::rowKernels; }
