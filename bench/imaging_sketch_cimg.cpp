// The pencil sketch, the CImg filters and tensor smoothings, the Lab
// selection and the local-mean threshold on a generated 12 MP photo-like
// image (4000 x 3000), beside OpenCV and one gmic process on the same image.
//
//   bench_imaging_sketch_cimg
//
// Each comparison times both sides in one run and prints their ratio, so the
// figures compare like with like on a busy machine. "threads" 1 runs OpenCV
// (and our bands) on the calling thread; 0 lets OpenCV's pool take every
// core. gmic (Debian's, installed by scripts/install-deps for benchmarks
// only) is timed as one process reading and writing PNM files; its bare
// read-and-write time is taken off.

#include "bench/support/BenchRasters.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxCImgFilters.h"
#include "imaging/colour/SxColourSelections.h"
#include "imaging/mask/SxMaskThresholds.h"
#include "imaging/strokes/SxPencilSketch.h"
#include "imaging/strokes/SxTensorSmoothing.h"
#include "bench/support/PeerTiming.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace imagingSketchCimgBench
{

using cimg_library::CImg;

namespace
{
    constexpr int benchWidth = 4000;
    constexpr int benchHeight = 3000;

    const SxImageRgbaBytes& benchPhoto()
    {
        static const bench::Raster photo = bench::makeRingsPhoto(benchWidth, benchHeight);
        return *photo;
    }

    const SxImageAlphaByte& benchMask()
    {
        static const SxImageAlphaByte mask(benchPhoto());
        return mask;
    }

    // B, G, R planes of the photo for OpenCV's colour filters.
    cv::Mat benchBgr()
    {
        const SxImageRgbaBytes& photo = benchPhoto();
        cv::Mat bgr(photo.height, photo.width, CV_8UC3);
        for (int y = 0; y < photo.height; ++y)
        {
            const uint8_t* p = photo.getRow(y);
            uint8_t* out = bgr.ptr<uint8_t>(y);
            for (int x = 0; x < photo.width; ++x, p += 4, out += 3)
            {
                out[0] = p[3];
                out[1] = p[2];
                out[2] = p[1];
            }
        }
        return bgr;
    }

    void reportAlone(benchmark::State& state, double seconds)
    {
        state.counters["ours_ms"] = seconds * 1000.0 / (double) state.iterations();
    }

    // The pencil sketch at two coarse radii in the same run: the recursive
    // Gaussians cost the same per sample at any radius.
    void PencilSketchAtTwoRadii(benchmark::State& state)
    {
        bench::useThreads((int) state.range(0));
        const SxImageRgbaBytes& photo = benchPhoto();
        SxImageRgbaBytes out(benchWidth, benchHeight);
        double small = 0.0, large = 0.0;
        for (auto _ : state)
        {
            small += bench::secondsOf([&] { pencilSketchRgba(out, photo, 2.0f, 0.8f, 0.25f); });
            large += bench::secondsOf([&] { pencilSketchRgba(out, photo, 50.0f, 0.8f, 0.25f); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "a50_ms", large, "a2_ms", small);
    }
    BENCHMARK(PencilSketchAtTwoRadii)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

    // Milliseconds of one gmic process on the file, less its bare read and
    // write; below 0 when gmic is missing or fails.
    double gmicMilliseconds(const std::string& input, const std::string& output, const std::string& filter)
    {
        if (std::system("command -v gmic > /dev/null 2>&1") != 0)
        {
            std::printf("gmic is not installed (scripts/install-deps installs it): no side-by-side figure\n");
            return -1.0;
        }
        const auto run = [&](const std::string& commands) {
            return bench::commandMilliseconds("gmic -v -1 \"" + input + "\" " + commands + " -o \"" + output
                                              + "\" > /dev/null 2>&1");
        };
        const double bare = run("");
        const double filtered = run(filter);
        return bare < 0.0 || filtered < 0.0 ? -1.0 : filtered - bare;
    }

    // One pass of the CImg anisotropic smoothing beside gmic's smooth with
    // the same amplitude, sharpness, anisotropy, alpha and sigma.
    void AnisotropicSmoothingBesideGmic(benchmark::State& state)
    {
        const std::string input = "/tmp/bench-sketch-cimg-in.ppm", output = "/tmp/bench-sketch-cimg-out.ppm";
        bench::writePpm(benchPhoto(), input);
        SxImageRgbaBytes ours(benchWidth, benchHeight);
        double oursSeconds = 0.0, gmicMs = 0.0;
        for (auto _ : state)
        {
            ours.copyPixelsFrom(benchPhoto());
            oursSeconds += bench::secondsOf([&] { smoothAnisotropicCImg(ours, 0.1f, 0.6f, 1); });
            gmicMs += gmicMilliseconds(input, output, "smooth 60,0,1,0.6,1.1");
            benchmark::ClobberMemory();
        }
        std::remove(input.c_str());
        std::remove(output.c_str());
        if (gmicMs <= 0.0)
            reportAlone(state, oursSeconds);
        else
            bench::reportBeside(state, "ours_ms", oursSeconds, "gmic_ms", gmicMs / 1000.0);
    }
    BENCHMARK(AnisotropicSmoothingBesideGmic)->Unit(benchmark::kMillisecond)->Iterations(1);

    void MaskSmoothings(benchmark::State& state)
    {
        SxImageAlphaByte mask(benchMask());
        double seconds = 0.0;
        for (auto _ : state)
        {
            mask.copyPixelsFrom(benchMask());
            seconds += bench::secondsOf([&] {
                if (state.range(0) == 0)
                    smoothEdgesAnisotropic(mask, 0.5f, false);
                else
                    diffuseAlongTensors(mask, 1.0f);
            });
            benchmark::ClobberMemory();
        }
        state.SetLabel(state.range(0) == 0 ? "smoothEdgesAnisotropic" : "diffuseAlongTensors amount 1");
        reportAlone(state, seconds);
    }
    BENCHMARK(MaskSmoothings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

    // One repeat of the CImg bilateral grid beside cv::bilateralFilter with
    // the same sigmas; arguments threads.
    void BilateralBesideOpenCV(benchmark::State& state)
    {
        bench::useThreads((int) state.range(0));
        const cv::Mat bgr = benchBgr();
        cv::Mat peer;
        SxImageRgbaBytes ours(benchWidth, benchHeight);
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            ours.copyPixelsFrom(benchPhoto());
            oursSeconds += bench::secondsOf([&] { bilateralBlurRgba(ours, 5.0f, 20.0f, 10.0f, 1); });
            peerSeconds += bench::secondsOf([&] { cv::bilateralFilter(bgr, peer, -1, 20.0, 5.0); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "ours_ms", oursSeconds, "bilateralFilter_ms", peerSeconds);
    }
    BENCHMARK(BilateralBesideOpenCV)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

    constexpr float watershedThreshold = 0.02f;
    constexpr float watershedSigma = 2.0f;

    // The seeds watershedSegment floods from, as OpenCV markers (one label each).
    cv::Mat watershedMarkers()
    {
        const SxImageRgbaBytes& photo = benchPhoto();
        CImg<float> gradient(photo.width, photo.height, 1, 1);
        for (int y = 0; y < photo.height; ++y)
        {
            const uint8_t* p = photo.getRow(y);
            for (int x = 0; x < photo.width; ++x, p += 4)
                gradient(x, y) = (float) ((p[1] + p[2] + p[3]) / 3) / 255.0f;
        }
        gradientMagnitudeCImg(gradient, watershedSigma, 1.0f, false);
        cv::Mat markers(photo.height, photo.width, CV_32S, cv::Scalar(0));
        int label = 0;
        for (int y = 1; y < photo.height - 1; ++y)
            for (int x = 1; x < photo.width - 1; ++x)
            {
                const float e = gradient(x, y);
                if (e < watershedThreshold && e < gradient(x - 1, y) && e < gradient(x + 1, y) && e < gradient(x, y - 1)
                    && e < gradient(x, y + 1))
                    markers.at<int>(y, x) = ++label;
            }
        return markers;
    }

    void WatershedBesideOpenCV(benchmark::State& state)
    {
        const cv::Mat bgr = benchBgr();
        const cv::Mat seeds = watershedMarkers();
        SxImageRgbaBytes ours(benchWidth, benchHeight);
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            ours.copyPixelsFrom(benchPhoto());
            cv::Mat markers = seeds.clone();
            oursSeconds += bench::secondsOf([&] { watershedSegment(ours, watershedThreshold, watershedSigma); });
            peerSeconds += bench::secondsOf([&] { cv::watershed(bgr, markers); });
            benchmark::ClobberMemory();
        }
        bench::reportBeside(state, "ours_ms", oursSeconds, "watershed_ms", peerSeconds);
    }
    BENCHMARK(WatershedBesideOpenCV)->Unit(benchmark::kMillisecond)->Iterations(1);

    // Half size, one thread on both sides.
    void LanczosBesideOpenCV(benchmark::State& state)
    {
        bench::useThreads(1);
        cv::Mat rgba(benchHeight, benchWidth, CV_8UC4, const_cast<uint8_t*>(benchPhoto().getRow(0))), peer;
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            SxImageRgbaBytes ours(benchPhoto());
            oursSeconds += bench::secondsOf([&] { resizeLanczos(ours, -50.0f, -50.0f); });
            peerSeconds += bench::secondsOf(
                [&] { cv::resize(rgba, peer, cv::Size(benchWidth / 2, benchHeight / 2), 0, 0, cv::INTER_LANCZOS4); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "ours_ms", oursSeconds, "resize_ms", peerSeconds);
    }
    BENCHMARK(LanczosBesideOpenCV)->Unit(benchmark::kMillisecond)->Iterations(1);

    // The local-mean threshold (radius 7: a 15 x 15 mean) beside
    // cv::adaptiveThreshold with the mean method and the same window.
    void LocalMeanBesideAdaptiveThreshold(benchmark::State& state)
    {
        bench::useThreads((int) state.range(0));
        const SxImageAlphaByte& source = benchMask();
        const cv::Mat input(benchHeight, benchWidth, CV_8UC1, source.pixels);
        cv::Mat peer;
        SxImageAlphaByte ours(benchWidth, benchHeight);
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            oursSeconds += bench::secondsOf([&] { thresholdAgainstLocalMean(ours, source, 7.0f, 0.5f); });
            peerSeconds += bench::secondsOf([&] {
                cv::adaptiveThreshold(input, peer, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 15, 6.375);
            });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        bench::reportBeside(state, "ours_ms", oursSeconds, "adaptiveThreshold_ms", peerSeconds);
    }
    BENCHMARK(LocalMeanBesideAdaptiveThreshold)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

    void LabSelectionOfEightColours(benchmark::State& state)
    {
        bench::useThreads((int) state.range(0));
        std::vector<uint32_t> colours;
        for (int i = 0; i < 8; ++i)
            colours.push_back(0xffu | (uint32_t) (30 * i) << 8 | (uint32_t) (200 - 20 * i) << 16 | 90u << 24);
        const SxImageRgbaBytes& photo = benchPhoto();
        SxImageAlphaByte mask(benchWidth, benchHeight);
        double seconds = 0.0;
        for (auto _ : state)
        {
            seconds += bench::secondsOf([&] { selectByLabDistance(mask, photo, colours, 12.0f); });
            benchmark::ClobberMemory();
        }
        bench::useThreads(0);
        reportAlone(state, seconds);
    }
    BENCHMARK(LabSelectionOfEightColours)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace imagingSketchCimgBench
