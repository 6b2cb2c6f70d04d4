#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"

const SxTessarynCpuRowKernels& sxTessarynCpuRowKernelsOf(SxSimdTarget target)
{
    switch (target)
    {
        case SxSimdTarget::avx512:
            return sxTessarynCpuRowKernelsAvx512();
        case SxSimdTarget::avx2:
            return sxTessarynCpuRowKernelsAvx2();
        case SxSimdTarget::baseline:
            break;
    }
    return sxTessarynCpuRowKernelsBaseline();
}

const SxTessarynCpuRowKernels& sxTessarynCpuRowKernels() { return sxTessarynCpuRowKernelsOf(sxActiveSimdTarget()); }
