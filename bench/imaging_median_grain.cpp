// The median filter, the unsharp mask and grain on a generated 12 MP image
// and mask (4000 x 3000), beside OpenCV on the same data.
//
//   bench_imaging_median_grain
//
// Each comparison times both sides in one run and prints their ratio, so the
// figures compare like with like on a busy machine. "threads" 1 runs
// everything on the calling thread (cv::setNumThreads(1), which also bounds
// our strips and grain rows); 0 lets OpenCV's pool take every core.

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/texture/SxGrain.h"
#include "imaging/blur/SxMedianFilter.h"
#include "imaging/blur/SxUnsharpMask.h"
#include "bench/support/PeerTiming.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

namespace imagingMedianGrainBench
{

namespace
{
    constexpr int benchWidth = 4000;
    constexpr int benchHeight = 3000;

    // Smooth shapes with noise on top, so that medians move between coarse
    // bins as on a photograph.
    uint8_t photoLikeValue(int x, int y, int channel, uint32_t& state)
    {
        state = state * 1664525u + 1013904223u;
        const double wave = 0.5 + 0.25 * std::sin(x * 0.004 * (channel + 1)) + 0.2 * std::cos(y * 0.006 + channel);
        const int noise = (int) (state >> 27) - 16;
        return (uint8_t) std::clamp((int) (wave * 255.0) + noise, 0, 255);
    }

    const SxImageRgbaBytes& benchPhoto()
    {
        static SxImageRgbaBytes image = [] {
            SxImageRgbaBytes made(benchWidth, benchHeight);
            uint32_t state = 7;
            for (int y = 0; y < benchHeight; ++y)
                for (int x = 0; x < benchWidth; ++x)
                    for (int c = 0; c < 4; ++c)
                        made.getRow(y)[x * 4 + c] = photoLikeValue(x, y, c, state);
            return made;
        }();
        return image;
    }

    const SxImageAlphaByte& benchMask()
    {
        static SxImageAlphaByte mask = [] {
            SxImageAlphaByte made(benchWidth, benchHeight);
            uint32_t state = 11;
            for (int y = 0; y < benchHeight; ++y)
                for (int x = 0; x < benchWidth; ++x)
                    made.getRowPointer(y)[x] = photoLikeValue(x, y, 1, state);
            return made;
        }();
        return mask;
    }

