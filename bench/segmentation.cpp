// Segmentation on the 1500 x 1500 working image and a 12 MP photo, each
// beside OpenCV's contrib module (ximgproc) in the same run:
// - SLIC by superpixel count (400 and 2000) against createSuperpixelSLIC
//   (SLICO, the same seed spacing and 5 iterations), with the bytes its
//   planes take;
// - segmentRgbImage (sigma 0.5, k 300, minimum size 50) against
//   createGraphSegmentation with the same settings, and the edge sort alone
//   as a share of it, with the bytes the edge list takes;
// - posterizeChannelLevels without and with dither against cv::LUT;
// - SxRegionMap construction plus mergeUniformRegions over a posterised
//   label image (no peer).
//
//   bench_segmentation
//
// "ratio" is ours over the peer.

#include "bench/support/SegmentationBench.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/segmentation/SLIC.h"
#include "imaging/segmentation/SxChannelPosteriser.h"
#include "imaging/segmentation/SxGraphSegmentation.h"
#include "imaging/segmentation/SxRegionMap.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/segmentation.hpp>
#include <opencv2/ximgproc/slic.hpp>

#include <cmath>
#include <map>
#include <vector>

namespace segmentationBench
{

namespace
{
    // Binary megabyte of 1048576 bytes. For the 1500 x 1500 image, the six planes of doubles
    // counted below take 108,000,000 bytes, shown as about 103.
    constexpr double megabyte = 1024.0 * 1024.0;

    void SlicAgainstOpenCv(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = bench::segmentationPhoto((int) state.range(0));
        const int count = (int) state.range(1);
        const cv::Mat bgr = bench::toBgr(photo);
        // The peer works on Lab input, prepared here outside its timer. Our call below is handed
        // the raw photo pixels instead.
        const cv::Mat lab = [&] {
            cv::Mat converted;
            cv::cvtColor(bgr, converted, cv::COLOR_BGR2Lab);
            return converted;
        }();
        // OpenCV takes a seed spacing rather than a count, so each superpixel is treated as a
        // square of equal area. For 1500 x 1500 pixels, 400 superpixels give sqrt(5625) = 75, and
        // 2000 give sqrt(1125), cut from 33.5 to 33. The cast comes first so that the product is
        // computed in double.
        const int spacing = (int) std::sqrt((double) photo.width * photo.height / count);
        // One label per pixel, allocated once before the loop, so our timing does not include this
        // buffer.
        std::vector<int32_t> labels((size_t) photo.width * photo.height);
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            SLIC slic;
            int labelCount = 0;
            ours += bench::millisecondsOf([&] {
                slic.segmentBySuperpixelCount(photo.pixels, photo.width, photo.height, labels.data(), labelCount, count);
            });
            peer += bench::millisecondsOf([&] {
                auto opencv = cv::ximgproc::createSuperpixelSLIC(lab, cv::ximgproc::SLICO, spacing);
                opencv->iterate(5);
                // This must come after the iterations and before getLabels, because it changes the
                // labels by absorbing small disconnected pieces into neighbouring superpixels.
                opencv->enforceLabelConnectivity();
                cv::Mat out;
                opencv->getLabels(out);
                benchmark::DoNotOptimize(out.data);
            });
        }
        const double n = (double) state.iterations();
        // Three Lab planes and three per-pixel distances, in doubles.
        state.counters["planes_MB"] = 6.0 * 8.0 * photo.width * (double) photo.height / megabyte;
        state.counters["ours_ms"] = ours / n;
        state.counters["opencv_ms"] = peer / n;
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(SlicAgainstOpenCv)->ArgsProduct({ { 0, 1 }, { 400, 2000 } })->Iterations(1)->Unit(benchmark::kMillisecond);

