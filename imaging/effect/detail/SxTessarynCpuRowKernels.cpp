/*
 * Picks one SIMD target's table of row functions, the active target's unless the caller names
 * another, and returns it by reference.
 */
#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"

const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsOf(SxSimdTarget target)
{
    return sxSimdChoice(target, sxTessarynCpuRowKernelsBaseline(), sxTessarynCpuRowKernelsAvx2(),
                        sxTessarynCpuRowKernelsAvx512());
}

const SxTessarynCpuRowKernels& sxTessarynCpuRowKernels() { return sxTessarynCpuRowKernelsOf(sxActiveSimdTarget()); }
