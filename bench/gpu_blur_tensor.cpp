// Costs of the GPU blur family and of the orientation field.
//
// GPUImageGaussianBlur over 1500 x 1125 at radii 2, 10, 24, 100 and 176 (2
// runs per box blur, as the operations use it), and computeStructureTensorAngles
// on a 1500 x 1125 photo (working size 1000 x 750) and at full size on
// 6000 x 4000 (3 x 2 tiles). Cold runs are the first of the process for their
// settings and include the program builds; warm runs find the programs
// cached. Each reports its texture reads per output pixel: no blur pass reads
// more than 13 taps, so from radius 176 on the cost stops growing.
#include "bench/support/BenchRasters.h"
#include "bench/support/GpuRuns.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageBox12BlurFilter.h"
#include "gpu/filters/GPUImageBox8BlurFilter.h"
#include "gpu/filters/GPUImageBoxBlur.h"
#include "gpu/filters/GPUImageFractionalBoxBlurFilter.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/TiledFilterChain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace gpuBlurTensorBench
{

namespace
{
    using bench::Raster;
    using Blur = OwnedGpuNode<GPUImageGaussianBlur>;

    // Texture reads per output pixel of one two-pass box blur member.
    double readsOfMember(GPUImageOutput* member)
    {
        if (auto* fractional = dynamic_cast<GPUImageFractionalBoxBlurFilter*>(member))
            return fractional->getDrawCount() * 2.0 * 3.0;
        if (auto* box = dynamic_cast<GPUImageBoxBlur*>(member))
            return box->getDrawCount() * 2.0 * (1.0 + 2.0 * GPUImageBoxBlur::kernelForBlurSize(box->blurSize).pairCount);
        if (auto* box8 = dynamic_cast<GPUImageBox8BlurFilter*>(member))
            return box8->getDrawCount() * 2.0 * 9.0;
        if (auto* box12 = dynamic_cast<GPUImageBox12BlurFilter*>(member))
            return box12->getDrawCount() * 2.0 * 13.0;
        return 0.0;
    }

    double readsOfBlur(GPUImageGaussianBlur& blur)
    {
        double reads = 0.0;
        for (auto* member : blur.filters)
            reads += readsOfMember(member);
        return reads;
    }

    // Fractional pre-blur of radius 1 (2 runs), 4 neighbour reads, the tensor
    // blur's 7 taps in two stages per run, one read for the angle.
    double readsOfStructureTensorAngles(const SxStructureTensorPlan& plan)
    {
        return (plan.preBlur ? 2.0 * 2.0 * 3.0 : 0.0) + 4.0 + plan.tensorRuns * 2.0 * 7.0 + 1.0;
    }

    void runGaussianBlur(benchmark::State& state)
    {
        const float radius = (float) state.range(0);
        const juce::ScopedLock lock(gpuRenderLock);
        Raster photo = bench::makeRingsPhoto(1500, 1125);
        double reads = 0.0;

        for (auto _ : state)
        {
            Blur blur(new GPUImageGaussianBlur());
            if (! blur->setParameters(radius, 2, false)
                || ! runTiledFilterChain(*photo, SxLinkedFilters(blur.get(), blur.get()), 2000))
            {
                state.SkipWithError("Gaussian blur failed");
                break;
            }
            reads = readsOfBlur(*blur);
        }
        releaseSharedGLContextFully();

        state.counters["reads_per_pixel"] = reads;
        state.counters["pixels"] = benchmark::Counter((double) photo->width * photo->height,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    }

    void runStructureTensorAngles(benchmark::State& state, int width, int height, bool fullSize)
    {
        const float tensorBlur = (float) state.range(0);
        const juce::ScopedLock lock(gpuRenderLock);
        Raster photo = bench::makeRingsPhoto(width, height);

        SxStructureTensorPlan plan;
        planStructureTensorAngles(width, height, 1.0f, tensorBlur, fullSize, plan);

        bench::runOnCopies(state, *photo,
                           [&](SxImageRgbaBytes& image)
                           { return computeStructureTensorAngles(image, 1.0f, tensorBlur, fullSize); },
                           "structure tensor angles failed");
        releaseSharedGLContextFully();

        SxTileCounts tiles;
        if (makeSharedGLContextCurrent())
        {
            const int side = computeTileSide(queryMaxTextureSize(), structureTensorTileLimit, (int) plan.margin);
            tiles = computeTileCounts(SxPoint((float) plan.workingWidth, (float) plan.workingHeight), side);
            releaseSharedGLContextFully();
        }

        state.counters["reads_per_pixel"] = readsOfStructureTensorAngles(plan);
        state.counters["working_pixels"] = (double) plan.workingWidth * plan.workingHeight;
        state.counters["tiles"] = tiles.total();
    }

    void BM_GaussianBlurCold(benchmark::State& state) { runGaussianBlur(state); }
    void BM_GaussianBlurWarm(benchmark::State& state) { runGaussianBlur(state); }

    void BM_StructureTensorAnglesCold(benchmark::State& state) { runStructureTensorAngles(state, 1500, 1125, false); }
    void BM_StructureTensorAnglesWarm(benchmark::State& state) { runStructureTensorAngles(state, 1500, 1125, false); }
    void BM_StructureTensorAnglesFullSize(benchmark::State& state)
    {
        runStructureTensorAngles(state, 6000, 4000, true);
    }
}

// Registration order is run order: each cold run is the first of its settings.
BENCHMARK(BM_GaussianBlurCold)->Arg(2)->Arg(10)->Arg(24)->Arg(100)->Arg(176)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlurWarm)->Arg(2)->Arg(10)->Arg(24)->Arg(100)->Arg(176)
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StructureTensorAnglesCold)->Arg(30)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StructureTensorAnglesWarm)->Arg(12)->Arg(30)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StructureTensorAnglesFullSize)->Arg(30)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace gpuBlurTensorBench
