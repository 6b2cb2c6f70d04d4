#pragma once

#include "imaging/detail/SxSimdTarget.h"

#include <vector>

// The SIMD targets this processor runs, baseline first.
inline std::vector<SxSimdTarget> supportedSimdTargets()
{
    std::vector<SxSimdTarget> targets;
    for (SxSimdTarget target : { SxSimdTarget::baseline, SxSimdTarget::avx2, SxSimdTarget::avx512 })
        if (sxSimdTargetSupported(target))
            targets.push_back(target);
    return targets;
}

inline const char* simdTargetName(SxSimdTarget target)
{
    return target == SxSimdTarget::avx512 ? "avx512" : target == SxSimdTarget::avx2 ? "avx2" : "baseline";
}

// The library's rows run on one target for a scope.
class ForcedSimdTarget
{
public:
    explicit ForcedSimdTarget(SxSimdTarget target) : previous(sxForceSimdTarget(target)) {}
    ~ForcedSimdTarget() { sxForceSimdTarget(previous); }
    ForcedSimdTarget(const ForcedSimdTarget&) = delete;
    ForcedSimdTarget& operator=(const ForcedSimdTarget&) = delete;

private:
    SxSimdTarget previous;
};
