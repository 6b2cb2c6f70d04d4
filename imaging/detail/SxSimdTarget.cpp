/*
 * Holds one process-wide choice of instruction set, which callers read to pick their table. The
 * first read or forced change settles it from the environment and the processor. After that a read
 * is one atomic load, and a later change of the variable has no effect.
 */
#include "imaging/detail/SxSimdTarget.h"

#include <opencv2/core/utility.hpp>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
    SxSimdTarget chooseTarget()
    {
        SxSimdTarget asked = SxSimdTarget::baseline;
        const char* name = std::getenv("TESSARYN_SIMD");
        // An unknown name, or a target this processor cannot run, falls through to the widest
        // supported one: avx512 asked on an AVX2-only processor gives avx2.
        if (name != nullptr && sxSimdTargetNamed(name, asked) && sxSimdTargetSupported(asked))
            return asked;
        return sxWidestSupportedSimdTarget();
    }

    std::atomic<SxSimdTarget>& activeTarget()
    {
        // A function-local static is initialised once, even when several threads arrive together.
        static std::atomic<SxSimdTarget> active { chooseTarget() };
        return active;
    }
}

bool sxSimdTargetSupported(SxSimdTarget target)
{
    switch (target)
    {
        case SxSimdTarget::baseline:
            return true;
        case SxSimdTarget::avx2:
            return cv::checkHardwareSupport(CV_CPU_AVX2);
        case SxSimdTarget::avx512:
            return cv::checkHardwareSupport(CV_CPU_AVX512_SKX);
    }
    return false;
}

SxSimdTarget sxWidestSupportedSimdTarget()
{
    for (SxSimdTarget target : { SxSimdTarget::avx512, SxSimdTarget::avx2 })
        if (sxSimdTargetSupported(target))
            return target;
    return SxSimdTarget::baseline;
}

bool sxSimdTargetNamed(const char* name, SxSimdTarget& target)
{
    struct Named
    {
        const char* name;
        SxSimdTarget target;
    };
    static constexpr Named names[] = { { "baseline", SxSimdTarget::baseline },
                                       { "avx2", SxSimdTarget::avx2 },
                                       { "avx512", SxSimdTarget::avx512 } };
    for (const Named& named : names)
        if (std::strcmp(name, named.name) == 0)
        {
            target = named.target;
            return true;
        }
    return false;
}

SxSimdTarget sxActiveSimdTarget() { return activeTarget().load(std::memory_order_relaxed); }

SxSimdTarget sxForceSimdTarget(SxSimdTarget target)
{
    // An unsupported target becomes baseline, not the widest; passing the answer back restores the
    // earlier choice.
    return activeTarget().exchange(sxSimdTargetSupported(target) ? target : SxSimdTarget::baseline);
}
