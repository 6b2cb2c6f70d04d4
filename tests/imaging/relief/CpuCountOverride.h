#pragma once

#include "core/SxUtilities.h"

// Makes getCachedCpuCount answer a chosen count for one scope, so that the
// 1-, 2- and 4-CPU row splits all run on the test machine.
class ScopedCpuCountOverride
{
public:
    explicit ScopedCpuCountOverride(int count) noexcept { setCachedCpuCountOverride(count); }
    ~ScopedCpuCountOverride() { setCachedCpuCountOverride(0); }
    ScopedCpuCountOverride(const ScopedCpuCountOverride&) = delete;
    ScopedCpuCountOverride& operator=(const ScopedCpuCountOverride&) = delete;
};
