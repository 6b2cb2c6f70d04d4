/*
 * Maps a SIMD target to its table of blur rows; the form without arguments asks for the active
 * target on each call.
 */
#include "imaging/blur/detail/SxBlurRowKernels.h"

const SxBlurRowKernels& sxBlurRowKernelsOf(SxSimdTarget target)
{
    return sxSimdChoice(target, sxBlurRowKernelsBaseline(), sxBlurRowKernelsAvx2(), sxBlurRowKernelsAvx512());
}

const SxBlurRowKernels& sxBlurRowKernels() { return sxBlurRowKernelsOf(sxActiveSimdTarget()); }
