// The rows on 256-bit lanes.
#include "imaging/detail/SxSimdAvx2Switches.h"

#include "imaging/blur/detail/SxBlurRowKernels.h"

#include <opencv2/core/hal/intrin.hpp>

#include <cstddef>
#include <cstdint>

namespace blurRowsAvx2
{
#include "imaging/blur/detail/SxBlurRowLoops.h"
}

// The enclosing namespace keeps these 32-byte loops apart from the same-named loops built for the
// other targets.
const SxBlurRowKernels& sxBlurRowKernelsAvx2() { return blurRowsAvx2::rowKernels; }