    void GraphSegmentationAgainstOpenCv(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = bench::segmentationPhoto((int) state.range(0));
        // The conversion to interleaved floats, three per pixel, is done once and stays out of our
        // time.
        const auto rgb = graphImageFromRaster(photo);
        const cv::Mat bgr = bench::toBgr(photo);
        // Room for four edges per pixel, for example 9,000,000 for the 1500 x 1500 image. The
        // edges_MB counter reports this full room, not the number of edges actually built.
        const size_t edgeRoom = (size_t) 4 * photo.width * (size_t) photo.height;
        double ours = 0.0, sort = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            int components = 0;
            ours += bench::millisecondsOf([&] { benchmark::DoNotOptimize(segmentRgbImage(*rgb, 0.5f, 300.0f, 50, components, false)); });

            // The sort cannot be timed from outside segmentRgbImage, so its input is rebuilt here
            // with the same smoothing of 0.5. None of this preparation is timed.
            std::vector<GraphFloatImage> planes;
            for (int c = 0; c < 3; ++c)
            {
                GraphFloatImage plane(rgb->width, rgb->height, false);
                // Picks one channel out of the interleaved data: for c = 2, pixel 10 comes from
                // index 10 * 3 + 2 = 32.
                for (size_t i = 0; i < plane.data.size(); ++i)
                    plane.data[i] = rgb->data[i * 3 + (size_t) c];
                planes.push_back(std::move(*smoothFloatImage(plane, 0.5f)));
            }
            // The list is built anew in each pass because the sort reorders it in place; reusing
            // it would time the sorting of already sorted edges.
            std::vector<GraphEdge> edges(edgeRoom);
            const size_t count = buildGraphEdges(planes[0], planes[1], planes[2], edges);
            // Only the first count entries hold edges; the rest of the vector is unused room and
            // must stay out of the sort.
            sort += bench::millisecondsOf([&] { sortGraphEdges(edges.data(), count); });

            peer += bench::millisecondsOf([&] {
                auto opencv = cv::ximgproc::segmentation::createGraphSegmentation(0.5, 300.0f, 50);
                cv::Mat out;
                opencv->processImage(bgr, out);
                benchmark::DoNotOptimize(out.data);
            });
        }
        const double n = (double) state.iterations();
        state.counters["edges_MB"] = (double) edgeRoom * sizeof(GraphEdge) / megabyte;
        state.counters["ours_ms"] = ours / n;
        // The two times come from separate runs on the same picture, so the share is an estimate
        // rather than a measurement inside the segmentation.
        state.counters["sort_share"] = sort / ours;
        state.counters["opencv_ms"] = peer / n;
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(GraphSegmentationAgainstOpenCv)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

    void PosteriserAgainstLookUp(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = bench::segmentationPhoto((int) state.range(0));
        const bool dither = state.range(1) != 0;
        cv::Mat table(1, 256, CV_8U);
        // Integer division makes four equal bands spread over the full range: 0 to 63 give 0, 64
        // to 127 give 85, 128 to 191 give 170 and 192 to 255 give 255. That matches the 4 levels
        // asked of our side.
        for (int v = 0; v < 256; ++v)
            table.at<uint8_t>(v) = (uint8_t) (v / 64 * 85);
        // This header shares the photo's memory without copying, so the photo must outlive it. LUT
        // only reads from it and applies the single-channel table to all four bytes of a pixel.
        const cv::Mat wrapped(photo.height, photo.width, CV_8UC4, photo.pixels);
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            // Posterising changes the image in place, so each pass needs its own copy, made before
            // the timer.
            SxImageRgbaBytes image(photo);
            ours += bench::millisecondsOf([&] { posterizeChannelLevels(image, 4, dither); });
            // Declared inside the loop, the matrix starts empty, so LUT allocates its result
            // within the timed call in every pass.
            cv::Mat out;
            peer += bench::millisecondsOf([&] { cv::LUT(wrapped, table, out); });
            benchmark::DoNotOptimize(out.data);
        }
        const double n = (double) state.iterations();
        state.counters["ours_ms"] = ours / n;
        state.counters["opencv_lut_ms"] = peer / n;
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(PosteriserAgainstLookUp)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Iterations(3)->Unit(benchmark::kMillisecond);

    void RegionMapWithUniformMerge(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = bench::segmentationPhoto((int) state.range(0));
        SxImageRgbaBytes posterised(photo);
        // Done once before the loop, so the posterising is not measured and each pass merges
        // against the same three-level picture.
        posterizeChannelLevels(posterised, 3, false);
        size_t regions = 0;
        for (auto _ : state)
        {
            // Both images are new in each pass, so the map starts from unmerged labels. They are
            // declared before the map and therefore outlive it. Copying and allocating them counts
            // in the framework's time.
            SxImageRgbaBytes labels(posterised), output(photo.width, photo.height);
            SxRegionMap map(photo, labels, output, {}, false, false, 1);
            map.mergeUniformRegions(posterised);
            // Read after the merge, so the counter shows the regions that remain, not those first
            // found.
            regions = map.regionCount();
        }
        state.counters["regions"] = (double) regions;
    }
    BENCHMARK(RegionMapWithUniformMerge)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
}

} // namespace segmentationBench
