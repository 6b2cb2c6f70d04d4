// Tracing a 12 MP mask (4000 x 3000) holding one smooth blob and about 200
// noisy specks, and storing a selective-mask record.
//
//   bench_trace_curves
//
// Each comparison times both sides in one run and prints the ratio:
// - "pack_and_build_over_potrace": traceMaskToCurves (turd size 0, window
//   [25, 256]) over potrace_trace alone on the bitmap packed beforehand;
// - "packing_over_potrace": the packing alone over potrace_trace;
// - "over_findContours": traceMaskToCurves over cv::findContours on the
//   same mask thresholded at 25;
// - "over_trace": smoothMaskByTracing over traceMaskToCurves;
// - "over_plist_round_trip": save and load of a record of 200 strokes of 500
//   points and 20 curves over a plain property-set plist round trip of text
//   of the same size.

#include "core/SxImageAlphaByte.h"
#include "core/SxPropertySet.h"
#include "imaging/strokes/SelectMaskData.h"
#include "imaging/strokes/SxMaskTracing.h"
#include "bench/support/PeerTiming.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <functional>

namespace traceCurvesBench
{

namespace
{
    constexpr int traceMaskWidth = 4000;
    constexpr int traceMaskHeight = 3000;

    const SxImageAlphaByte& blobMask()
    {
        // The mask is built on the first call and then shared, so every comparison traces the same
        // pixels. Callers only read it.
        static const SxImageAlphaByte mask = [] {
            SxImageAlphaByte made(traceMaskWidth, traceMaskHeight);
            // Only covered pixels are written below, so the background has to be zeroed first.
            made.clear();
            for (int y = 0; y < traceMaskHeight; ++y)
            {
                uint8_t* row = made.getRowPointer(y);
                for (int x = 0; x < traceMaskWidth; ++x)
                {
                    // An ellipse centred at (1300, 1500) with radii 1000 and 1100, whose edge
                    // swings by 8 % in five waves. It reaches x = 2380 at most, clear of the
                    // specks that begin at 2700.
                    const double dx = (x - 1300.0) / 1000.0, dy = (y - 1500.0) / 1100.0;
                    const double wobble = 0.08 * std::sin(std::atan2(dy, dx) * 5.0);
                    if (dx * dx + dy * dy < (1.0 + wobble) * (1.0 + wobble))
                        row[x] = 200;
                }
            }
            uint32_t state = 11;
            for (int speck = 0; speck < 200; ++speck)
            {
                state = state * 1664525u + 1013904223u;
                // The ranges keep each 6 x 6 speck inside the mask, as the rows are written
                // without a bounds check. The largest column is 2700 + 1199 + 5 = 3904 and the
                // largest row 200 + 2599 + 5 = 2804.
                const int cx = 2700 + (int) (state % 1200);
                state = state * 1664525u + 1013904223u;
                const int cy = 200 + (int) (state % 2600);
                for (int y = cy; y < cy + 6; ++y)
                    for (int x = cx; x < cx + 6; ++x)
                        if (((x * 7 + y * 13) & 3) != 0)
                            made.getRowPointer(y)[x] = 255;
            }
            return made;
        }();
        return mask;
    }

    // The curve list is new on every call, so its allocations belong to the measured time. Both
    // benchmarks that need a plain trace use this function, with the same settings.
    void traceCurves()
    {
        std::vector<SxBezierCurve> curves;
        traceMaskToCurves(curves, blobMask(), 0, 25, 256);
        benchmark::DoNotOptimize(curves.data());
    }

