// Paper effects on a 12 MP image (4000 x 3000):
// - renderPaperEdge in the straight and ripped styles;
// - renderPaperCreases with 10 creases, renderFoldOvers, renderCastShadows
//   with one and three lights, renderRayShadows (GPU blur) and
//   renderShadowPaperThreaded;
// - perspectiveDisplace beside OpenCV's bilinear cv::remap with a
//   precomputed map, on one thread (our CPU count forced to 1, OpenCV's pool
//   to 1 thread) and on all.
// The threaded forms run with the cached CPU count forced to 1, 2 and 4 in
// the same iteration: "speedup_4" is the 1-CPU time over the 4-CPU time.
//
//   bench_paper_effects
//
// Print `uptime` beside the figures: the machine is shared.

#include "bench/support/PeerTiming.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"
#include "gpu/ops/ShadowOps.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxHeightDisplacement.h"
#include "imaging/relief/SxMaterial.h"
#include "imaging/relief/SxPaperCreases.h"
#include "imaging/relief/SxPaperEdge.h"
#include "imaging/relief/SxPaperFoldOver.h"
#include "imaging/relief/SxShading.h"

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace paperEffectsBench
{

namespace
{
    constexpr int paperWidth = 4000;
    constexpr int paperHeight = 3000;

    // Opaque colour ramps.
    std::unique_ptr<SxImageRgbaBytes> paperPhoto()
    {
        // The alpha byte comes first in each pixel, followed by three colour bytes.
        auto image = std::make_unique<SxImageRgbaBytes>(paperWidth, paperHeight);
        for (int y = 0; y < paperHeight; ++y)
        {
            uint8_t* p = image->getRow(y);
            for (int x = 0; x < paperWidth; ++x, p += 4)
            {
                p[0] = 255;
                // The casts keep the low eight bits, so the ramps repeat instead of saturating. At
                // x = 100, y = 50 the bytes are 238 (750 - 512), 150 and 86.
                p[1] = (uint8_t) (x * 7 + y);
                p[2] = (uint8_t) (y * 3);
                p[3] = (uint8_t) (x ^ y);
            }
        }
        return image;
    }

    // Rolling hills with raised blocks.
    std::unique_ptr<FloatPlane> paperHills()
    {
        auto plane = std::make_unique<FloatPlane>(paperWidth, paperHeight);
        for (int y = 0; y < paperHeight; ++y)
            for (int x = 0; x < paperWidth; ++x)
            {
                // The waves stay between 0.1 and 0.9, and a raised block can lift that to 1.4.
                float v = 0.5f + 0.4f * std::sin((float) x * 0.004f) * std::cos((float) y * 0.005f);
                // Integer division cuts the picture into 400 x 300 tiles, and every third diagonal
                // of tiles is raised. At (1000, 450) the tile is 2 + 1 = 3, so it is raised; at
                // (1000, 100) it is 2 + 0 = 2 and stays low. The steep tile edges give the shadow
                // code something to cast from.
                if ((x / 400 + y / 300) % 3 == 0)
                    v += 0.5f;
                // Row-major index, which relies on the plane having no padding between rows.
                plane->data[(size_t) y * paperWidth + (size_t) x] = v;
            }
        return plane;
    }

    // An ellipse cut-out filling most of the picture.
    std::unique_ptr<SxImageAlphaByte> paperShape()
    {
        auto shape = std::make_unique<SxImageAlphaByte>(paperWidth, paperHeight);
        for (int y = 0; y < paperHeight; ++y)
        {
            uint8_t* row = shape->getRowPointer(y);
            for (int x = 0; x < paperWidth; ++x)
            {
                // Centred on the picture with half-axes of 1700 and 1250 pixels, which leaves
                // margins of 300 at the sides and 250 at top and bottom. About 56% of the pixels
                // are inside, and the edge is hard: 255 or 0, with no soft pixels between.
                const float dx = ((float) x - 2000.0f) / 1700.0f, dy = ((float) y - 1500.0f) / 1250.0f;
                row[x] = dx * dx + dy * dy <= 1.0f ? 255 : 0;
            }
        }
        return shape;
    }

    // The work's time at each forced CPU count, one after the other in every
    // iteration, as "ms_<n>cpu" counters and "speedup_<n>" over one CPU.
    void timeCpuCounts(benchmark::State& state, const std::function<void()>& work, std::initializer_list<int> counts)
    {
        // One running total per entry of counts, in the same order. Taking all counts within each
        // iteration spreads a change in machine load over them, rather than letting it hit one
        // count alone.
        std::vector<double> seconds(counts.size(), 0.0);
        for (auto _ : state)
        {
            size_t i = 0;
            for (int cpus : counts)
            {
                // Set before the clock starts, so the work sees the forced count from its first
                // call.
                setCachedCpuCountOverride(cpus);
                seconds[i++] += bench::secondsOf(work);
            }
            benchmark::ClobberMemory();
        }
        // Lifts the override; otherwise the last count would carry over into the benchmarks that
        // run next.
        setCachedCpuCountOverride(0);
        const double n = (double) state.iterations();
        size_t i = 0;
        for (int cpus : counts)
        {
            state.counters["ms_" + std::to_string(cpus) + "cpu"] = seconds[i] * 1000.0 / n;
            // The first count is the baseline, so a list has to begin with 1 for the figure to
            // mean "over one CPU". With 400 ms at 1 and 125 ms at 4, speedup_4 is 3.2.
            if (i > 0)
                state.counters["speedup_" + std::to_string(cpus)] = seconds[0] / seconds[i];
            ++i;
        }
    }

    // Times the work once per iteration and reports the mean in "ms". Whatever the work does to
    // reset its inputs is part of that figure.
    void timedOnce(benchmark::State& state, const std::function<void()>& work)
    {
        double total = 0.0;
        for (auto _ : state)
        {
            total += bench::secondsOf(work);
            benchmark::ClobberMemory();
        }
        state.counters["ms"] = total * 1000.0 / (double) state.iterations();
    }
}

static void BM_RenderPaperEdge(benchmark::State& state)
{
    const auto source = paperPhoto();
    const auto baseShape = paperShape();
    SxImageRgbaBytes destination(paperWidth, paperHeight);
    SxImageAlphaByte shape(paperWidth, paperHeight), edgeMask(paperWidth, paperHeight);
    SxPaperEdgeSettings settings;
    settings.style = (int) state.range(0);
    settings.scale = 4.0f;
    // The cut-out and the background are put back before each render, so each iteration starts
    // from the same state. Both copies are inside the timed work.
    timedOnce(state, [&] {
        std::memcpy(shape.pixels, baseShape->pixels, (size_t) paperWidth * paperHeight);
        destination.fill(0x202020ffu);
        renderPaperEdge(destination, *source, shape, nullptr, &edgeMask, settings, nullptr);
    });
}
// The style travels as the benchmark argument and is read back through range(0), giving one result
// line per style.
BENCHMARK(BM_RenderPaperEdge)->Arg(SxPaperEdgeStyle::straight)->Arg(SxPaperEdgeStyle::ripped)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_RenderPaperCreases(benchmark::State& state)
{
    FloatPlane heights(paperWidth, paperHeight), second(paperWidth, paperHeight);
    std::vector<SxSegment> segments;
    std::vector<SxCreaseData> records;
    for (int i = 0; i < 10; ++i)
    {
        // Starts move right by 350 while ends move left by 300: the first line runs from (200,
        // 100) to (3800, 2900), the last from (3350, 100) to (1100, 2900). Every pair therefore
        // crosses, so the creases overlap instead of lying apart.
        segments.emplace_back(SxPoint(200.0f + 350.0f * (float) i, 100.0f), SxPoint(3800.0f - 300.0f * (float) i, 2900.0f));
        SxCreaseData record;
        record.creaseType = i % 2 == 0 ? SxCreaseData::typeFold : SxCreaseData::typeCrease;
        record.wayUp = i % 3 == 0 ? 1 : 0;
        records.push_back(record);
    }
    timeCpuCounts(state, [&] { renderPaperCreases(heights, &second, segments, records, nullptr); }, { 1, 2, 4 });
}
BENCHMARK(BM_RenderPaperCreases)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_RenderFoldOvers(benchmark::State& state)
{
    const auto photo = paperPhoto();
    SxImageRgbaBytes picture(paperWidth, paperHeight), marker(paperWidth, paperHeight);
    FloatPlane heights(paperWidth, paperHeight);
    SxCreaseData record;
    record.creaseType = SxCreaseData::typeFoldOver;
    // One short line of about 583 pixels near the middle of the picture.
    const std::vector<SxSegment> segments { SxSegment(SxPoint(1800.0f, 1400.0f), SxPoint(2300.0f, 1700.0f)) };
    // The photo is restored and the marker cleared first, so a fold from an earlier iteration is
    // not folded again.
    timedOnce(state, [&] {
        picture.copyPixelsFrom(*photo);
        marker.clear();
        renderFoldOvers(picture, marker, heights, segments, { record }, nullptr, 0.6f);
    });
}
BENCHMARK(BM_RenderFoldOvers)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_RenderCastShadows(benchmark::State& state)
{
    const auto photo = paperPhoto();
    const auto shape = paperShape();
    const auto hills = paperHills();
    SxImageRgbaBytes image(paperWidth, paperHeight);
    SxShading shading;
    // Starts at 1 because a new SxShading already counts as the first light. Arg(1) adds none;
    // Arg(3) adds two, at 60 and 120 degrees.
    for (int i = 1; i < state.range(0); ++i)
        shading.lights.add(new SxLight(SxLightDegrees { 60.0f * (float) i, 40.0f }, 0xffffff7fu));
    timedOnce(state, [&] {
        image.copyPixelsFrom(*photo);
        shading.renderCastShadows(image, shape.get(), *hills, nullptr, 4.0f, 1.0f, true);
    });
}
BENCHMARK(BM_RenderCastShadows)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_RenderRayShadows(benchmark::State& state)
{
    const auto photo = paperPhoto();
    const auto hills = paperHills();
    SxImageRgbaBytes image(paperWidth, paperHeight);
    const SxShading shading;
    bool ran = true;
    timedOnce(state, [&] {
        image.copyPixelsFrom(*photo);
        // The call stands before "&& ran" on purpose: the other way round, one failure would
        // short-circuit the later calls and time only the copy.
        ran = renderRayShadows(shading, image, nullptr, *hills, 1.0f) && ran;
    });
    if (! ran)
        state.SkipWithError("the GPU blur failed");
}
BENCHMARK(BM_RenderRayShadows)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_RenderShadowPaperThreaded(benchmark::State& state)
{
    const auto photo = paperPhoto();
    const auto hills = paperHills();
    FloatPlane second(paperWidth, paperHeight);
    // The second plane is the same relief at half height, so the two planes differ but keep their
    // edges in the same places.
    for (size_t i = 0; i < (size_t) paperWidth * paperHeight; ++i)
        second.data[i] = hills->data[i] * 0.5f;
    SxImageRgbaBytes image(paperWidth, paperHeight);
    const SxShading shading;
    timeCpuCounts(state, [&] {
        image.copyPixelsFrom(*photo);
        shading.renderShadowPaperThreaded(image, nullptr, *hills, second, 1.0f);
    }, { 1, 4 });
}
BENCHMARK(BM_RenderShadowPaperThreaded)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_PerspectiveDisplaceBesideRemap(benchmark::State& state)
{
    const auto photo = paperPhoto();
    const auto hills = paperHills();
    SxImageRgbaBytes image(paperWidth, paperHeight);
    SxMaterial material;
    material.textureDisplacement = 2.0f;
    const SxPoint centre(2000.0f, 1500.0f);

    // The same displacement precomputed as OpenCV's map.
    cv::Mat mapX(paperHeight, paperWidth, CV_32FC1), mapY(paperHeight, paperWidth, CV_32FC1);
    // Comes to 7.8125 for this width. It has to follow the scaling perspectiveDisplace uses
    // inside, or the two sides would no longer do the same displacement.
    const float amount = 4000.0f / 1024.0f * material.textureDisplacement;
    for (int y = 0; y < paperHeight; ++y)
        for (int x = 0; x < paperWidth; ++x)
        {
            float u = (float) x, v = (float) y;
            // Moves u and v in place, so they start again from the pixel's own position each time.
            // The result is the source position remap reads for that pixel.
            displacePointTowardCentre(u, v, centre, *hills, amount);
            mapX.at<float>(y, x) = u;
            mapY.at<float>(y, x) = v;
        }
    // Wraps the photo's pixels without copying, so the photo has to outlive it and its rows must
    // be packed. The channel order does not matter, since remap treats all four alike.
    const cv::Mat source(paperHeight, paperWidth, CV_8UC4, photo->getPixels());
    cv::Mat remapped;

    // Flips between 1 and 4 on each call of our side. The pairing with OpenCV's thread setting
    // holds only while timeAgainstPeer calls that side once per setting, the single thread first.
    int forcedCpus = 1;
    bench::timeAgainstPeer(
        state,
        [&] {
            setCachedCpuCountOverride(forcedCpus);
            // The displacement works in place, so the photo is copied in first and the copy counts
            // in our time; remap reads its source directly.
            image.copyPixelsFrom(*photo);
            perspectiveDisplace(image, *hills, material, centre);
            forcedCpus = forcedCpus == 1 ? 4 : 1;   // one thread, then all
        },
        [&] { cv::remap(source, remapped, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE); },
        (double) paperWidth * paperHeight);
    setCachedCpuCountOverride(0);
}
BENCHMARK(BM_PerspectiveDisplaceBesideRemap)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_PerspectiveDisplaceCpuCounts(benchmark::State& state)
{
    const auto photo = paperPhoto();
    const auto hills = paperHills();
    SxImageRgbaBytes image(paperWidth, paperHeight);
    SxMaterial material;
    material.textureDisplacement = 2.0f;
    // The copy is timed at both counts, so speedup_4 describes copy and displacement together.
    timeCpuCounts(state, [&] {
        image.copyPixelsFrom(*photo);
        perspectiveDisplace(image, *hills, material, SxPoint(2000.0f, 1500.0f));
    }, { 1, 4 });
}
BENCHMARK(BM_PerspectiveDisplaceCpuCounts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace paperEffectsBench
