// Brush dabs and stroke rendering on a 12 MP image and mask.
//
//   bench_strokes_dabs
//
// The baseline is the mask dab (stampBrushDab) at the same sizes in the same
// run: the colour dab should stay within 2x of it, and renderStrokes within
// 1.2x of stamping the same dabs directly (its one brush is kept across the
// strokes, which share one diameter).

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxBezierCurve.h"
#include "imaging/strokes/SxBrush.h"
#include "imaging/strokes/SxBrushDabs.h"
#include "imaging/strokes/SxStrokeRenderer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace strokesDabsBench
{

namespace
{
    constexpr int benchWidth = 4000;
    constexpr int benchHeight = 3000;
    // Together these make 50,000 dabs an iteration in RenderStrokes and SameDabsStampedDirectly;
    // those two compare only while they share every stroke constant here.
    constexpr int strokeCount = 1000;
    constexpr int pointsPerStroke = 50;
    constexpr float strokeDiameter = 20.0f;
    constexpr int strokeLevel = 178;

    // Dab centres wandering over the whole image, as a drag makes them.
    SxPoint dabCentre(long long step)
    {
        // The margins keep x in 200..3799 and y in 200..2799, so even the 400 px dab fits the
        // image: step 100 gives (300, 2500). Steps must not be negative, or the remainders would
        // be too. The pairs repeat after 46,800 steps.
        const float x = 200.0f + (float) ((step * 37) % (benchWidth - 400));
        const float y = 200.0f + (float) ((step * 23) % (benchHeight - 400));
        return { x, y, 1.0f };
    }

    std::unique_ptr<SxImageAlphaByte> filledMask(uint8_t value)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(benchWidth, benchHeight);
        // One memset over the whole raster relies on rows lying back to back at one byte a pixel;
        // the cast widens the product before it is multiplied.
        std::memset(mask->pixels, value, (size_t) benchWidth * benchHeight);
        return mask;
    }

    std::unique_ptr<SxImageRgbaBytes> halfTransparentImage()
    {
        auto image = std::make_unique<SxImageRgbaBytes>(benchWidth, benchHeight);
        // Alpha comes first, so 128 is about half opaque and the blend has to weigh the existing
        // colour as well as the dab's.
        const uint8_t pixel[4] = { 128, 90, 140, 200 };
        for (size_t i = 0; i < (size_t) benchWidth * benchHeight; ++i)
            std::memcpy(image->pixels + i * 4, pixel, 4);
        return image;
    }

    SxStrokeList benchStrokes()
    {
        SxStrokeList strokes;
        long long step = 0;
        for (int s = 0; s < strokeCount; ++s)
        {
            SxPointList points;
            const SxPoint start = dabCentre(++step);
            // Points lie about 4.5 px apart, well under the 20 px diameter, so neighbouring dabs
            // overlap. The last one is 196 px right of the start and 98 px below it.
            for (int p = 0; p < pointsPerStroke; ++p)
                points.emplace_back(start.x + (float) p * 4.0f, start.y + (float) p * 2.0f);
            // The small addition guards the way back to a byte: 178 / 255 + 0.001 is about 0.699,
            // and times 255 about 178.26, which gives 178 whether truncated or rounded. The direct
            // stamping passes 178 itself.
            SxStroke stroke(points, SxStroke::opaqueWhite, (float) strokeLevel / 255.0f + 0.001f);
            stroke.setDiameter(strokeDiameter);
            strokes.push_back(stroke);
        }
        return strokes;
    }

    void MaskDab(benchmark::State& state)
    {
        auto mask = filledMask(30);
        auto limit = filledMask(200);
        SxBrush brush((float) state.range(0), 0.5f, 1.0f);
        // Built ahead of the loop so that the timing holds stamping alone.
        brush.buildStamp();
        const SxImageAlphaByte* limitMask = state.range(1) != 0 ? limit.get() : nullptr;
        long long step = 0;
        for (auto _ : state)
        {
            // The mask is not refilled between iterations, so once the centres repeat, dabs land
            // on pixels that were stamped before.
            stampBrushDab(*mask, limitMask, dabCentre(++step), 127, brush, 1.0f);
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(MaskDab)->ArgsProduct({ { 20, 100, 400 }, { 0, 1 } })->ArgNames({ "diameter", "limit" })
        ->Unit(benchmark::kMicrosecond);

    void ColourDab(benchmark::State& state)
    {
        auto image = halfTransparentImage();
        auto limit = filledMask(200);
        SxBrush brush((float) state.range(0), 0.5f, 1.0f);
        brush.buildStamp();
        const SxImageAlphaByte* limitMask = state.range(1) != 0 ? limit.get() : nullptr;
        // Shifts bind tighter than the bars, so this packs to 0x0A78FAC8, with 200 in the lowest
        // byte.
        const uint32_t colour = 200u | 250u << 8 | 120u << 16 | 10u << 24;
        long long step = 0;
        for (auto _ : state)
        {
            stampBrushDabRgba(*image, limitMask, dabCentre(++step), colour, brush, 1.0f);
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(ColourDab)->ArgsProduct({ { 20, 100, 400 }, { 0, 1 } })->ArgNames({ "diameter", "limit" })
        ->Unit(benchmark::kMicrosecond);

    void RenderStrokes(benchmark::State& state)
    {
        auto mask = filledMask(0);
        const SxStrokeList strokes = benchStrokes();
        // An untimed first pass, made before the count is read, keeps its brush builds out of the
        // counter and leaves the mask already painted for the timed passes.
        renderStrokes(*mask, strokes);
        const int buildsBefore = strokeBrushBuildCount();
        for (auto _ : state)
        {
            renderStrokes(*mask, strokes);
            benchmark::ClobberMemory();
        }
        // The total over all timed iterations, not an average for each.
        state.counters["brush_builds"] = strokeBrushBuildCount() - buildsBefore;
    }
    BENCHMARK(RenderStrokes)->Unit(benchmark::kMillisecond);

    // The same dabs as RenderStrokes, stamped with one brush built beforehand.
    void SameDabsStampedDirectly(benchmark::State& state)
    {
        auto mask = filledMask(0);
        const SxStrokeList strokes = benchStrokes();
        SxBrush brush(strokeDiameter, 0.5f, 1.0f);
        brush.buildStamp();
        for (auto _ : state)
        {
            // benchStrokes has no random part, so this list equals the one RenderStrokes draws, in
            // the same order.
            for (const SxStroke& stroke : strokes)
                for (const SxPoint& p : stroke.points)
                    stampBrushDab(*mask, nullptr, p, strokeLevel, brush, 1.0f);
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(SameDabsStampedDirectly)->Unit(benchmark::kMillisecond);

    void FlattenCurve(benchmark::State& state)
    {
        SxBezierCurve curve;
        for (int i = 0; i < 1000; ++i)
        {
            const float x = (float) i * 4.0f, y = (float) ((i * 37) % 300);
            // Heights jump by 37 and wrap at 300 (296 is followed by 33), which gives the curve
            // steep drops among its gentle climbs.
            curve.controlPoints.push_back({ SxPoint(x, y), SxPoint(x - 1.5f, y), SxPoint(x + 1.5f, y + 1.0f) });
        }
        SxPointList samples;
        for (auto _ : state)
        {
            // Clearing keeps the capacity, so later iterations can reuse the storage, and the
            // count read after the loop is that of one pass.
            samples.clear();
            curve.flatten(samples, 10.0f);
            benchmark::DoNotOptimize(samples.data());
        }
        state.counters["samples"] = (double) samples.size();
    }
    BENCHMARK(FlattenCurve)->Unit(benchmark::kMicrosecond);
}

} // namespace strokesDabsBench