    void TraceAgainstPotraceAndContours(benchmark::State& state)
    {
        SxTraceBitmap packed;
        // Packed once before the loop, so that the potrace figure below holds no packing time. The
        // window and border are those used for the timed packing.
        packMaskForTracing(packed, blobMask(), 25, 256, SxTraceBorder::included);
        const cv::Mat view(traceMaskHeight, traceMaskWidth, CV_8UC1, blobMask().pixels);
        cv::Mat thresholded;
        // THRESH_BINARY keeps values strictly above the limit, so 24 lets 25 and up through, the
        // same lower bound as the window [25, 256].
        cv::threshold(view, thresholded, 24, 255, cv::THRESH_BINARY);
        double ours = 0.0, potraceAlone = 0.0, contours = 0.0, packing = 0.0;
        for (auto _ : state)
        {
            ours += bench::secondsOf(traceCurves);
            packing += bench::secondsOf([] {
                SxTraceBitmap again;
                packMaskForTracing(again, blobMask(), 25, 256, SxTraceBorder::included);
                benchmark::DoNotOptimize(again.words.data());
            });
            potraceAlone += bench::secondsOf([&] {
                // Parameters and result are allocated by potrace and must go back through its own
                // free functions. A turd size of 0 keeps even the smallest specks, matching the 0
                // passed to traceMaskToCurves.
                potrace_param_t* param = potrace_param_default();
                param->turdsize = 0;
                param->alphamax = 1.0;
                potrace_state_t* traced = potrace_trace(param, &packed.bitmap);
                potrace_state_free(traced);
                potrace_param_free(param);
            });
            contours += bench::secondsOf([&] {
                std::vector<std::vector<cv::Point>> found;
                std::vector<cv::Vec4i> hierarchy;
                // RETR_CCOMP returns the borders of holes as well as the outer outlines, so the
                // gaps inside the specks count as work here too.
                cv::findContours(thresholded, found, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
                benchmark::DoNotOptimize(found.data());
            });
        }
        // All four sums cover the same iterations, so the ratios need no division by the count.
        state.counters["pack_and_build_over_potrace"] = ours / potraceAlone;
        state.counters["over_findContours"] = ours / contours;
        state.counters["packing_over_potrace"] = packing / potraceAlone;
    }
    BENCHMARK(TraceAgainstPotraceAndContours)->Unit(benchmark::kMillisecond)->Iterations(3);

    void SmoothAgainstTrace(benchmark::State& state)
    {
        SxImageAlphaByte destination(traceMaskWidth, traceMaskHeight);
        double smooth = 0.0, trace = 0.0;
        for (auto _ : state)
        {
            // Clearing happens outside the timer, and each pass starts from an empty destination
            // instead of the previous result.
            destination.clear();
            // Turd size and window equal those in traceCurves, so the ratio shows what smoothing
            // costs relative to the trace alone.
            smooth += bench::secondsOf([&] { smoothMaskByTracing(destination, blobMask(), 0, 25, 256, 0.5f); });
            trace += bench::secondsOf(traceCurves);
        }
        state.counters["over_trace"] = smooth / trace;
    }
    BENCHMARK(SmoothAgainstTrace)->Unit(benchmark::kMillisecond)->Iterations(3);

    SelectMaskData largeRecord()
    {
        SelectMaskData record;
        for (int s = 0; s < 200; ++s)
        {
            SxPointList points;
            // Each stroke is a sine wave 20 units high, shifted by its index. Most y values are
            // therefore fractions, which take more digits to store than whole numbers.
            for (int i = 0; i < 500; ++i)
                points.emplace_back((float) (i * 3 + s), (float) (s * 7) + std::sin((float) i * 0.1f) * 20.0f);
            record.strokes.emplace_back(points, 0xff808080u, 0.8f);
        }
        SxBezierCurve curve;
        // A single curve of 300 control points, three positions each, is built once and copied 20
        // times.
        for (int i = 0; i < 300; ++i)
            curve.controlPoints.push_back({ SxPoint((float) i, 2.0f), SxPoint((float) i - 0.5f, 2.0f),
                                            SxPoint((float) i + 0.5f, 2.0f) });
        record.curves.assign(20, curve);
        return record;
    }

    void StoreAgainstPlistRoundTrip(benchmark::State& state)
    {
        const SelectMaskData record = largeRecord();
        SxPropertySet sized;
        // This first save only finds out how long the stored record is, so that the plain side can
        // be given text of the same length.
        record.saveToPropertySet(sized, "record");
        const juce::String sameSizeText = juce::String::repeatedString("a", sized.getValue("record").length());
        double ours = 0.0, plain = 0.0;
        for (auto _ : state)
        {
            ours += bench::secondsOf([&] {
                SxPropertySet set;
                record.saveToPropertySet(set, "record");
                SelectMaskData loaded;
                loaded.loadFromPropertySet(set, "record");
                benchmark::DoNotOptimize(loaded.strokes.data());
            });
            // The plain side also writes a nested set and parses it back, but carries one long
            // string. The letter "a" needs no escaping in XML, so the ratio shows the cost of
            // turning strokes and curves into text and back.
            plain += bench::secondsOf([&] {
                SxPropertySet set;
                set.setString("text", sameSizeText);
                SxPropertySet outer;
                outer.setPropertySetValue("record", set);
                SxPropertySet back;
                back.fromPlistXml(*SxPropertySet::parseXmlText(outer.getValue("record")));
                benchmark::DoNotOptimize(back.getValue("text").length());
            });
        }
        state.counters["over_plist_round_trip"] = ours / plain;
    }
    BENCHMARK(StoreAgainstPlistRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace traceCurvesBench
