// Placed-item geometry at the sizes the canvas meets.
//
//   bench_geometry --benchmark_filter=ThroughTransform
//
// "covered_pixels" counts the pixels inside the item (rate: per second of one
// core). The resampling benchmark counts the heap allocations made by each
// call ("allocations_per_call", expected 1), through bench/support's
// allocation counter.

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPointList.h"
#include "core/SxTransform.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace geometryBench
{

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Returns a heap image that the caller must release(). The bytes come from a fixed seed, so
    // each run draws the same picture and timings can be compared.
    SxImageRgbaBytes* makeSource(int width, int height)
    {
        auto* image = new SxImageRgbaBytes(width, height);
        uint32_t state = 12345;
        for (size_t i = 0; i < (size_t) width * height * 4; ++i)
        {
            // The unsigned 32-bit state wraps on overflow, which is well defined. The byte is
            // taken from bits 16 to 23 because the low bits of such a generator repeat quickly:
            // the lowest one just alternates.
            state = state * 1103515245u + 12345u;
            image->pixels[i] = (uint8_t) (state >> 16);
        }
        // Has to follow the noise loop, which writes these bytes too. Index i * 4 is the first of
        // a pixel's four bytes.
        for (size_t i = 0; i < (size_t) width * height; ++i)
            image->pixels[i * 4] = 255;
        return image;
    }

    // Args: destination width, height, smooth (0 nearest, 1 bilinear).
    void DrawImageThroughTransform(benchmark::State& state)
    {
        const int dw = (int) state.range(0), dh = (int) state.range(1);
        const bool smooth = state.range(2) != 0;
        SxImageRgbaBytes* source = makeSource(1000, 750);
        SxImageRgbaBytes destination(dw, dh);
        // (750, 562) is the middle of the 1500 x 1125 destination, with 562.5 rounded down, and
        // the size equals the source's. The same placement serves the 6000 x 4000 runs, so those
        // add destination area, not item area.
        SxTransform item({ 750.0f, 562.0f }, 30.0 * pi / 180.0, { 1000.0f, 750.0f });
        for (auto _ : state)
        {
            item.drawImageThroughTransform(destination, *source, nullptr, true, smooth, 1.0f);
            benchmark::ClobberMemory();
        }
        // Computed after the loop, when the iteration count is final. kIsRate divides by CPU time:
        // 4 iterations in 2 seconds would give 750000 * 4 / 2 = 1.5 million.
        state.counters["covered_pixels"] = benchmark::Counter(1000.0 * 750.0 * (double) state.iterations(),
                                                              benchmark::Counter::kIsRate);
        source->release();
    }
    BENCHMARK(DrawImageThroughTransform)
        ->Args({ 1500, 1125, 0 })->Args({ 1500, 1125, 1 })
        ->Args({ 6000, 4000, 0 })->Args({ 6000, 4000, 1 })
        ->Unit(benchmark::kMillisecond);

    // A star-shaped polygon of 1000 vertices covering about half the mask.
    void FillPolygonMask(benchmark::State& state)
    {
        SxImageAlphaByte mask(1500, 1125);
        SxPointList polygon;
        for (int i = 0; i < 1000; ++i)
        {
            const double a = 2.0 * pi * i / 1000.0;
            const double r = (i % 2 == 0 ? 560.0 : 500.0);
            // The factor 0.8 flattens the star. Its x runs from 190 to 1310 and its y from 114 to
            // 1010, so all of it lies inside the mask.
            polygon.emplace_back((float) (750.0 + r * std::cos(a)), (float) (562.0 + r * 0.8 * std::sin(a)));
        }
        polygon.push_back(polygon.front());
        for (auto _ : state)
        {
            fillPolygonMask(polygon, mask, 255);
            benchmark::ClobberMemory();
        }
        // Counted outside the timed loop. A non-zero byte counts as one whole pixel, whatever its
        // value.
        long long set = 0;
        for (int i = 0; i < 1500 * 1125; ++i)
            set += mask.pixels[i] != 0 ? 1 : 0;
        state.counters["covered_fraction"] = (double) set / (1500.0 * 1125.0);
    }
    BENCHMARK(FillPolygonMask)->Unit(benchmark::kMillisecond);

    void OverlapWith(benchmark::State& state)
    {
        SxTransform a({ 0.0f, 0.0f }, 0.3, { 400.0f, 300.0f });
        SxTransform b({ 120.0f, 80.0f }, -0.5, { 300.0f, 250.0f });
        // Done before the loop, so that only the overlap test is timed.
        a.updateCorners();
        b.updateCorners();
        for (auto _ : state)
            benchmark::DoNotOptimize(a.overlapWith(b));
    }
    BENCHMARK(OverlapWith)->Unit(benchmark::kMicrosecond);

    // 1000 items on a 40 x 25 grid, turned, against one rubber band.
    void IntersectsRect(benchmark::State& state)
    {
        std::vector<SxTransform> items;
        for (int i = 0; i < 1000; ++i)
        {
            // Item 41 lands in column 1, row 1, at (40, 45), with the angle 0.1 * 6 = 0.6 radians.
            items.emplace_back(SxPoint((float) (i % 40) * 40.0f, (float) (i / 40) * 45.0f), 0.1 * (i % 7),
                               SxPoint(30.0f, 20.0f));
            items.back().updateCorners();
        }
        const SxRect band(300, 200, 900, 700);
        for (auto _ : state)
        {
            // Every result goes into this sum, so the compiler cannot drop a call.
            int hits = 0;
            for (const SxTransform& t : items)
                hits += t.intersectsRect(band) ? 1 : 0;
            benchmark::DoNotOptimize(hits);
        }
    }
    BENCHMARK(IntersectsRect)->Unit(benchmark::kMicrosecond);

    void ResamplePointsBySpacing(benchmark::State& state)
    {
        SxPointList stroke;
        // Neighbouring points lie at least 3 apart, wider than the spacing of 2 asked for below.
        for (int i = 0; i < 10000; ++i)
            stroke.emplace_back((float) i * 3.0f, 100.0f + 50.0f * (float) std::sin(i * 0.01));
        long long allocations = 0;
        size_t outputSize = 0;
        for (auto _ : state)
        {
            SxPointList input = stroke;   // thinned in place by the call
            // Read after the copy, so the copy's own allocations stay out of the count. Its time
            // is still measured.
            const long long before = allocationsSoFar();
            SxPointList out = resamplePointsBySpacing(input, 2.0f);
            allocations += allocationsSoFar() - before;
            outputSize = out.size();
            benchmark::DoNotOptimize(out.data());
        }
        // A mean over all iterations: 500 calls with 501 allocations would give 1.002, so a rare
        // extra allocation shows as a fraction.
        state.counters["allocations_per_call"] = (double) allocations / (double) state.iterations();
        state.counters["output_points"] = (double) outputSize;
    }
    BENCHMARK(ResamplePointsBySpacing)->Unit(benchmark::kMicrosecond);
}

} // namespace geometryBench