    // medianFilterRgba beside cv::medianBlur (ksize 2r + 1, 4 channels);
    // arguments radius, threads.
    void MedianRgbaBesideMedianBlur(benchmark::State& state)
    {
        const int r = (int) state.range(0);
        bench::useThreads((int) state.range(1));
        const auto& source = benchPhoto();
        SxImageRgbaBytes ours(benchWidth, benchHeight);
        const cv::Mat input(benchHeight, benchWidth, CV_8UC4, const_cast<uint8_t*>(source.getRow(0)));
        cv::Mat peer;
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            oursSeconds += bench::secondsOf([&] { medianFilterRgba(ours, source, r); });
            peerSeconds += bench::secondsOf([&] { cv::medianBlur(input, peer, 2 * r + 1); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "ours_ms", oursSeconds, "medianBlur_ms", peerSeconds);
    }
    BENCHMARK(MedianRgbaBesideMedianBlur)
        ->ArgsProduct({ { 2, 10, 40, 100 }, { 1, 0 } })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    void MedianAlphaBesideMedianBlur(benchmark::State& state)
    {
        const int r = (int) state.range(0);
        bench::useThreads((int) state.range(1));
        const auto& source = benchMask();
        SxImageAlphaByte ours(benchWidth, benchHeight);
        const cv::Mat input(benchHeight, benchWidth, CV_8UC1, source.pixels);
        cv::Mat peer;
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            oursSeconds += bench::secondsOf([&] { medianFilterAlpha(ours, source, r); });
            peerSeconds += bench::secondsOf([&] { cv::medianBlur(input, peer, 2 * r + 1); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "ours_ms", oursSeconds, "medianBlur_ms", peerSeconds);
    }
    BENCHMARK(MedianAlphaBesideMedianBlur)
        ->ArgsProduct({ { 2, 10, 40 }, { 1, 0 } })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    // The in-place two-part form (worker + caller) against the one-part call;
    // arguments radius, threads.
    void MedianTwoPartBesideOnePart(benchmark::State& state)
    {
        const int r = (int) state.range(0);
        bench::useThreads((int) state.range(1));
        SxImageRgbaBytes twoPart(benchWidth, benchHeight), onePart(benchWidth, benchHeight);
        double twoSeconds = 0.0, oneSeconds = 0.0;
        for (auto _ : state)
        {
            twoPart.copyPixelsFrom(benchPhoto());
            onePart.copyPixelsFrom(benchPhoto());
            twoSeconds += bench::secondsOf([&] { medianFilterRgbaTwoPart(twoPart, r); });
            oneSeconds += bench::secondsOf([&] { medianFilterRgba(onePart, onePart, r); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "two_part_ms", twoSeconds, "one_part_ms", oneSeconds);
        if (std::memcmp(twoPart.pixels, onePart.pixels, (size_t) benchWidth * benchHeight * 4) != 0)
            state.SkipWithError("the two forms differ");
    }
    BENCHMARK(MedianTwoPartBesideOnePart)
        ->ArgsProduct({ { 10 }, { 1, 0 } })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    // The strips on the pool against the same call on one thread: the speed-up
    // and the same bytes.
    void MedianStripsOnThePool(benchmark::State& state)
    {
        const auto& source = benchPhoto();
        SxImageRgbaBytes single(benchWidth, benchHeight), pooled(benchWidth, benchHeight);
        double singleSeconds = 0.0, pooledSeconds = 0.0;
        for (auto _ : state)
        {
            bench::useThreads(1);
            singleSeconds += bench::secondsOf([&] { medianFilterRgba(single, source, 10); });
            bench::useThreads(0);
            pooledSeconds += bench::secondsOf([&] { medianFilterRgba(pooled, source, 10); });
            benchmark::ClobberMemory();
        }
        bench::reportBeside(state, "one_thread_ms", singleSeconds, "pool_ms", pooledSeconds);
        state.counters["speedup"] = singleSeconds / pooledSeconds;
        if (std::memcmp(single.pixels, pooled.pixels, (size_t) benchWidth * benchHeight * 4) != 0)
            state.SkipWithError("the pool changed the result");
    }
    BENCHMARK(MedianStripsOnThePool)->Unit(benchmark::kMillisecond)->Iterations(1);

    // unsharpMaskRgba at radius 5 beside cv::blur (ksize 2 x round(8.75) + 1)
    // and cv::addWeighted (2 x source - blur); arguments threads.
    void UnsharpBesideBlurAndAddWeighted(benchmark::State& state)
    {
        bench::useThreads((int) state.range(0));
        const auto& source = benchPhoto();
        SxImageRgbaBytes ours(benchWidth, benchHeight);
        const cv::Mat input(benchHeight, benchWidth, CV_8UC4, const_cast<uint8_t*>(source.getRow(0)));
        cv::Mat blurred, peer;
        const int side = 2 * (int) (1.75f * 5.0f + 0.5f) + 1;
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            oursSeconds += bench::secondsOf([&] { unsharpMaskRgba(ours, source, 5.0, 1.0); });
            peerSeconds += bench::secondsOf([&] {
                cv::blur(input, blurred, cv::Size(side, side), cv::Point(-1, -1), cv::BORDER_REPLICATE);
                cv::addWeighted(input, 2.0, blurred, -1.0, 0.0, peer);
            });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "ours_ms", oursSeconds, "blur_addWeighted_ms", peerSeconds);
    }
    BENCHMARK(UnsharpBesideBlurAndAddWeighted)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

    // generateGrain (worker + caller) against one generateGrainRows over the
    // whole mask; arguments threads. With threads 1 the rows of each half run
    // on its own thread only.
    void GrainWorkerBesideRowForm(benchmark::State& state)
    {
        bench::useThreads((int) state.range(0));
        SxImageAlphaByte whole(benchWidth, benchHeight), rows(benchWidth, benchHeight);
        double wholeSeconds = 0.0, rowSeconds = 0.0;
        for (auto _ : state)
        {
            wholeSeconds += bench::secondsOf([&] { generateGrain(whole, 30.0f, 1.0f, 5); });
            rowSeconds += bench::secondsOf([&] { generateGrainRows(rows, 30.0f, 1.0f, 5, 0); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "generateGrain_ms", wholeSeconds, "rows_ms", rowSeconds);
        state.counters["ns_per_pixel_rows"] = rowSeconds * 1e9 / ((double) benchWidth * benchHeight * state.iterations());
        if (std::memcmp(whole.pixels, rows.pixels, (size_t) benchWidth * benchHeight) != 0)
            state.SkipWithError("the two forms differ");
    }
    BENCHMARK(GrainWorkerBesideRowForm)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

    // The grain rows on the pool against one thread.
    void GrainRowsOnThePool(benchmark::State& state)
    {
        SxImageAlphaByte single(benchWidth, benchHeight), pooled(benchWidth, benchHeight);
        double singleSeconds = 0.0, pooledSeconds = 0.0;
        for (auto _ : state)
        {
            bench::useThreads(1);
            singleSeconds += bench::secondsOf([&] { generateGrainRows(single, 30.0f, 1.0f, 5, 0); });
            bench::useThreads(0);
            pooledSeconds += bench::secondsOf([&] { generateGrainRows(pooled, 30.0f, 1.0f, 5, 0); });
            benchmark::ClobberMemory();
        }
        bench::reportBeside(state, "one_thread_ms", singleSeconds, "pool_ms", pooledSeconds);
        state.counters["speedup"] = singleSeconds / pooledSeconds;
        if (std::memcmp(single.pixels, pooled.pixels, (size_t) benchWidth * benchHeight) != 0)
            state.SkipWithError("the pool changed the result");
    }
    BENCHMARK(GrainRowsOnThePool)->Unit(benchmark::kMillisecond)->Iterations(2);
}

} // namespace imagingMedianGrainBench
