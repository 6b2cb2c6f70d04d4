// Hue ranges, halftone screens, oil paint, scatter and levels on the working
// image (1500 x 1500, argument 0) and on 12 MP (4000 x 3000, argument 1),
// each beside its OpenCV peer where there is one:
//   SxHueRangeAdjustment::apply  vs cvtColor to HLS, a LUT, cvtColor back;
//   oilPaintRgba                 vs cv::xphoto::oilPainting at the same size;
//   applyLevels                  vs cv::LUT with the same curve.
// The halftone has no peer; its cost per pixel is printed against
// applyLevels in the same run, and samples 4 against samples 1.
//
//   bench_hue_halftone_oil_levels
//
// Both sides of a comparison are timed in one run and their ratio printed
// ("ratio": ours over the peer, or the slower form over the faster).

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/texture/SxHalftone.h"
#include "imaging/colour/SxHueRangeAdjustment.h"
#include "imaging/tone/SxLevels.h"
#include "imaging/blur/SxOilPaint.h"
#include "imaging/texture/SxScatterPixels.h"
#include "bench/support/PeerTiming.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/xphoto.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

namespace hueHalftoneOilLevelsBench
{

namespace
{
    struct BenchSize
    {
        int width, height;
    };
    // The index is each benchmark's first argument and also picks the slot in benchPhoto's
    // two-entry cache, so a third size needs a larger cache there too.
    constexpr BenchSize benchSizes[] = { { 1500, 1500 }, { 4000, 3000 } };

    // A photograph-like field: smooth colour gradients with seeded grain.
    const SxImageRgbaBytes& benchPhoto(int which)
    {
        // Each photo is built on first request and kept until the process ends. Callers fetch it
        // before their timed sections, so its making is not counted, and they share it by const
        // reference.
        static std::unique_ptr<SxImageRgbaBytes> images[2];
        if (images[which] == nullptr)
        {
            const BenchSize size = benchSizes[which];
            images[which] = std::make_unique<SxImageRgbaBytes>(size.width, size.height);
            // The fixed seed restarts for each image, so the pixels are the same in every run and
            // timings can be compared between runs.
            uint32_t state = 71;
            for (int y = 0; y < size.height; ++y)
            {
                uint8_t* row = images[which]->getRow(y);
                for (int x = 0; x < size.width; ++x)
                {
                    // The unsigned 32-bit state wraps on overflow, which the language defines, so
                    // this generator relies on the wrap.
                    state = state * 1664525u + 1013904223u;
                    // The top four bits give 0 to 15, so the grain runs from -8 to 7.
                    const int grain = (int) (state >> 28) - 8;
                    // Alpha comes first in a pixel, then red, green and blue; asBgr depends on
                    // this order when it reverses the bytes.
                    row[x * 4] = 255;
                    // The gradient is clamped before it is narrowed: at x = 0 a grain of -8 would
                    // otherwise become 248 rather than 0. Halfway across the small image, x = 750
                    // gives 127 plus grain.
                    row[x * 4 + 1] = (uint8_t) std::clamp(x * 255 / size.width + grain, 0, 255);
                    row[x * 4 + 2] = (uint8_t) std::clamp(y * 255 / size.height + grain, 0, 255);
                    row[x * 4 + 3] = (uint8_t) std::clamp(128 + (int) (100.0 * std::sin(x * 0.01 + y * 0.02)) + grain, 0, 255);
                }
            }
        }
        return *images[which];
    }

    // The same pixels as a BGR (or BGRA) matrix for the peers.
    cv::Mat asBgr(const SxImageRgbaBytes& image, bool withAlpha)
    {
        // The channel count chosen here must agree with the bytes written per pixel below, three
        // or four, since q simply walks along the row.
        cv::Mat out(image.height, image.width, withAlpha ? CV_8UC4 : CV_8UC3);
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            // The row pointer is fetched afresh for each row, so the copy does not depend on how
            // the matrix spaces its rows.
            uint8_t* q = out.ptr<uint8_t>(y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                *q++ = p[3];
                *q++ = p[2];
                *q++ = p[1];
                if (withAlpha)
                    *q++ = p[0];
            }
        }
        return out;
    }

    // Turns seconds summed over the whole run into mean milliseconds: 0.3 s over 3 iterations
    // gives 100. It is called after the loop, when the iteration count is final.
    double perIteration(double seconds, const benchmark::State& state)
    {
        return seconds * 1000.0 / (double) state.iterations();
    }

