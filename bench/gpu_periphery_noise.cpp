// Costs of the noise, lighting, multi-pass and Lab operations.
//
// applyBumpMapLightingGpu and generateFractalNoiseMaskGpu on 1500 x 1125 and
// 6000 x 4000 (range 0 is the width), applyNeighbourPassesGpu at 10 passes,
// applyEdgeDiffuseGpu at 4 passes (the edge-guided passes),
// applyTensorGuidedPassesGpu at 4 passes over half-size tensors, blurMaskWithNoiseMapGpu
// at radius 4, generateRoughenImage against one thread's fillRoughenNoise on
// 6000 x 4000 (the split should take about 55 % of the single-thread time on
// two or more cores) and convertRgbToLabGpu on 6000 x 4000 (bound by upload
// and read-back). Cold runs are the first of the process for their settings
// and include the program builds; warm runs should compile nothing. Each GPU
// run reports the programs it compiled.
#include "bench/support/BenchRasters.h"
#include "bench/support/GpuRuns.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/BumpLightingOps.h"
#include "gpu/ops/EdgeGuidedOps.h"
#include "gpu/ops/FractalNoiseOps.h"
#include "gpu/ops/GenerateRoughenImageThread.h"
#include "gpu/ops/LabOps.h"
#include "gpu/ops/MultiPassOps.h"
#include "gpu/ops/NoiseMapOps.h"
#include "gpu/ops/TensorGuidedOps.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace gpuPeripheryNoiseBench
{

namespace
{
    using bench::Raster;

    // Width 6000 is the exception with a 3:2 shape, as 6000 * 3 / 4 would give 4500. Other widths
    // are 4:3, so 1500 gives 1125.
    int heightFor(int width) { return width == 6000 ? 4000 : width * 3 / 4; }

    // Fills the mask with a repeating diagonal ramp that depends only on the position: x = 100, y
    // = 10 gives 530 % 256 = 18. The value climbs by 5 per pixel to the right and drops sharply
    // where it wraps, so the mask has both smooth slopes and hard edges.
    SxImageAlphaByte makeWaves(int width, int height)
    {
        SxImageAlphaByte mask(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask.getRowPointer(y)[x] = (uint8_t) ((x * 5 + y * 3) % 256);
        return mask;
    }

    using bench::reportCompiles;

    void runOnPhoto(benchmark::State& state, int width, const std::function<bool(SxImageRgbaBytes&)>& run)
    {
        bench::runOnRingsPhoto(state, width, heightFor(width), run);
    }

    // The mask counterpart of runOnPhoto, with its loop written out here. The callback works on
    // the mask in place and returns false on failure, which ends the benchmark with an error.
    void runOnMask(benchmark::State& state, int width, const std::function<bool(SxImageAlphaByte&)>& run)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        const SxImageAlphaByte source = makeWaves(width, heightFor(width));
        // Read before the loop, so the reported number covers the programs compiled by the runs
        // themselves.
        const int compilesBefore = GLProgram::getCompiledProgramCount();
        for (auto _ : state)
        {
            state.PauseTiming();
            // Each iteration gets a fresh copy, because the operation overwrites its input and a
            // second pass would otherwise start from the first one's result. The copy is made
            // while the timer is paused.
            SxImageAlphaByte mask(source);
            state.ResumeTiming();
            if (! run(mask))
            {
                state.SkipWithError("operation failed");
                // SkipWithError does not leave the loop by itself, so the break is needed to stop
                // further runs.
                break;
            }
        }
        releaseSharedGLContextFully();
        reportCompiles(state, compilesBefore);
    }

    void bumpLighting(benchmark::State& state)
    {
        const int width = (int) state.range(0);
        // Made before the timed runs and captured by reference. That is sound because runOnPhoto
        // calls the lambda only while this frame is alive. Its size comes from the same heightFor
        // as the photo's, so the two match.
        const SxImageAlphaByte map = makeWaves(width, heightFor(width));
        runOnPhoto(state, width, [&](SxImageRgbaBytes& image)
                   { return applyBumpMapLightingGpu(image, map, 1.0f, 30.0f, 45.0f, 20.0f, 1.0f, 1.0f); });
    }

    void fractalNoise(benchmark::State& state)
    {
        runOnMask(state, (int) state.range(0),
                  [](SxImageAlphaByte& mask) { return generateFractalNoiseMaskGpu(mask, 10.0f, 0.3f, 4.0f); });
    }

    void neighbourPasses(benchmark::State& state)
    {
        // The width is fixed, and the registrations below pass no Arg. Reading state.range(0) here
        // would need one.
        runOnPhoto(state, 1500, [](SxImageRgbaBytes& image) { return applyNeighbourPassesGpu(image, 10); });
    }

    void edgeDiffuse(benchmark::State& state)
    {
        const SxImageAlphaByte edges = makeWaves(1500, 1125);
        runOnPhoto(state, 1500, [&](SxImageRgbaBytes& image) { return applyEdgeDiffuseGpu(image, edges, 3.0f, 1.0f, 4); });
    }

    void tensorGuided(benchmark::State& state)
    {
        // Half of 1500 x 1125, with 562.5 rounded up to 563. The tensors are simply a rings photo
        // and not the result of a tensor computation, so the run measures cost and says nothing
        // about how the output looks.
        const Raster tensors = bench::makeRingsPhoto(750, 563);
        runOnPhoto(state, 1500, [&](SxImageRgbaBytes& image)
                   { return applyTensorGuidedPassesGpu(image, *tensors, 4.0f, 2.0f, 1.0f, 0.0f, 4); });
    }

    void noiseMapBlur(benchmark::State& state)
    {
        // The same formula and size as the mask that runOnMask builds, so noise and mask start out
        // with equal bytes.
        const SxImageAlphaByte noise = makeWaves(1500, 1125);
        runOnMask(state, 1500,
                  [&](SxImageAlphaByte& mask) { return blurMaskWithNoiseMapGpu(mask, noise, 1.0f, 4.0f, false); });
    }

    // Each Cold and Warm pair shares one body. Two functions exist so that the results carry
    // different names; what makes a run cold is its place in the registration order and its single
    // iteration.
    void BM_BumpLightingCold(benchmark::State& state) { bumpLighting(state); }
    void BM_BumpLightingWarm(benchmark::State& state) { bumpLighting(state); }
    void BM_FractalNoiseMaskCold(benchmark::State& state) { fractalNoise(state); }
    void BM_FractalNoiseMaskWarm(benchmark::State& state) { fractalNoise(state); }
    void BM_NeighbourPassesCold(benchmark::State& state) { neighbourPasses(state); }
    void BM_NeighbourPassesWarm(benchmark::State& state) { neighbourPasses(state); }
    void BM_EdgeDiffuseCold(benchmark::State& state) { edgeDiffuse(state); }
    void BM_EdgeDiffuseWarm(benchmark::State& state) { edgeDiffuse(state); }
    void BM_TensorGuidedCold(benchmark::State& state) { tensorGuided(state); }
    void BM_TensorGuidedWarm(benchmark::State& state) { tensorGuided(state); }
    void BM_NoiseMapBlurCold(benchmark::State& state) { noiseMapBlur(state); }
    void BM_NoiseMapBlurWarm(benchmark::State& state) { noiseMapBlur(state); }

    void BM_RoughenTwoThreads(benchmark::State& state)
    {
        // Allocated once and refilled by each iteration, so the allocation is not timed.
        SxImageAlphaByte mask(6000, 4000);
        for (auto _ : state)
            if (! generateRoughenImage(mask, 30.0f, 1.0f, 7))
                state.SkipWithError("fill refused");
    }

    void BM_RoughenOneThread(benchmark::State& state)
    {
        SxImageAlphaByte mask(6000, 4000);
        // Takes the same 30, 1 and 7 as the two-thread run and fills the whole mask in one call
        // from the origin (0, 0). Keep the values equal in both, or the ratio of their times loses
        // its meaning.
        for (auto _ : state)
            if (! fillRoughenNoise(mask, 30.0f, 1.0f, 7, SxPoint(0.0f, 0.0f)))
                state.SkipWithError("fill refused");
    }

    void rgbToLab(benchmark::State& state)
    {
        // heightFor turns 6000 into 4000, so 96,000,000 bytes of pixels go in each direction.
        runOnPhoto(state, 6000, [](SxImageRgbaBytes& image) { return convertRgbToLabGpu(image); });
    }
    void BM_RgbToLabCold(benchmark::State& state) { rgbToLab(state); }
    void BM_RgbToLabWarm(benchmark::State& state) { rgbToLab(state); }
}

// Registration order is run order: each cold run is the first of its settings.
BENCHMARK(BM_BumpLightingCold)->Arg(1500)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// Width 1500 comes first and repeats the setting of the cold run. Width 6000 has no cold run of
// its own, so a program built specially for that size would show up in its compile count.
BENCHMARK(BM_BumpLightingWarm)->Arg(1500)->Arg(6000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FractalNoiseMaskCold)->Arg(1500)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FractalNoiseMaskWarm)->Arg(1500)->Arg(6000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
// Registered without an Arg, as the size is fixed in neighbourPasses.
BENCHMARK(BM_NeighbourPassesCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NeighbourPassesWarm)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeDiffuseCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeDiffuseWarm)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TensorGuidedCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TensorGuidedWarm)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoiseMapBlurCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoiseMapBlurWarm)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
// Real time matters most for this one: the default CPU time covers the main thread only and would
// miss work done on another thread, making the split look better than it is.
BENCHMARK(BM_RoughenTwoThreads)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoughenOneThread)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
// Still cold this late in the order, because none of the benchmarks registered before it calls
// convertRgbToLabGpu.
BENCHMARK(BM_RgbToLabCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbToLabWarm)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace gpuPeripheryNoiseBench
