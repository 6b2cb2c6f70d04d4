// Mask morphology and line drawings on generated 12 MP masks (4000 x 3000):
// soft blobs, and strokes about 40 pixels wide.
//
//   bench_imaging_maps_edges
//
// Comparisons time both sides in one run and print their ratio. "threads" 1
// runs everything on the calling thread (cv::setNumThreads(1), which also
// bounds our row bands); 0 lets OpenCV's pool take every core. The pool
// benchmarks check that the bands give the one-thread bytes.

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/mask/SxAntialiasedGrow.h"
#include "imaging/mask/SxEdgeOutline.h"
#include "imaging/mask/SxMaskGrow.h"
#include "imaging/mask/SxSkeleton.h"
#include "imaging/mask/SxSusanEdges.h"
#include "imaging/mask/SxThresholdMaps.h"
#include "bench/support/PeerTiming.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace imagingMapsEdgesBench
{

namespace
{
    constexpr int benchWidth = 4000;
    constexpr int benchHeight = 3000;

    // Discs of several sizes with soft rims, on 0.
    const SxImageAlphaByte& blobMask()
    {
        static SxImageAlphaByte mask = [] {
            SxImageAlphaByte made(benchWidth, benchHeight);
            cv::Mat m(benchHeight, benchWidth, CV_8UC1, made.pixels);
            m.setTo(0);
            uint32_t state = 5;
            auto next = [&](int range) {
                state = state * 1664525u + 1013904223u;
                return (int) ((state >> 8) % (uint32_t) range);
            };
            for (int i = 0; i < 120; ++i)
                cv::circle(m, cv::Point(next(benchWidth), next(benchHeight)), 20 + next(260), cv::Scalar(255), cv::FILLED,
                           cv::LINE_AA);
            cv::GaussianBlur(m, m, cv::Size(), 2.0);
            return made;
        }();
        return mask;
    }

    // Curved strokes about 40 pixels wide, on 0.
    const SxImageAlphaByte& strokeMask()
    {
        static SxImageAlphaByte mask = [] {
            SxImageAlphaByte made(benchWidth, benchHeight);
            cv::Mat m(benchHeight, benchWidth, CV_8UC1, made.pixels);
            m.setTo(0);
            for (int i = 0; i < 40; ++i)
            {
                std::vector<cv::Point> path;
                for (int k = 0; k <= 60; ++k)
                {
                    const double t = k / 60.0;
                    path.emplace_back((int) (t * benchWidth),
                                      (int) (benchHeight * (0.05 + 0.9 * ((i * 37) % 40) / 40.0)
                                             + 120.0 * std::sin(t * 9.0 + i)));
                }
                cv::polylines(m, path, false, cv::Scalar(255), 40, cv::LINE_AA);
            }
            return made;
        }();
        return mask;
    }

    const SxImageRgbaBytes& benchPhoto()
    {
        static SxImageRgbaBytes image = [] {
            SxImageRgbaBytes made(benchWidth, benchHeight);
            const SxImageAlphaByte& blobs = blobMask();
            for (int y = 0; y < benchHeight; ++y)
                for (int x = 0; x < benchWidth; ++x)
                {
                    uint8_t* p = made.getRow(y) + x * 4;
                    const int b = blobs.getRowPointer(y)[x];
                    p[0] = 255;
                    p[1] = (uint8_t) (90 + b / 2);
                    p[2] = (uint8_t) (120 - b / 3);
                    p[3] = (uint8_t) ((x / 16 + y / 16) % 64 + 80);
                }
            return made;
        }();
        return image;
    }

    cv::Mat matOf(const SxImageAlphaByte& mask) { return cv::Mat(mask.height, mask.width, CV_8UC1, mask.pixels); }

    bool sameBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }

    // growAlphaSoft beside cv::dilate with an elliptical kernel of the same
    // radius; arguments radius, threads.
    void GrowSoftBesideDilate(benchmark::State& state)
    {
        const int r = (int) state.range(0);
        bench::useThreads((int) state.range(1));
        const SxImageAlphaByte& source = blobMask();
        SxImageAlphaByte ours(benchWidth, benchHeight);
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1));
        cv::Mat peer;
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            oursSeconds += bench::secondsOf([&] { growAlphaSoft(ours, source, r, 1); });
            peerSeconds += bench::secondsOf([&] { cv::dilate(matOf(source), peer, kernel); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "ours_ms", oursSeconds, "dilate_ms", peerSeconds);
    }
    BENCHMARK(GrowSoftBesideDilate)
        ->ArgsProduct({ { 5, 20, 50 }, { 1, 0 } })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    // How the soft grow's time grows with the radius: r = 50 over r = 5 on
    // one thread (about 10 when linear in r, 100 when in r^2).
    void GrowSoftRadiusScaling(benchmark::State& state)
    {
        bench::useThreads(1);
        const SxImageAlphaByte& source = blobMask();
        SxImageAlphaByte out(benchWidth, benchHeight);
        double small = 0.0, large = 0.0;
        for (auto _ : state)
        {
            small += bench::secondsOf([&] { growAlphaSoft(out, source, 5, 1); });
            large += bench::secondsOf([&] { growAlphaSoft(out, source, 50, 1); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "r50_ms", large, "r5_ms", small, "r50_over_r5");
    }
    BENCHMARK(GrowSoftRadiusScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

    // One thread against the pool, with the same bytes; argument: which operation.
    void OnePoolSpeedUp(benchmark::State& state, const std::function<void(const SxImageAlphaByte&, SxImageAlphaByte&)>& run,
                        const SxImageAlphaByte& source)
    {
        SxImageAlphaByte single(benchWidth, benchHeight), pooled(benchWidth, benchHeight);
        double singleSeconds = 0.0, pooledSeconds = 0.0;
        for (auto _ : state)
        {
            bench::useThreads(1);
            singleSeconds += bench::secondsOf([&] { run(source, single); });
            bench::useThreads(0);
            pooledSeconds += bench::secondsOf([&] { run(source, pooled); });
            benchmark::ClobberMemory();
        }
        bench::reportBeside(state, "one_thread_ms", singleSeconds, "pool_ms", pooledSeconds, "one_over_pool");
        if (! sameBytes(single, pooled))
            state.SkipWithError("the pool changed the result");
    }

    void GrowSoftOnThePool(benchmark::State& state)
    {
        const int r = (int) state.range(0);
        OnePoolSpeedUp(state, [r](const SxImageAlphaByte& s, SxImageAlphaByte& d) { growAlphaSoft(d, s, r, 1); },
                       blobMask());
    }
    BENCHMARK(GrowSoftOnThePool)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

    void RingOnThePool(benchmark::State& state)
    {
        OnePoolSpeedUp(state, [](const SxImageAlphaByte& s, SxImageAlphaByte& d) { borderRingAlpha(d, s, 20, 1); },
                       blobMask());
    }
    BENCHMARK(RingOnThePool)->Unit(benchmark::kMillisecond)->Iterations(1);

    void GrowAntialiasedOnThePool(benchmark::State& state)
    {
        OnePoolSpeedUp(state,
                       [](const SxImageAlphaByte& s, SxImageAlphaByte& d) { growAlphaAntialiased(d, s, 20, 1, nullptr, 128); },
                       strokeMask());
    }
    BENCHMARK(GrowAntialiasedOnThePool)->Unit(benchmark::kMillisecond)->Iterations(1);

    void SobelOnThePool(benchmark::State& state)
    {
        OnePoolSpeedUp(state, [](const SxImageAlphaByte& s, SxImageAlphaByte& d) { sobelEdgesTo(d, s); }, blobMask());
    }
    BENCHMARK(SobelOnThePool)->Unit(benchmark::kMillisecond)->Iterations(1);

    void SusanOnThePool(benchmark::State& state)
    {
        OnePoolSpeedUp(state,
                       [](const SxImageAlphaByte& s, SxImageAlphaByte& d) {
                           d.copyPixelsFrom(s);
                           detectSusanEdges(d);
                       },
                       strokeMask());
    }
    BENCHMARK(SusanOnThePool)->Unit(benchmark::kMillisecond)->Iterations(1);

    // thresholdAlphaOtsu beside cv::threshold with THRESH_OTSU, one thread.
    void OtsuBesideThreshold(benchmark::State& state)
    {
        bench::useThreads(1);
        SxImageAlphaByte ours(benchWidth, benchHeight);
        cv::Mat peer;
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            ours.copyPixelsFrom(blobMask());
            oursSeconds += bench::secondsOf([&] { thresholdAlphaOtsu(ours); });
            peerSeconds += bench::secondsOf([&] {
                cv::threshold(matOf(blobMask()), peer, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
            });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "ours_ms", oursSeconds, "threshold_otsu_ms", peerSeconds);
    }
    BENCHMARK(OtsuBesideThreshold)->Unit(benchmark::kMillisecond)->Iterations(3);

    // sobelEdgesTo beside cv::Sobel in x and y plus the magnitude |gx| + |gy|;
    // arguments threads.
    void SobelBesideCvSobel(benchmark::State& state)
    {
        bench::useThreads((int) state.range(0));
        const SxImageAlphaByte& source = blobMask();
        SxImageAlphaByte ours(benchWidth, benchHeight);
        cv::Mat gx, gy, ax, ay, peer;
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            oursSeconds += bench::secondsOf([&] { sobelEdgesTo(ours, source); });
            peerSeconds += bench::secondsOf([&] {
                cv::Sobel(matOf(source), gx, CV_16S, 1, 0, 3);
                cv::Sobel(matOf(source), gy, CV_16S, 0, 1, 3);
                cv::convertScaleAbs(gx, ax);
                cv::convertScaleAbs(gy, ay);
                cv::add(ax, ay, peer);
            });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "ours_ms", oursSeconds, "sobel_ms", peerSeconds);
    }
    BENCHMARK(SobelBesideCvSobel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

    // The rest, timed on their own on every core.
    void SaliencyMap(benchmark::State& state)
    {
        SxImageRgbaBytes out(benchWidth, benchHeight);
        for (auto _ : state)
            saliencyMapRgba(out, benchPhoto(), 5.0f);
    }
    BENCHMARK(SaliencyMap)->Unit(benchmark::kMillisecond)->Iterations(1);

    void EdgeOutline(benchmark::State& state)
    {
        SxImageAlphaByte source(benchWidth, benchHeight), out(benchWidth, benchHeight);
        for (auto _ : state)
        {
            state.PauseTiming();
            source.copyPixelsFrom(blobMask());
            state.ResumeTiming();
            buildEdgeOutline(out, source, 1.0f, 0.5f, 0.0f, true, 1.0f);
        }
    }
    BENCHMARK(EdgeOutline)->Unit(benchmark::kMillisecond)->Iterations(1);

    void SkeletonOfStrokes(benchmark::State& state)
    {
        SxImageAlphaByte mask(benchWidth, benchHeight);
        for (auto _ : state)
        {
            state.PauseTiming();
            mask.copyPixelsFrom(strokeMask());
            state.ResumeTiming();
            thinToSkeleton(mask);
        }
    }
    BENCHMARK(SkeletonOfStrokes)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace imagingMapsEdgesBench
