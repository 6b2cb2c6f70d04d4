// The masked image blends on the working image (1500 x 1500) and on 12 MP
// (4000 x 3000), beside OpenCV doing the same kind of arithmetic, on one
// thread and on all.
//
//   bench_blends_tone
//
// Each comparison times both sides in one run and prints the ratios
// ("ratio_one_thread": ours over the peer on one thread, "ratio_threads" the
// same on all threads, "speedup": our one-thread time over our all-threads
// time). The multiply's peer is cv::multiply (base x top / 256) followed by
// cv::addWeighted into the destination with one weight for the whole image,
// where ours reads a weight per pixel from the mask and the top's alpha.
// The median's peer is cv::medianBlur (constant time in the radius) with the
// same window; the difference of Gaussians' peer two cv::GaussianBlur calls
// and a cv::subtract. The median also prints its time per pixel and radius
// step, which should stay level as the radius grows. The tone effects (the
// shadow and highlight toning, and that after levels with the midtone blends)
// have no peer and print our times only.

#include "bench/support/PeerTiming.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blend/SxMaskedBlends.h"
#include "imaging/blur/SxHistogramMedian.h"
#include "imaging/tone/SxFilterBlocks.h"
#include "imaging/tone/SxToneEffects.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

namespace blendsToneBench
{

namespace
{
    struct BlendBenchImages
    {
        std::unique_ptr<SxImageRgbaBytes> base;
        std::unique_ptr<SxImageRgbaBytes> top;
        std::unique_ptr<SxImageRgbaBytes> destination;
        std::unique_ptr<SxImageAlphaByte> mask;
    };

    // Photograph-like gradients with noise, opaque; the mask a soft ramp.
    BlendBenchImages makeBlendBenchImages(int w, int h)
    {
        BlendBenchImages images { std::make_unique<SxImageRgbaBytes>(w, h), std::make_unique<SxImageRgbaBytes>(w, h),
                                  std::make_unique<SxImageRgbaBytes>(w, h), std::make_unique<SxImageAlphaByte>(w, h) };
        uint32_t state = 11;
        for (int y = 0; y < h; ++y)
        {
            uint8_t* b = images.base->getRow(y);
            uint8_t* t = images.top->getRow(y);
            uint8_t* m = images.mask->getRowPointer(y);
            for (int x = 0; x < w; ++x)
            {
                state = state * 1664525u + 1013904223u;
                const int noise = (int) (state >> 28);
                b[x * 4] = 255;
                b[x * 4 + 1] = (uint8_t) ((x / 8 + noise) & 255);
                b[x * 4 + 2] = (uint8_t) ((y / 6 + noise) & 255);
                b[x * 4 + 3] = (uint8_t) (((x + y) / 14 + noise) & 255);
                t[x * 4] = (uint8_t) (200 + (noise & 31));
                t[x * 4 + 1] = (uint8_t) ((y / 5 + noise * 3) & 255);
                t[x * 4 + 2] = (uint8_t) ((x / 7) & 255);
                t[x * 4 + 3] = (uint8_t) (((x ^ y) / 9) & 255);
                m[x] = (uint8_t) ((x + y) * 255 / (w + h));
            }
        }
        std::memcpy(images.destination->getPixels(), images.base->getPixels(), (size_t) w * h * 4);
        return images;
    }

    BlendBenchImages& blendBenchImages(int w)
    {
        static BlendBenchImages working = makeBlendBenchImages(1500, 1500);
        static BlendBenchImages large = makeBlendBenchImages(4000, 3000);
        return w == 1500 ? working : large;
    }

    cv::Mat blendBenchMat(const SxImageRgbaBytes& image)
    {
        return cv::Mat(image.height, image.width, CV_8UC4, image.getPixels());
    }