    // Both sides run in turn within each iteration, so a change in machine load tends to touch
    // both. The counters come from the summed stopwatch times, not from the library's own time,
    // which covers the two together.
    void HueRangesBesideHlsLut(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        SxImageRgbaBytes out(photo.width, photo.height);
        SxHueRangeAdjustment adjustment;
        adjustment.hueShift[0] = 20.0;
        adjustment.saturation[1] = 30.0;
        adjustment.lightness[4] = -20.0;
        adjustment.feather = 50.0;

        // The peer's input is converted once, outside the timings, so the cost of reordering bytes
        // is not charged to OpenCV.
        const cv::Mat bgr = asBgr(photo, false);
        cv::Mat hls, back;
        // A three-channel table gives each channel its own curve, in OpenCV's order of hue,
        // lightness, saturation. Eight-bit hue covers 0 to 179, so the shift wraps at 180: 170
        // becomes 184, then 4. Lightness passes unchanged, and saturation gains 30 but stops at
        // 255.
        cv::Mat table(1, 256, CV_8UC3);
        for (int v = 0; v < 256; ++v)
            table.at<cv::Vec3b>(0, v) = cv::Vec3b((uint8_t) ((v + 14) % 180), (uint8_t) v, (uint8_t) std::min(255, v + 30));

        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            ours += bench::secondsOf([&] { adjustment.apply(photo, out); });
            // The matrices hls and back live outside the loop, so OpenCV allocates them in the
            // first iteration and reuses them later. The table is applied in place.
            peer += bench::secondsOf([&] {
                cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS);
                cv::LUT(hls, table, hls);
                cv::cvtColor(hls, back, cv::COLOR_HLS2BGR);
            });
        }
        state.counters["ours_ms"] = perIteration(ours, state);
        state.counters["opencv_ms"] = perIteration(peer, state);
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(HueRangesBesideHlsLut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

    // Single (type 0) and triple (type 1) screens at samples 1 and 4, each
    // beside applyLevels on the same image.
    void HalftoneBesideLevels(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        const int screenType = (int) state.range(1);
        SxImageRgbaBytes out(photo.width, photo.height);
        // The shared photo is const, so applyLevels gets an image of its own, while the halftone
        // reads photo and writes to out.
        SxImageRgbaBytes levelled(photo);
        double one = 0.0, four = 0.0, levels = 0.0;
        for (auto _ : state)
        {
            // The three calls share an iteration, and the two halftone calls differ only in the
            // sample count, so their ratio isolates its cost.
            one += bench::secondsOf([&] { halftoneRgba(out, photo, 8.0f, 1, screenType, 0, 30); });
            four += bench::secondsOf([&] { halftoneRgba(out, photo, 8.0f, 4, screenType, 0, 30); });
            levels += bench::secondsOf([&] { applyLevels(levelled, 10, 240, 0.4f, 1.0f); });
        }
        // Pixels are summed over all iterations to match the summed seconds: two passes over the
        // small image make 4.5 million, so 0.045 s would print as 10 ns a pixel.
        const double pixels = (double) photo.width * photo.height * (double) state.iterations();
        state.counters["samples1_ms"] = perIteration(one, state);
        state.counters["samples4_ms"] = perIteration(four, state);
        state.counters["samples1_ns_px"] = one * 1e9 / pixels;
        state.counters["samples4_ns_px"] = four * 1e9 / pixels;
        state.counters["levels_ns_px"] = levels * 1e9 / pixels;
        // A value of 4 would mean that the cost grows in step with the sample count; less means
        // that part of the work does not depend on it.
        state.counters["s4_over_s1"] = four / one;
        state.counters["s1_over_levels"] = one / levels;
        state.counters["s4_over_levels"] = four / levels;
    }
    BENCHMARK(HalftoneBesideLevels)
        ->Args({ 0, 0 })->Args({ 0, 1 })->Args({ 1, 0 })->Args({ 1, 1 })
        ->ArgNames({ "image", "screens" })->Unit(benchmark::kMillisecond)->Iterations(2);

    void OilPaintBesideXphoto(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        const int size = (int) state.range(1);
        const cv::Mat bgr = asBgr(photo, false);
        cv::Mat painted;
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            // Each iteration paints a new image built from the photo, and building it stays
            // outside the stopwatch.
            SxImageRgbaBytes image(photo);
            ours += bench::secondsOf([&] { oilPaintRgba(image, (float) size); });
            // The peer writes to a separate matrix, so bgr can serve every iteration. The ratio
            // argument of 1 leaves the grey levels undivided before they are counted.
            peer += bench::secondsOf([&] { cv::xphoto::oilPainting(bgr, painted, size, 1, cv::COLOR_BGR2GRAY); });
        }
        state.counters["ours_ms"] = perIteration(ours, state);
        state.counters["opencv_ms"] = perIteration(peer, state);
        state.counters["ratio"] = ours / peer;
    }
    // With a single iteration, each counter rests on one timing of each side.
    BENCHMARK(OilPaintBesideXphoto)
        ->Args({ 0, 5 })->Args({ 0, 20 })->Args({ 1, 5 })->Args({ 1, 20 })
        ->ArgNames({ "image", "size" })->Unit(benchmark::kMillisecond)->Iterations(1);

    // Times weightedMaskFilter with a last argument of 1 and of 2, everything else being equal, so
    // two_over_one above 1 means that the second form is slower.
    void MaskFilterTwoPartsBesideOne(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        // The kernel is a hard-edged disc of radius 12 centred between the middle pixels at 15.5,
        // which keeps it symmetric. On row 15, column 4 lies 11.51 away and is set, while column 3
        // lies 12.51 away and stays 0.
        SxImageAlphaByte kernel(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                kernel.getRowPointer(y)[x] = (uint8_t) (std::hypot(x - 15.5, y - 15.5) < 12.0 ? 255 : 0);
        double one = 0.0, two = 0.0;
        for (auto _ : state)
        {
            // Each call gets its own image from the same photo, so the second does not work on the
            // first one's result.
            SxImageRgbaBytes a(photo), b(photo);
            one += bench::secondsOf([&] { weightedMaskFilter(a, kernel, 5.0f, 1); });
            two += bench::secondsOf([&] { weightedMaskFilter(b, kernel, 5.0f, 2); });
        }
        state.counters["one_part_ms"] = perIteration(one, state);
        state.counters["two_parts_ms"] = perIteration(two, state);
        state.counters["two_over_one"] = two / one;
    }
    BENCHMARK(MaskFilterTwoPartsBesideOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

    void ScatterPixels(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        double seconds = 0.0;
        for (auto _ : state)
        {
            SxImageRgbaBytes image(photo);
            // The arguments are the same in every iteration, and each call starts from a new image
            // of the photo.
            seconds += bench::secondsOf([&] { scatterPixelsRgba(image, 6.0f, 71); });
        }
        state.counters["ms"] = perIteration(seconds, state);
        state.counters["ns_px"] = seconds * 1e9 / ((double) photo.width * photo.height * (double) state.iterations());
    }
    BENCHMARK(ScatterPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

    void LevelsBesideLut(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        SxImageRgbaBytes image(photo);
        const auto curve = buildLevelsCurve(10, 240, 0.4f, 1.0f);
        // The matrix only borrows the curve's bytes, so curve must outlive it and hold 256
        // entries. The constructor wants a non-const pointer, hence the cast; LUT merely reads the
        // table. Having one channel, it is applied to all four bytes of a pixel.
        const cv::Mat table(1, 256, CV_8U, const_cast<uint8_t*>(curve.data()));
        // This is a header over the photo's own pixels, without a copy. No step is given, so rows
        // must lie exactly width * 4 bytes apart. Channel order does not matter here, because
        // every channel uses the same table.
        cv::Mat wrapped(photo.height, photo.width, CV_8UC4, photo.pixels), looked;
        double ours = 0.0, peer = 0.0, automatic = 0.0;
        for (auto _ : state)
        {
            ours += bench::secondsOf([&] { applyLevels(image, 10, 240, 0.4f, 1.0f); });
            peer += bench::secondsOf([&] { cv::LUT(wrapped, table, looked); });
            // Built between the timed sections, so its cost is in none of the three counters.
            SxImageRgbaBytes autoImage(photo);
            automatic += bench::secondsOf([&] { autoLevels(autoImage, 1.0f); });
        }
        state.counters["ours_ms"] = perIteration(ours, state);
        state.counters["opencv_ms"] = perIteration(peer, state);
        state.counters["auto_levels_ms"] = perIteration(automatic, state);
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(LevelsBesideLut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
}

} // namespace hueHalftoneOilLevelsBench
