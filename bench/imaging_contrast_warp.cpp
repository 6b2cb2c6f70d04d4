// Fourier-series local contrast and the warp field on a generated 12 MP
// photo-like image (4000 x 3000), beside OpenCV on the same data.
//
//   bench_imaging_contrast_warp
//
// Each comparison times ours and the peer in the same run, on one thread and
// on all: "ratio_one_thread" is ours over the peer on one thread,
// "ratio_threads" the same on all threads, "speedup" our one-thread time
// over our all-threads time. The peers are cv::remap (bilinear, the same
// displacements) for the warp render and CLAHE on the luminance for the
// local contrast, a different method for the same job. The three contrast
// radii should take about the same time: the window size must not matter.

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/tone/SxLocalContrast.h"
#include "imaging/strokes/WarpField.h"
#include "bench/support/BenchRasters.h"
#include "bench/support/PeerTiming.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace imagingContrastWarpBench
{

namespace
{
    constexpr int contrastWarpWidth = 4000;
    constexpr int contrastWarpHeight = 3000;

    const SxImageRgbaBytes& photo()
    {
        static bench::Raster image = bench::makeRingsPhoto(contrastWarpWidth, contrastWarpHeight);
        return *image;
    }

    cv::Mat photoLuminance()
    {
        cv::Mat rgba(contrastWarpHeight, contrastWarpWidth, CV_8UC4, photo().getRow(0));
        cv::Mat luminance(contrastWarpHeight, contrastWarpWidth, CV_8UC1);
        for (int y = 0; y < contrastWarpHeight; ++y)
        {
            const uint8_t* in = rgba.ptr<uint8_t>(y);
            uint8_t* out = luminance.ptr<uint8_t>(y);
            for (int x = 0; x < contrastWarpWidth; ++x, in += 4)
                out[x] = (uint8_t) (0.212671f * in[1] + 0.71516f * in[2] + 0.072169f * in[3]);
        }
        return luminance;
    }

    // Radius 0.5 is the default call (45 terms, two passes each).
    void LocalContrast(benchmark::State& state)
    {
        const float radius = (float) state.range(0) / 10.0f;
        SxImageRgbaBytes out(contrastWarpWidth, contrastWarpHeight);
        const cv::Mat luminance = photoLuminance();
        cv::Mat equalised;
        cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(2.0, cv::Size(8, 8));
        bench::timeAgainstPeer(state, [&] { enhanceLocalContrast(out, photo(), radius, 1.0f, 3.0f, 0.0f, 0.45f); },
                        [&] { clahe->apply(luminance, equalised); });
    }
    BENCHMARK(LocalContrast)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

    struct SmoothField
    {
        SmoothField() : cells((size_t) contrastWarpWidth * contrastWarpHeight * 2)
        {
            for (int y = 0; y < contrastWarpHeight; ++y)
                for (int x = 0; x < contrastWarpWidth; ++x)
                {
                    float* cell = cells.data() + ((size_t) y * contrastWarpWidth + x) * 2;
                    cell[0] = 8.0f * std::sin((float) y / 50.0f);
                    cell[1] = 8.0f * std::cos((float) x / 70.0f);
                }
            field.displacements = cells.data();
            field.width = contrastWarpWidth;
            field.height = contrastWarpHeight;
        }

        // The same displacements as absolute source positions for cv::remap.
        cv::Mat positions() const
        {
            cv::Mat map(contrastWarpHeight, contrastWarpWidth, CV_32FC2);
            for (int y = 0; y < contrastWarpHeight; ++y)
            {
                float* out = map.ptr<float>(y);
                const float* cell = cells.data() + (size_t) y * contrastWarpWidth * 2;
                for (int x = 0; x < contrastWarpWidth; ++x)
                {
                    out[x * 2] = (float) x + cell[x * 2];
                    out[x * 2 + 1] = (float) y + cell[x * 2 + 1];
                }
            }
            return map;
        }

        std::vector<float> cells;
        WarpField field;
    };

    void WarpRender(benchmark::State& state)
    {
        static SmoothField smooth;
        const cv::Mat positions = smooth.positions();
        const cv::Mat source(contrastWarpHeight, contrastWarpWidth, CV_8UC4, photo().getRow(0));
        cv::Mat peer;
        SxImageRgbaBytes out(contrastWarpWidth, contrastWarpHeight);
        bench::timeAgainstPeer(state, [&] { applyWarpField(out, photo(), smooth.field, 1.0f); },
                        [&] { cv::remap(source, peer, positions, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REPLICATE); });
    }
    BENCHMARK(WarpRender)->Unit(benchmark::kMillisecond)->Iterations(3);

    // One push stroke of 100 points at diameter 100 across the field.
    void WarpStrokeDabs(benchmark::State& state)
    {
        static SmoothField smooth;
        WarpStroke stroke;
        stroke.diameter = 100.0f;
        stroke.mode = WarpMode::push;
        for (int i = 0; i < 100; ++i)
            stroke.points.push_back({ 500.0f + 30.0f * (float) i, 1500.0f + 400.0f * std::sin((float) i / 12.0f) });
        bench::timeAgainstPeer(state, [&] { smooth.field.applyStroke(stroke); }, nullptr);
    }
    BENCHMARK(WarpStrokeDabs)->Unit(benchmark::kMillisecond)->Iterations(5);
}

} // namespace imagingContrastWarpBench
