#pragma once

#include "imaging/effects/SxTessarynCpuKernels.h"

// Makes the CPU stroke passes draw bands of a chosen height for one scope,
// so that an image of a few hundred rows is drawn in several bands.
class ScopedCpuStrokeBandRows
{
public:
    explicit ScopedCpuStrokeBandRows(int rows) noexcept { setCpuStrokeBandRowsOverride(rows); }
    ~ScopedCpuStrokeBandRows() { setCpuStrokeBandRowsOverride(0); }
    ScopedCpuStrokeBandRows(const ScopedCpuStrokeBandRows&) = delete;
    ScopedCpuStrokeBandRows& operator=(const ScopedCpuStrokeBandRows&) = delete;
};
