// Costs of the edge-preserving and streamline smoothing operations and the
// colour lookup over a 1500 x 1125 photo.
//
// bilateralFilterGpu at radius 5 and 10, bilateralFilterSinglePassGpu at 1
// and 3 passes, bilateralEdgeFilterGpu, smoothAnisotropicTensorGpu at angle
// steps 30 and 90 (amplitude 60, step 0.8, precision 2) with the CPU time of
// its orientation images apart and its CPU form (texture limit lowered to
// 1024), applyAnisotropicSmoothGpu at length 10 and applyColourLookupGpu.
// Cold runs are the first of the process for their settings and include the
// program builds; warm runs find the programs cached and should compile
// nothing. Each reports its texture reads per output pixel and the programs
// it compiled.
#include "bench/support/BenchRasters.h"
#include "bench/support/GpuRuns.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageAnisotropic.h"
#include "gpu/ops/BilateralOps.h"
#include "gpu/ops/ColourLookupOps.h"
#include "gpu/ops/GuidedSmoothingOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/TensorSmoothingOps.h"
#include "imaging/blur/SxAnisotropicSmoothing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace gpuPeripherySmoothingBench
{

namespace
{
    using bench::Raster;

    constexpr int photoWidth = 1500;
    constexpr int photoHeight = 1125;

    // Runs the operation on a fresh copy of the photo per iteration and
    // reports the reads per pixel given and the programs compiled per run.
    void runOnPhoto(benchmark::State& state, double readsPerPixel, const std::function<bool(SxImageRgbaBytes&)>& run)
    {
        bench::runOnRingsPhoto(state, photoWidth, photoHeight, run);
        state.counters["reads_per_pixel"] = readsPerPixel;
    }

    void bilateral(benchmark::State& state)
    {
        const float radius = (float) state.range(0);
        runOnPhoto(state, 2.0 * (2.0 * radius + 1.0),
                   [&](SxImageRgbaBytes& image) { return bilateralFilterGpu(image, radius, 1.0f, 1.0f); });
    }

    void singlePassBilateral(benchmark::State& state)
    {
        const int passes = (int) state.range(0);
        runOnPhoto(state, 676.0 * passes,
                   [&](SxImageRgbaBytes& image) { return bilateralFilterSinglePassGpu(image, 5.0f, 1.0f, 1.0f, passes); });
    }

    void edgeBilateral(benchmark::State& state)
    {
        runOnPhoto(state, 676.0, [&](SxImageRgbaBytes& image) { return bilateralEdgeFilterGpu(image, 5.0f, 1.0f, 1.0f, 1); });
    }

    // Per pass every pixel reads its start, its mask, and a tensor and a
    // source texel per streamline step.
    double tensorReads(float angleStep)
    {
        const double passes = GPUImageAnisotropic::passCountForAngleStep(angleStep);
        return passes * (3.0 + 2.0 * GPUImageAnisotropic::streamlineLength(60.0f, 2.0f));
    }

    void tensorSmoothing(benchmark::State& state)
    {
        const float angleStep = (float) state.range(0);
        runOnPhoto(state, tensorReads(angleStep),
                   [&](SxImageRgbaBytes& image)
                   { return smoothAnisotropicTensorGpu(image, 60.0f, 0.8f, angleStep, 2.0f, nullptr, nullptr); });
    }

    void tensorSmoothingOnCpu(benchmark::State& state)
    {
        GPUImageOpenGLESContext::setMaxTextureSizeOverride(1024);
        runOnPhoto(state, 0.0,
                   [&](SxImageRgbaBytes& image)
                   { return smoothAnisotropicTensorGpu(image, 60.0f, 0.8f, 30.0f, 2.0f, nullptr, nullptr); });
        GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
    }

    // The CPU side of the streamline passes: one orientation image per pass.
    void orientationImages(benchmark::State& state)
    {
        const float angleStep = (float) state.range(0);
        Raster photo = bench::makeRingsPhoto(photoWidth, photoHeight);
        std::unique_ptr<cimg_library::CImg<float>> field(makeDiffusionTensorsFromMask(SxImageAlphaByte(*photo)));
        const SxOwned<SxImageRgbaFloat> tensor(makeTensorImage(*field));
        const int passes = GPUImageAnisotropic::passCountForAngleStep(angleStep);
        for (auto _ : state)
            for (int pass = 0; pass < passes; ++pass)
            {
                SxOwned<SxImageRgbaBytes> orientation(makeStreamlineOrientationImage(*tensor, pass * angleStep));
                benchmark::DoNotOptimize(orientation.get());
            }
        state.counters["passes"] = passes;
    }

    void guidedSmoothing(benchmark::State& state)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        Raster photo = bench::makeRingsPhoto(photoWidth, photoHeight);
        Raster field(photo->clone());
        if (! computeStructureTensorAngles(*field, 1.0f, 15.0f, true))
        {
            state.SkipWithError("no orientation field");
            return;
        }
        // Each of the 5 steps either way reads the guide and the image.
        runOnPhoto(state, 1.0 + 2.0 * 5.0 * 2.0,
                   [&](SxImageRgbaBytes& image) { return applyAnisotropicSmoothGpu(image, *field, 10.0f, 1.0f, 1); });
    }

    void colourLookup(benchmark::State& state)
    {
        Raster lookup(new SxImageRgbaBytes(512, 512));
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
            {
                uint8_t* p = lookup->getRow(y) + (size_t) x * 4;
                p[0] = 255;
                p[1] = (uint8_t) ((x % 64) * 255 / 63);
                p[2] = (uint8_t) ((y % 64) * 255 / 63);
                p[3] = (uint8_t) (((y / 64) * 8 + x / 64) * 255 / 63);
            }
        runOnPhoto(state, 3.0, [&](SxImageRgbaBytes& image) { return applyColourLookupGpu(image, *lookup, 0.8f); });
    }

    void BM_BilateralCold(benchmark::State& state) { bilateral(state); }
    void BM_BilateralWarm(benchmark::State& state) { bilateral(state); }
    void BM_SinglePassBilateralCold(benchmark::State& state) { singlePassBilateral(state); }
    void BM_SinglePassBilateralWarm(benchmark::State& state) { singlePassBilateral(state); }
    void BM_EdgeBilateralCold(benchmark::State& state) { edgeBilateral(state); }
    void BM_EdgeBilateralWarm(benchmark::State& state) { edgeBilateral(state); }
    void BM_TensorSmoothingCold(benchmark::State& state) { tensorSmoothing(state); }
    void BM_TensorSmoothingWarm(benchmark::State& state) { tensorSmoothing(state); }
    void BM_TensorOrientationImagesCpu(benchmark::State& state) { orientationImages(state); }
    void BM_TensorSmoothingCpuForm(benchmark::State& state) { tensorSmoothingOnCpu(state); }
    void BM_AnisotropicSmoothCold(benchmark::State& state) { guidedSmoothing(state); }
    void BM_AnisotropicSmoothWarm(benchmark::State& state) { guidedSmoothing(state); }
    void BM_ColourLookupCold(benchmark::State& state) { colourLookup(state); }
    void BM_ColourLookupWarm(benchmark::State& state) { colourLookup(state); }
}

// Registration order is run order: each cold run is the first of its settings.
BENCHMARK(BM_BilateralCold)->Arg(5)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilateralWarm)->Arg(5)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SinglePassBilateralCold)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SinglePassBilateralWarm)->Arg(1)->Arg(3)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeBilateralCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeBilateralWarm)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TensorSmoothingCold)->Arg(30)->Arg(90)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TensorSmoothingWarm)->Arg(30)->Arg(90)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TensorOrientationImagesCpu)->Arg(30)->Arg(90)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TensorSmoothingCpuForm)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnisotropicSmoothCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnisotropicSmoothWarm)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourLookupCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourLookupWarm)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace gpuPeripherySmoothingBench