    void MultiplyMasked(benchmark::State& state)
    {
        BlendBenchImages& images = blendBenchImages((int) state.range(0));
        cv::Mat product, mixed;
        bench::timeAgainstPeer(
            state, [&] { blendMultiplyMasked(*images.destination, *images.base, *images.top, *images.mask, 0.8f); },
            [&] {
                cv::multiply(blendBenchMat(*images.base), blendBenchMat(*images.top), product, 1.0 / 256.0);
                cv::addWeighted(blendBenchMat(*images.destination), 0.4, product, 0.6, 0.0, mixed);
            });
    }
    BENCHMARK(MultiplyMasked)->Arg(1500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

    // The overlay's peer is the multiply pair too: the same reads and writes
    // with one product per channel, where the overlay picks one of two.
    void OverlayImagesMasked(benchmark::State& state)
    {
        BlendBenchImages& images = blendBenchImages((int) state.range(0));
        cv::Mat product, mixed;
        bench::timeAgainstPeer(
            state, [&] { blendOverlayImagesMasked(*images.destination, *images.base, *images.top, *images.mask); },
            [&] {
                cv::multiply(blendBenchMat(*images.base), blendBenchMat(*images.top), product, 2.0 / 255.0);
                cv::addWeighted(blendBenchMat(*images.destination), 0.4, product, 0.6, 0.0, mixed);
            });
    }
    BENCHMARK(OverlayImagesMasked)->Arg(1500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

    void DodgeBurn(benchmark::State& state)
    {
        BlendBenchImages& images = blendBenchImages((int) state.range(0));
        bench::timeAgainstPeer(
            state, [&] { blendDodgeBurn(*images.destination, *images.base, *images.top, *images.mask, 0.8f); },
            nullptr);
    }
    BENCHMARK(DodgeBurn)->Arg(1500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

    void MedianHistogram(benchmark::State& state)
    {
        BlendBenchImages& images = blendBenchImages((int) state.range(0));
        const int radius = (int) state.range(1);
        cv::Mat peer;
        bench::timeAgainstPeer(state,
                               [&] { medianFilterRgbaKeepAlpha(*images.destination, *images.base, (float) radius); },
                             [&] {
                                 // medianBlur takes 1, 3 or 4 channels of 8 bits for windows above 5.
                                 cv::Mat bgr;
                                 cv::cvtColor(blendBenchMat(*images.base), bgr, cv::COLOR_BGRA2BGR);
                                 cv::medianBlur(bgr, peer, 2 * radius + 1);
                             });
        const double pixels = (double) images.base->width * images.base->height;
        state.counters["ns_per_pixel_per_window_row"] =
            state.counters["ours_one_thread_ms"] * 1e6 / pixels / (double) (2 * radius + 1);
    }
    BENCHMARK(MedianHistogram)
        ->Args({ 1500, 2 })
        ->Args({ 1500, 10 })
        ->Args({ 4000, 2 })
        ->Args({ 4000, 10 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    void DifferenceOfGaussians(benchmark::State& state)
    {
        BlendBenchImages& images = blendBenchImages((int) state.range(0));
        SxImageAlphaByte out(images.mask->width, images.mask->height);
        const cv::Mat mask(images.mask->height, images.mask->width, CV_8UC1, images.mask->pixels);
        cv::Mat wide, narrow, difference;
        bench::timeAgainstPeer(state, [&] { differenceOfGaussians(out, *images.mask, 3.0f); },
                             [&] {
                                 cv::GaussianBlur(mask, wide, cv::Size(0, 0), 5.0 / 2.5);
                                 cv::GaussianBlur(mask, narrow, cv::Size(0, 0), 3.0 / 2.5);
                                 cv::subtract(narrow, wide, difference);
                             });
    }
    BENCHMARK(DifferenceOfGaussians)->Arg(1500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);

    void ToneShadowsHighlights(benchmark::State& state)
    {
        BlendBenchImages& images = blendBenchImages((int) state.range(0));
        bench::timeAgainstPeer(
            state, [&] { toneShadowsHighlights(*images.destination, *images.base, 0.8f, 0.7f, 1.2f); }, nullptr);
    }
    BENCHMARK(ToneShadowsHighlights)->Arg(1500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);

    void ToneAndBlendMidtones(benchmark::State& state)
    {
        BlendBenchImages& images = blendBenchImages((int) state.range(0));
        bench::timeAgainstPeer(
            state, [&] { toneAndBlendMidtones(*images.destination, *images.base, 0.8f, 0.7f, 1.2f); }, nullptr);
    }
    BENCHMARK(ToneAndBlendMidtones)->Arg(1500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);
}

} // namespace blendsToneBench
