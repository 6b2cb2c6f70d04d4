// The tile mosaic on the 1500 x 1500 working image and a 12 MP photo:
// - the edge maps (two separable Gaussian derivatives of all four channels,
//   the strongest channel and the magnitude) against OpenCV's sepFilter2D
//   running the same two derivative pairs;
// - the whole mosaic for each tile type at tile sizes 15 and 40, with its
//   time over that of the edge maps alone (no peer lays the same tiles).
//
//   bench_tile_mosaic
//
// "ratio" is ours over the peer measured in the same run.

#include "core/SxImageRgbaBytes.h"
#include "imaging/mosaic/SxMosaic.h"
#include "imaging/mosaic/detail/SxMosaicEdges.h"
#include "bench/support/PeerTiming.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace tileMosaicBench
{

namespace
{
    struct MosaicBenchSize
    {
        int width, height;
    };
    // Benchmark arguments 0 and 1 select an entry here; the registrations below must be extended
    // along with the table.
    constexpr MosaicBenchSize mosaicBenchSizes[] = { { 1500, 1500 }, { 4000, 3000 } };

    // Gradients with blocks of strong colour, so tiles both sit flat and split.
    const SxImageRgbaBytes& mosaicBenchPhoto(int sizeIndex)
    {
        // Pictures are built once per size and shared by both benchmarks, which copy them before
        // rendering into them.
        static std::map<int, std::unique_ptr<SxImageRgbaBytes>> photos;
        auto& photo = photos[sizeIndex];
        if (photo == nullptr)
        {
            const MosaicBenchSize size = mosaicBenchSizes[sizeIndex];
            photo = std::make_unique<SxImageRgbaBytes>(size.width, size.height);
            uint32_t state = 11;
            for (int y = 0; y < size.height; ++y)
            {
                uint8_t* pixel = photo->getRow(y);
                for (int x = 0; x < size.width; ++x, pixel += 4)
                {
                    state = state * 1664525u + 1013904223u;
                    const int noise = (int) (state >> 29);
                    // Blocks of 97 x 131 pixels are strong in every third cell along a diagonal
                    // pattern. Cell (0, 0) is strong, (1, 0) is not, and (1, 2) is again, since 1
                    // + 2 divides by 3. Strong blocks carry no noise.
                    const bool block = ((x / 97) + (y / 131)) % 3 == 0;
                    pixel[0] = 255;
                    // No clamp is needed: the ramp reaches 199 at most and the noise adds up to 7,
                    // giving 206.
                    pixel[1] = (uint8_t) (block ? 230 : x * 200 / size.width + noise);
                    pixel[2] = (uint8_t) (block ? 40 : y * 200 / size.height + noise);
                    pixel[3] = (uint8_t) (block ? 60 : 90 + noise);
                }
            }
        }
        return *photo;
    }

    // The maps are allocated before the timer starts, so only the edge search counts. Both
    // benchmarks use this one measurement, which keeps their figures comparable.
    double mosaicEdgeMapsMilliseconds(const SxImageRgbaBytes& photo)
    {
        MosaicEdgeMaps edges(photo.width, photo.height);
        return bench::millisecondsOf([&] { findMosaicEdges(photo, edges, 1.0f); });
    }

    // Turns whole-number taps into the float row OpenCV expects, dividing by the weight so that
    // the scale is right without a later shift or division.
    cv::Mat mosaicBenchKernel(const MosaicKernel& taps, int weight)
    {
        cv::Mat kernel(1, mosaicKernelTaps, CV_32F);
        for (int i = 0; i < mosaicKernelTaps; ++i)
            kernel.at<float>(0, i) = (float) taps[(size_t) i] / (float) weight;
        return kernel;
    }

    void MosaicEdgeMapsAgainstSepFilter(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = mosaicBenchPhoto((int) state.range(0));
        const MosaicKernel gaussian = buildGaussianKernel(1.0f), derivative = buildGaussianDerivativeKernel(1.0f);
        int gaussianWeight = 0, derivativeWeight = 0;
        for (int i = 0; i < mosaicKernelTaps; ++i)
        {
            gaussianWeight += gaussian[(size_t) i];
            // The weight is twice the sum of the positive taps, so these add up to one half after
            // scaling. The strongest positive response is then 0.5 * 255 = 127.5, which just fits
            // above the offset of 128 used below. The smoothing taps are divided by their plain
            // sum and add up to 1.
            derivativeWeight += derivative[(size_t) i] > 0 ? 2 * derivative[(size_t) i] : 0;
        }
        const cv::Mat smooth = mosaicBenchKernel(gaussian, gaussianWeight);
        const cv::Mat slope = mosaicBenchKernel(derivative, derivativeWeight);
        // This is a view of the photo's pixels without a copy; the filters only read from it.
        const cv::Mat source(photo.height, photo.width, CV_8UC4, photo.getPixels());

        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            ours += mosaicEdgeMapsMilliseconds(photo);
            cv::Mat horizontal, vertical;
            peer += bench::millisecondsOf([&] {
                // The slope runs along the rows and the smoothing down the columns; the second
                // call swaps them. The offset of 128 keeps negative slopes in an unsigned byte: a
                // flat area reads 128, a falling edge less.
                cv::sepFilter2D(source, horizontal, CV_8U, slope, smooth, cv::Point(-1, -1), 128.0,
                                cv::BORDER_REPLICATE);
                cv::sepFilter2D(source, vertical, CV_8U, smooth, slope, cv::Point(-1, -1), 128.0,
                                cv::BORDER_REPLICATE);
            });
            benchmark::DoNotOptimize(horizontal.data);
        }
        const double n = (double) state.iterations();
        state.counters["ours_ms"] = ours / n;
        state.counters["opencv_ms"] = peer / n;
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(MosaicEdgeMapsAgainstSepFilter)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond);

    // Arguments: image size, tile type, tile size.
    void RenderMosaicByType(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = mosaicBenchPhoto((int) state.range(0));
        SxMosaicParameters parameters;
        // The argument is cast straight to the enumeration, so the registered values 0 to 3 must
        // stay valid tile types.
        parameters.tileType = (MosaicTileType) state.range(1);
        parameters.tileSize = (float) state.range(2);
        // These settings stay fixed for every run, so the figures differ only through picture,
        // tile type and tile size.
        parameters.antialiasing = 0;
        parameters.colourVariation = 0.0f;
        parameters.paintTilesBlack = 0;

        double mosaic = 0.0, edges = 0.0;
        for (auto _ : state)
        {
            // The mosaic is drawn into the image itself, so each pass starts from a new copy of
            // the photo.
            SxImageRgbaBytes image(photo);
            SxImageAlphaByte mask(photo.width, photo.height);
            mosaic += bench::millisecondsOf([&] { renderMosaicWithParameters(image, &mask, parameters); });
            // The edge maps are timed on the unchanged photo right after the mosaic, so both sides
            // of the ratio meet a similar machine load.
            edges += mosaicEdgeMapsMilliseconds(photo);
        }
        const double n = (double) state.iterations();
        state.counters["mosaic_ms"] = mosaic / n;
        // Pixels per millisecond divided by 1000 equal megapixels per second: 12,000,000 pixels in
        // 600 ms give 12,000 / 600 = 20.
        state.counters["megapixels_per_s"] = (double) photo.width * photo.height / 1000.0 / (mosaic / n);
        state.counters["ratio_over_edge_maps"] = mosaic / edges;
    }
    // Two pictures, four tile types and two tile sizes make sixteen runs of one pass each.
    BENCHMARK(RenderMosaicByType)
        ->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3 }, { 15, 40 } })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace tileMosaicBench
