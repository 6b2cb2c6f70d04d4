// CPU raster operations at the sizes the program meets.
//
//   bench_raster_ops --benchmark_filter=Dab
//
// The dab benchmarks count every heap allocation made while they stamp
// ("allocations_per_dab", expected 0) through bench/support's allocation
// counter.

#include "imaging/strokes/SxBrushDabs.h"
#include "core/SxGaussianBlur.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxBrush.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <new>

namespace rasterOpsBench
{

namespace
{
    // A mask of 1,687,500 pixels, one byte each.
    constexpr int maskWidth = 1500;
    constexpr int maskHeight = 1125;

    // Fills the buffer from a fixed seed, so each run works on identical data. Bits 16 to 23 are
    // kept because the generator's low bits repeat quickly.
    void fillNoise(uint8_t* bytes, size_t count)
    {
        uint32_t state = 12345;
        for (size_t i = 0; i < count; ++i)
        {
            state = state * 1103515245u + 12345u;
            bytes[i] = (uint8_t) (state >> 16);
        }
    }

    // A stroke across the mask: one dab every few pixels, as a drag makes them.
    SxPoint strokePoint(long long step)
    {
        // Each step moves 7 pixels right and 3 down, wrapping separately at 1300 and 925. Step 200
        // gives x = 100 + 1400 % 1300 = 200 and y = 100 + 600 = 700. Centres stay within 100 to
        // 1399 and 100 to 1024, and the sequence repeats after 48,100 steps.
        const int span = maskWidth - 200;
        const float x = 100.0f + (float) ((step * 7) % span);
        const float y = 100.0f + (float) ((step * 3) % (maskHeight - 200));
        return { x, y, 1.0f };
    }

    void StampDab(benchmark::State& state)
    {
        SxImageAlphaByte mask(maskWidth, maskHeight);
        SxBrush brush((float) state.range(0), 1.0f, 0.5f);
        brush.buildStamp();
        // This dab is stamped before the allocation count is read, so memory set up on first use
        // isn't charged to the timed dabs.
        stampBrushDab(mask, nullptr, strokePoint(0), 127, brush, 1.0f);

        long long step = 0;
        // Read after all setup, so the difference taken below covers the loop alone.
        const long long before = allocationsSoFar();
        for (auto _ : state)
        {
            stampBrushDab(mask, nullptr, strokePoint(++step), 127, brush, 1.0f);
            // Makes the compiler treat the mask's bytes as observed, so the stamping can't be
            // optimised away.
            benchmark::ClobberMemory();
        }
        state.counters["allocations_per_dab"]
            = benchmark::Counter((double) (allocationsSoFar() - before) / (double) state.iterations());
    }
    BENCHMARK(StampDab)->Arg(100)->Arg(240)->Unit(benchmark::kMicrosecond);

    void EraseDab(benchmark::State& state)
    {
        SxImageAlphaByte mask(maskWidth, maskHeight);
        // The mask is made opaque once and not refilled between dabs, so later passes over a point
        // work on what earlier ones left.
        std::memset(mask.pixels, 255, (size_t) maskWidth * maskHeight);
        SxBrush brush((float) state.range(0), 1.0f, 0.5f);
        brush.buildStamp();
        eraseBrushDab(mask, nullptr, strokePoint(0), brush, 0.175f);

        // Step 0 went to the untimed dab above; the pre-increment starts the loop at step 1.
        long long step = 0;
        const long long before = allocationsSoFar();
        for (auto _ : state)
        {
            eraseBrushDab(mask, nullptr, strokePoint(++step), brush, 0.175f);
            benchmark::ClobberMemory();
        }
        state.counters["allocations_per_dab"]
            = benchmark::Counter((double) (allocationsSoFar() - before) / (double) state.iterations());
    }
    BENCHMARK(EraseDab)->Arg(100)->Arg(240)->Unit(benchmark::kMicrosecond);

    // Radius in hundredths: 65 is the frame's sharpen option, 1000 and 3000 box passes.
    void GaussianBlur(benchmark::State& state)
    {
        SxImageRgbaBytes source(maskWidth, maskHeight), destination(maskWidth, maskHeight);
        fillNoise(source.pixels, (size_t) maskWidth * maskHeight * 4);
        // Benchmark arguments are integers, so 65 stands for a radius of 0.65 and 3000 for 30.
        const double radius = (double) state.range(0) / 100.0;
        const long long before = allocationsSoFar();
        for (auto _ : state)
        {
            gaussianBlurRgba(destination, source, radius, 0.65);
            benchmark::ClobberMemory();
        }
        // The kernel and line buffers are made per call (shows the counter works).
        state.counters["allocations_per_call"]
            = benchmark::Counter((double) (allocationsSoFar() - before) / (double) state.iterations());
    }
    BENCHMARK(GaussianBlur)->Arg(65)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

    void ResizeBox(benchmark::State& state)
    {
        SxImageRgbaBytes photo(6000, 4000);
        fillNoise(photo.pixels, (size_t) 6000 * 4000 * 4);
        for (auto _ : state)
        {
            state.PauseTiming();
            // Resizing changes the image, so each pass needs a new full-size copy. Copying
            // 96,000,000 bytes would swamp the result, hence the paused clock.
            SxImageRgbaBytes working(photo);
            state.ResumeTiming();
            // The size shrinks by 4 in each direction, so 16 source pixels go into each result
            // pixel.
            working.resize(1500, 1000, SxRgbaResample::automatic);
            benchmark::DoNotOptimize(working.pixels);
        }
    }
    BENCHMARK(ResizeBox)->Unit(benchmark::kMillisecond);

    void DrawScaledBilinear(benchmark::State& state)
    {
        SxImageRgbaBytes source(1000, 750), destination(2000, 1500);
        fillNoise(source.pixels, (size_t) 1000 * 750 * 4);
        // The far values are one less than the image sizes, so the scale is 1999 / 999, about
        // 2.001, and not exactly 2.
        const SxRect from { 0.0f, 0.0f, 999.0f, 749.0f }, into { 0.0f, 0.0f, 1999.0f, 1499.0f };
        for (auto _ : state)
        {
            destination.drawScaled(source, from, into, SxRgbaResample::bilinear);
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(DrawScaledBilinear)->Unit(benchmark::kMillisecond);
}

} // namespace rasterOpsBench
