// The imaging library's base: the lattice hash, fractal noise over a 12 MP
// image on one thread and on eight, and the brightness-and-contrast curve
// beside OpenCV's table look-up on the same image with the same table.
//
//   bench_imaging_core
//
// Each comparison times both sides in one run and prints their ratio
// ("ratio": ours over the peer, or the slower form over the faster), so the
// figures compare like with like on a busy machine.

#include "core/SxImageRgbaBytes.h"
#include "imaging/tone/SxBrightnessContrast.h"
#include "imaging/texture/SxFractalNoise.h"
#include "bench/support/PeerTiming.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <chrono>
#include <cstring>
#include <functional>

namespace imagingCoreBench
{

namespace
{
    constexpr int imageWidth = 4000;
    constexpr int imageHeight = 3000;

    SxImageRgbaBytes& noisePhoto()
    {
        static SxImageRgbaBytes image = [] {
            SxImageRgbaBytes made(imageWidth, imageHeight);
            uint32_t state = 99;
            for (int y = 0; y < imageHeight; ++y)
            {
                uint8_t* row = made.getRow(y);
                for (int i = 0; i < imageWidth * 4; ++i)
                {
                    state = state * 1664525u + 1013904223u;
                    row[i] = (uint8_t) (state >> 24);
                }
            }
            return made;
        }();
        return image;
    }

    void fillNoiseRows(const FractalNoise& noise, uint8_t* plane, int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < imageWidth; ++x)
                plane[(size_t) y * imageWidth + (size_t) x] = (uint8_t) (noise.evaluate((float) x, (float) y) * 255.0f);
    }

    void LatticeHash(benchmark::State& state)
    {
        double seconds = 0.0;
        for (auto _ : state)
            seconds += bench::secondsOf([] {
                int sum = 0;
                for (int y = 0; y < imageHeight; ++y)
                    for (int x = 0; x < imageWidth; ++x)
                        sum += hashLatticePoint((uint32_t) x, (uint32_t) y);
                benchmark::DoNotOptimize(sum);
            });
        state.counters["ns_per_hash"] = seconds * 1e9 / ((double) imageWidth * imageHeight * (double) state.iterations());
    }
    BENCHMARK(LatticeHash)->Unit(benchmark::kMillisecond);

    // 4 and 8 octaves over every pixel on one thread; 8 should cost about twice 4.
    void NoiseFill(benchmark::State& state)
    {
        FractalNoise noise(7);
        noise.setOctaves((int) state.range(0));
        std::vector<uint8_t> plane((size_t) imageWidth * imageHeight);
        for (auto _ : state)
        {
            fillNoiseRows(noise, plane.data(), 0, imageHeight);
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(NoiseFill)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);

    // The same fill over eight threads, one object read from all of them.
    void NoiseFillThreads(benchmark::State& state)
    {
        FractalNoise noise(7);
        noise.setOctaves(4);
        std::vector<uint8_t> plane((size_t) imageWidth * imageHeight);
        const int threads = (int) state.range(0);
        double single = 0.0, split = 0.0;
        for (auto _ : state)
        {
            cv::setNumThreads(1);
            single += bench::secondsOf([&] { fillNoiseRows(noise, plane.data(), 0, imageHeight); });
            cv::setNumThreads(threads);
            split += bench::secondsOf([&] {
                cv::parallel_for_(cv::Range(0, imageHeight), [&](const cv::Range& rows) {
                    fillNoiseRows(noise, plane.data(), rows.start, rows.end);
                });
            });
            benchmark::ClobberMemory();
        }
        cv::setNumThreads(-1);
        state.counters["one_thread_ms"] = single * 1000.0 / (double) state.iterations();
        state.counters["threads_ms"] = split * 1000.0 / (double) state.iterations();
        state.counters["speedup"] = single / split;
    }
    BENCHMARK(NoiseFillThreads)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);

    // The image form against cv::LUT with the same table (alpha kept), both
    // on one thread.
    void BrightnessContrastBesideLut(benchmark::State& state)
    {
        const auto& source = noisePhoto();
        SxImageRgbaBytes ours(imageWidth, imageHeight);
        const auto curve = SxBrightnessContrastCurve::forImages(0.2f, 0.4f);
        cv::Mat table(1, 256, CV_8UC4);
        for (int i = 0; i < 256; ++i)
        {
            const uint8_t v = curve.apply((uint8_t) i);
            table.at<cv::Vec4b>(0, i) = cv::Vec4b((uint8_t) i, v, v, v);
        }
        const cv::Mat input(imageHeight, imageWidth, CV_8UC4, const_cast<uint8_t*>(source.getRow(0)));
        cv::Mat peer(imageHeight, imageWidth, CV_8UC4);

        cv::setNumThreads(1);
        double oursSeconds = 0.0, peerSeconds = 0.0;
        for (auto _ : state)
        {
            oursSeconds += bench::secondsOf([&] { adjustBrightnessContrast(ours, source, 0.2f, 0.4f); });
            peerSeconds += bench::secondsOf([&] { cv::LUT(input, table, peer); });
            benchmark::ClobberMemory();
        }
        cv::setNumThreads(-1);
        state.counters["ours_ms"] = oursSeconds * 1000.0 / (double) state.iterations();
        state.counters["lut_ms"] = peerSeconds * 1000.0 / (double) state.iterations();
        state.counters["ratio"] = oursSeconds / peerSeconds;
        if (std::memcmp(ours.getRow(0), peer.data, (size_t) imageWidth * imageHeight * 4) != 0)
            state.SkipWithError("the two results differ");
    }
    BENCHMARK(BrightnessContrastBesideLut)->Unit(benchmark::kMillisecond)->Iterations(5);

    // The pixel form called for every pixel with unchanged settings, beside
    // the image form: the tables are built once, not per call.
    void PixelFormBesideImageForm(benchmark::State& state)
    {
        const auto& source = noisePhoto();
        SxImageRgbaBytes ours(imageWidth, imageHeight);
        SxImageRgbaBytes perPixel(imageWidth, imageHeight);
        double imageSeconds = 0.0, pixelSeconds = 0.0;
        for (auto _ : state)
        {
            imageSeconds += bench::secondsOf([&] { adjustBrightnessContrast(ours, source, 0.2f, 0.4f); });
            pixelSeconds += bench::secondsOf([&] {
                for (int y = 0; y < imageHeight; ++y)
                {
                    const uint8_t* from = source.getRow(y);
                    uint8_t* to = perPixel.getRow(y);
                    for (int x = 0; x < imageWidth; ++x)
                    {
                        uint32_t pixel;
                        std::memcpy(&pixel, from + x * 4, 4);
                        adjustPixelBrightnessContrast(pixel, 0.2f, 0.4f);
                        std::memcpy(to + x * 4, &pixel, 4);
                    }
                }
            });
            benchmark::ClobberMemory();
        }
        state.counters["image_form_ms"] = imageSeconds * 1000.0 / (double) state.iterations();
        state.counters["pixel_form_ms"] = pixelSeconds * 1000.0 / (double) state.iterations();
        state.counters["ratio"] = pixelSeconds / imageSeconds;
    }
    BENCHMARK(PixelFormBesideImageForm)->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace imagingCoreBench
