#pragma once

// The loop of the GPU operations' benchmarks: a fresh copy of the picture
// for every run and the programs each run compiled. Header only: every
// benchmark .cpp is its own program.

#include "bench/support/BenchRasters.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace bench
{
    // "compiles": the programs built since compilesBefore, an average a run.
    inline void reportCompiles(benchmark::State& state, int compilesBefore)
    {
        state.counters["compiles"] = benchmark::Counter(GLProgram::getCompiledProgramCount() - compilesBefore,
                                                        benchmark::Counter::kAvgIterations);
    }

    // The operation on a fresh copy of the picture every iteration, the copy
    // untimed. A failed run ends the benchmark with the failure given.
    inline void runOnCopies(benchmark::State& state, const SxImageRgbaBytes& picture,
                            const std::function<bool(SxImageRgbaBytes&)>& run, const char* failure)
    {
        for (auto _ : state)
        {
            state.PauseTiming();
            Raster image(picture.clone());
            state.ResumeTiming();
            if (! run(*image))
            {
                state.SkipWithError(failure);
                break;
            }
        }
    }

    // Under the render lock: the operation on copies of a rings photo of
    // that size, the shared context given back fully after them and the
    // programs they compiled reported.
    inline void runOnRingsPhoto(benchmark::State& state, int width, int height,
                                const std::function<bool(SxImageRgbaBytes&)>& run)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        Raster photo = makeRingsPhoto(width, height);
        const int compilesBefore = GLProgram::getCompiledProgramCount();
        runOnCopies(state, *photo, run, "operation failed");
        releaseSharedGLContextFully();
        reportCompiles(state, compilesBefore);
    }
}
