/*
 * Maps the active SIMD target to one of three tables of row functions through sxSimdChoice.
 */
#include "imaging/blend/detail/SxBlendRowKernels.h"

const SxBlendRowKernels& sxBlendRowKernelsOf(SxSimdTarget target)
{
    return sxSimdChoice(target, sxBlendRowKernelsBaseline(), sxBlendRowKernelsAvx2(), sxBlendRowKernelsAvx512());
}

const SxBlendRowKernels& sxBlendRowKernels() { return sxBlendRowKernelsOf(sxActiveSimdTarget()); }
