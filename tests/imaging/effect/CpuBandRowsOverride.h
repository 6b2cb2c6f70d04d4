#pragma once

#include "imaging/effect/SxTessarynCpuKernels.h"

// Makes the CPU stroke passes and unsharp masks work in bands of a chosen
// height for one scope, so that an image of a few hundred rows is drawn in
// several bands.
class ScopedCpuBandRows
{
public:
    explicit ScopedCpuBandRows(int rows) noexcept { setCpuBandRowsOverride(rows); }
    ~ScopedCpuBandRows() { setCpuBandRowsOverride(0); }
    ScopedCpuBandRows(const ScopedCpuBandRows&) = delete;
    ScopedCpuBandRows& operator=(const ScopedCpuBandRows&) = delete;
};
