// Costs of the watercolour stages and the shadow operations.
//
// buildRegionMasksGpu on 1500 x 1125 with 8 and 32 colours (the noise masks'
// CPU time apart: an empty palette at a scale that changes every run), and
// paintWetRegionsGpu with 8 colours at wetness 0 and 1 (about 48 and 112 flow
// passes a tile). renderPaperShadowGpu, renderPaperShadowDualDepthGpu and
// renderDropShadowGpu on 1500 x 1125 and 6000 x 4000, the drop shadow with 1
// and 3 lights. Cold runs are the first of the process for their settings
// and include the program builds (and, for the region masks, the noise
// masks); warm runs should compile nothing and make no noise masks. The
// paper shadow's blur reach follows the plane's size, so each size has its
// own cold run. Each
// reports its texture reads per output pixel, the programs it compiled and
// the noise masks it made.
#include "bench/support/BenchRasters.h"
#include "bench/support/GpuRuns.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/RegionMaskOps.h"
#include "gpu/ops/ShadowOps.h"
#include "gpu/ops/WetPaintOps.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxShading.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace gpuWatercolourShadowsBench
{

namespace
{
    using bench::Raster;

    constexpr int photoWidth = 1500;
    constexpr int photoHeight = 1125;

    juce::Array<uint32_t> makePalette(int colours)
    {
        juce::Array<uint32_t> palette;
        for (int k = 0; k < colours; ++k)
        {
            const uint32_t r = (uint32_t) (40 + 200 * k / std::max(colours - 1, 1));
            const uint32_t g = (uint32_t) (220 - 180 * k / std::max(colours - 1, 1));
            palette.add(0xffu | (r << 8) | (g << 16) | (120u << 24));
        }
        return palette;
    }

    int regionAt(int x, int y, int colours)
    {
        return 1 + (int) ((x / 97 + 3 * (y / 83)) % colours);
    }

    // A region image: the alpha byte is the region number.
    Raster makeRegionImage(int colours)
    {
        Raster image(new SxImageRgbaBytes(photoWidth, photoHeight));
        for (int y = 0; y < photoHeight; ++y)
            for (int x = 0; x < photoWidth; ++x)
            {
                uint8_t* p = image->getRow(y) + (size_t) x * 4;
                p[0] = (uint8_t) regionAt(x, y, colours);
                p[1] = p[2] = p[3] = 128;
            }
        return image;
    }

    // Reports the programs compiled and noise masks made per run.
    struct RunCounters
    {
        int compiles = GLProgram::getCompiledProgramCount();
        int noiseMasks = getRegionNoiseMasksMade();

        void report(benchmark::State& state, double readsPerPixel) const
        {
            state.counters["reads_per_pixel"] = readsPerPixel;
            state.counters["compiles"] = benchmark::Counter(GLProgram::getCompiledProgramCount() - compiles,
                                                            benchmark::Counter::kAvgIterations);
            state.counters["noise_masks"] = benchmark::Counter(getRegionNoiseMasksMade() - noiseMasks,
                                                               benchmark::Counter::kAvgIterations);
        }
    };

    void regionMasks(benchmark::State& state, float scale, bool changeScale)
    {
        const int colours = (int) state.range(0);
        const juce::ScopedLock lock(gpuRenderLock);
        Raster source = makeRegionImage(std::max(colours, 1));
        const juce::Array<uint32_t> palette = makePalette(colours);
        const RunCounters counters;
        for (auto _ : state)
        {
            SxImageAlphaByte *tone = nullptr, *id = nullptr, *edge = nullptr;
            if (! buildRegionMasksGpu(tone, id, edge, *source, palette, 3.0f, 0.2f, 1.0f, false, scale))
            {
                state.SkipWithError("region masks failed");
                break;
            }
            for (SxImageAlphaByte* mask : { tone, id, edge })
                mask->release();
            if (changeScale)
                scale = scale == 1.0f ? 1.0001f : 1.0f;
        }
        releaseSharedGLContextFully();
        // Per colour: the mark drawn twice, two marks reading two textures,
        // two one-pass blurs of up to 13 taps and two roughen passes of two.
        counters.report(state, colours * (2.0 + 4.0 + 26.0 + 4.0));
    }

    std::unique_ptr<SxImageAlphaByte> channelMask(int colours, int channel)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(photoWidth, photoHeight);
        const juce::Array<uint32_t> palette = makePalette(colours);
        for (int y = 0; y < photoHeight; ++y)
            for (int x = 0; x < photoWidth; ++x)
            {
                const int k = regionAt(x, y, colours);
                const int tone = (int) (regionColourBrightness(palette[k - 1]) * 255.0f);
                mask->pixels[(size_t) y * photoWidth + (size_t) x] = (uint8_t) (channel == 1 ? k : tone);
            }
        return mask;
    }

    Raster makeOrientationImage(int width, int height)
    {
        Raster image(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const double theta = 0.6 + 0.9 * std::sin(x * 0.01) * std::cos(y * 0.013);
                uint8_t* p = image->getRow(y) + (size_t) x * 4;
                p[0] = 255;
                p[1] = (uint8_t) std::lround(128.0 + 101.0 * std::cos(2.0 * theta));
                p[2] = (uint8_t) std::lround(128.0 + 101.0 * std::sin(2.0 * theta));
                p[3] = 128;
            }
        return image;
    }

    void wetPaint(benchmark::State& state)
    {
        const float wetness = (float) state.range(0);
        constexpr int colours = 8;
        const juce::ScopedLock lock(gpuRenderLock);
        const auto tone = channelMask(colours, 0);
        const auto id = channelMask(colours, 1);
        const auto edge = channelMask(colours, 2);
        Raster tensors = makeOrientationImage(photoWidth / 2, photoHeight / 2);
        const juce::Array<uint32_t> palette = makePalette(colours);
        Raster sheet(new SxImageRgbaBytes(photoWidth, photoHeight));
        const RunCounters counters;
        for (auto _ : state)
            if (! paintWetRegionsGpu(*sheet, *tensors, *tone, *id, *edge, palette, wetness, 0.5f, 0.6f, 0, 1.0f))
            {
                state.SkipWithError("wet paint failed");
                break;
            }
        releaseSharedGLContextFully();
        const SxWetFlowSettings flow = wetFlowSettings(colours, 0.5f, wetness, 0.5f, 0, 1.0f);
        const int passes = wetFlowPassCount(flow.passes) * colours;
        state.counters["flow_passes"] = passes;
        // A flow pass reads its pixel, its region, the tensor and 7 steps
        // either way of paint and region; fill and outline up to 6 each.
        counters.report(state, passes * (3.0 + 28.0) + colours * 12.0);
    }

    std::unique_ptr<FloatPlane> makeRelief(int width, int height)
    {
        auto plane = std::make_unique<FloatPlane>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                plane->data[(size_t) y * (size_t) width + (size_t) x]
                    = 10.0f * (1.0f + std::sin((float) x * 0.011f) * std::cos((float) y * 0.009f))
                      + ((x / 160 + y / 120) % 3 == 0 ? 15.0f : 0.0f);
        return plane;
    }

    enum class ShadowKind
    {
        paper,
        dualDepth,
        drop
    };

    void shadow(benchmark::State& state, ShadowKind kind)
    {
        const int width = (int) state.range(0), height = (int) state.range(1), lights = (int) state.range(2);
        const juce::ScopedLock lock(gpuRenderLock);
        const auto relief = makeRelief(width, height);
        SxShading shading;
        for (int t = 1; t < lights; ++t)
            shading.lights.add(new SxLight())->azimuth = 0.3f * (float) t;
        Raster photo = bench::makeRingsPhoto(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x / 200 + y / 150) % 4 == 1)
                    photo->getRow(y)[(size_t) x * 4] = 0;
        const RunCounters counters;
        bench::runOnCopies(state, *photo, [&](SxImageRgbaBytes& image)
        {
            if (kind == ShadowKind::paper)
                return renderPaperShadowGpu(image, *relief, shading, 0, 2.0f);
            if (kind == ShadowKind::dualDepth)
                return renderPaperShadowDualDepthGpu(image, *relief, *relief, shading, 0, 1.0f);
            return renderDropShadowGpu(image, *relief, shading, 1.0f, 1.0f);
        }, "shadow failed");
        releaseSharedGLContextFully();
        // The march reads one depth texel per pixel of reach (a few here),
        // the blur two passes of up to 13 taps.
        const double perLight = kind == ShadowKind::dualDepth ? 8.0 : 8.0 + 26.0;
        counters.report(state, perLight * (kind == ShadowKind::drop ? lights : 1));
    }

    void BM_RegionMasksCold(benchmark::State& state) { regionMasks(state, 1.0f, false); }
    void BM_RegionMasksWarm(benchmark::State& state) { regionMasks(state, 1.0f, false); }
    void BM_RegionNoiseMasksCpu(benchmark::State& state) { regionMasks(state, 1.0f, true); }
    void BM_WetPaintCold(benchmark::State& state) { wetPaint(state); }
    void BM_WetPaintWarm(benchmark::State& state) { wetPaint(state); }
    void BM_PaperShadowCold(benchmark::State& state) { shadow(state, ShadowKind::paper); }
    void BM_PaperShadowWarm(benchmark::State& state) { shadow(state, ShadowKind::paper); }
    void BM_DualDepthShadowCold(benchmark::State& state) { shadow(state, ShadowKind::dualDepth); }
    void BM_DualDepthShadowWarm(benchmark::State& state) { shadow(state, ShadowKind::dualDepth); }
    void BM_DropShadowCold(benchmark::State& state) { shadow(state, ShadowKind::drop); }
    void BM_DropShadowWarm(benchmark::State& state) { shadow(state, ShadowKind::drop); }
}

// Registration order is run order: each cold run is the first of its settings.
BENCHMARK(BM_RegionMasksCold)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionMasksWarm)->Arg(8)->Arg(32)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionNoiseMasksCpu)->Arg(0)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WetPaintCold)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WetPaintWarm)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaperShadowCold)->Args({ 1500, 1125, 1 })->Args({ 6000, 4000, 1 })->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaperShadowWarm)->Args({ 1500, 1125, 1 })->Args({ 6000, 4000, 1 })->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DualDepthShadowCold)->Args({ 1500, 1125, 1 })->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DualDepthShadowWarm)->Args({ 1500, 1125, 1 })->Args({ 6000, 4000, 1 })->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropShadowCold)->Args({ 1500, 1125, 1 })->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropShadowWarm)
    ->Args({ 1500, 1125, 1 })->Args({ 1500, 1125, 3 })->Args({ 6000, 4000, 1 })->Args({ 6000, 4000, 3 })
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace gpuWatercolourShadowsBench
