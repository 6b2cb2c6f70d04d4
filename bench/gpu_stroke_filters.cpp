// Costs of the stroke filters on a 1500 x 1125 photo in one tile, warm
// program cache: orientation-guided smoothing at lengths 5, 10 and 20 (guided
// by the photo's orientation image at its working size, 1000 x 750), motion
// blur at 10, 20 and 40, the Lab round trip, saturation-contrast-gamma and the
// lighten composite. Each time includes the upload and the read-back of the
// tile; each run reports its texture reads per output pixel.
//
// BM_SmoothingNewLength times what a length not seen before costs: building
// its program (the first draw included, where the driver may finish the
// compile) on a small image.
#include "bench/support/BenchRasters.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageAnisotropicSmooth.h"
#include "gpu/filters/GPUImageColorConversion.h"
#include "gpu/filters/GPUImageComposite.h"
#include "gpu/filters/GPUImageMotionBlur.h"
#include "gpu/filters/GPUImageSaturateContrastGamma.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/TiledFilterChain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace gpuStrokeFiltersBench
{

namespace
{
    constexpr int photoWidth = 1500;
    constexpr int photoHeight = 1125;

    using bench::Raster;
    using NodeCleanup = GpuNodeCleaner;
    template <typename T>
    using Node = OwnedGpuNode<T>;

    const SxImageRgbaBytes& photo()
    {
        static Raster image = bench::makeRingsPhoto(photoWidth, photoHeight);
        return *image;
    }

    // The photo's orientation image at the working size the stroke pass uses.
    SxImageRgbaBytes* guide()
    {
        static Raster field = [] {
            Raster image(photo().clone());
            if (! computeStructureTensorAngles(*image, 1.0f, 12.0f, false))
                image.reset();
            return image;
        }();
        return field.get();
    }

    // Runs the filter (made afresh each iteration, as the operations make
    // theirs per tile) over a copy of the photo; one untimed warm-up run
    // fills the program cache.
    void runFilter(benchmark::State& state, double readsPerPixel,
                   const std::function<GPUImageFilter*()>& makeFilter)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        Raster image(photo().clone());

        auto runOnce = [&] {
            Node<GPUImageFilter> filter(makeFilter());
            return filter != nullptr && runTiledFilterChain(*image, SxLinkedFilters(filter.get(), filter.get()), 2000);
        };

        if (! runOnce())
            state.SkipWithError("filter failed");
        else
            for (auto _ : state)
            {
                if (! runOnce())
                {
                    state.SkipWithError("filter failed");
                    break;
                }
            }
        releaseSharedGLContextFully();

        state.counters["reads_per_pixel"] = readsPerPixel;
        state.counters["pixels"] = benchmark::Counter((double) photoWidth * photoHeight,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    }

    GPUImageAnisotropicSmooth* makeSmoothing(float length)
    {
        if (guide() == nullptr)
            return nullptr;
        auto* smooth = new GPUImageAnisotropicSmooth();
        smooth->useProgramCache = true;
        smooth->checkCachedSource = true;
        if (! smooth->initWithOrientation(guide(), length, 1.0f))
        {
            NodeCleanup()(smooth);
            return nullptr;
        }
        return smooth;
    }

    // Centre and starting guide, then per step one guide and one image read
    // on each side.
    double smoothingReads(int length)
    {
        return 2.0 + 4.0 * ((length + 1) / 2);
    }

    void BM_AnisotropicSmooth(benchmark::State& state)
    {
        const int length = (int) state.range(0);
        runFilter(state, smoothingReads(length), [&] { return makeSmoothing((float) length); });
    }

    void BM_MotionBlur(benchmark::State& state)
    {
        const int length = (int) state.range(0);
        // Two stages of a centre tap and length / 4 taps each way.
        const double reads = 2.0 * (1.0 + 2.0 * (length / 4));
        runFilter(state, reads, [&]() -> GPUImageFilter* {
            auto* blur = new GPUImageMotionBlur();
            blur->useProgramCache = true;
            blur->checkCachedSource = true;
            if (! blur->initWithLength((float) length, GpuMotionBlurWeights::even) || ! blur->setAngle(0.6f))
            {
                NodeCleanup()(blur);
                return nullptr;
            }
            return blur;
        });
    }

    void BM_LabRoundTrip(benchmark::State& state)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        Raster image(photo().clone());
        auto runOnce = [&] {
            Node<GPUImageRGBToLabColorConversion> toLab(new GPUImageRGBToLabColorConversion());
            Node<GPUImageLabToRGBColorConversion> toRgb(new GPUImageLabToRGBColorConversion());
            if (! toLab->initialize() || ! toRgb->initialize())
                return false;
            toLab->addTarget(toRgb.get());
            return runTiledFilterChain(*image, SxLinkedFilters(toLab.get(), toRgb.get()), 2000);
        };
        if (! runOnce())
            state.SkipWithError("Lab round trip failed");
        else
            for (auto _ : state)
            {
                if (! runOnce())
                {
                    state.SkipWithError("Lab round trip failed");
                    break;
                }
            }
        releaseSharedGLContextFully();
        state.counters["reads_per_pixel"] = 2.0;
        state.counters["pixels"] = benchmark::Counter((double) photoWidth * photoHeight,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    }

    void BM_SaturateContrastGamma(benchmark::State& state)
    {
        runFilter(state, 1.0, []() -> GPUImageFilter* {
            auto* adjust = new GPUImageSaturateContrastGamma();
            adjust->useProgramCache = true;
            if (! adjust->initialize())
            {
                NodeCleanup()(adjust);
                return nullptr;
            }
            adjust->setSaturation(1.4f);
            adjust->setContrast(0.2f);
            adjust->setGamma(0.1f);
            return adjust;
        });
    }

    void BM_Lighten(benchmark::State& state)
    {
        static Raster top = [] {
            Raster image(photo().clone());
            for (int y = 0; y < image->height; ++y)
            {
                uint8_t* row = image->getRow(y);
                for (int x = 0; x < image->width; ++x)
                    row[x * 4 + 1] = (uint8_t) (255 - row[x * 4 + 1]);
            }
            return image;
        }();
        runFilter(state, 2.0, []() -> GPUImageFilter* {
            auto* lighten = new GPUImageLightenMode();
            lighten->useProgramCache = true;
            if (! lighten->initialize())
            {
                NodeCleanup()(lighten);
                return nullptr;
            }
            lighten->setSecondImage(top.get());
            lighten->setStrength(0.8f);
            return lighten;
        });
    }

    // Every iteration a length no filter has used, so its program is built.
    void BM_SmoothingNewLength(benchmark::State& state)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        Raster small(new SxImageRgbaBytes(32, 32));
        Raster smallGuide(new SxImageRgbaBytes(32, 32));
        int length = 31;
        for (auto _ : state)
        {
            Node<GPUImageAnisotropicSmooth> smooth(new GPUImageAnisotropicSmooth());
            smooth->useProgramCache = true;
            smooth->checkCachedSource = true;
            if (! smooth->initWithOrientation(smallGuide.get(), (float) length, 1.0f)
                || ! runTiledFilterChain(*small, SxLinkedFilters(smooth.get(), smooth.get()), 2000))
            {
                state.SkipWithError("smoothing of a new length failed");
                break;
            }
            length += 2;
        }
        releaseSharedGLContextFully();
    }
}

BENCHMARK(BM_AnisotropicSmooth)->Arg(5)->Arg(10)->Arg(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MotionBlur)->Arg(10)->Arg(20)->Arg(40)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaturateContrastGamma)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lighten)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothingNewLength)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace gpuStrokeFiltersBench
