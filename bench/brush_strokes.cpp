// The point-list brush on a 12 MP (4000 x 3000) mask with the shared brush
// size 120 (dabs 24 px apart).
//
//   bench_brush_strokes
//
// BM_LineToolDrag: the line brush reporting a 2000 px drag (84 dabs) to a
//   point-list add-on, in 20 drag events.
// BM_LivePointerEvent/<finished strokes>/<mask width>: one pointer event as a
//   live effect takes it: the add-on records the new dab and asks for its
//   rectangle, and renderStrokes mode 1 draws the pending points. Target: the
//   same within 1.5x with 0 or 1000 finished strokes, and on 1500 x 1000 or
//   12 MP.
// BM_FinishedStrokes/<count>: renderStrokes mode 0 with 50, 200 and 1000
//   finished strokes (18 dabs each), beside OpenCV drawing the same polylines
//   (cv::polylines, thickness 120, anti-aliased) in the same run: ratio_* are
//   ours over OpenCV's. Mode 0 grows linearly with the history.
#include "bench/support/BenchFramework.h"
#include "bench/support/PeerTiming.h"
#include "core/SxImageAlphaByte.h"
#include "layers/Layer.h"
#include "tools/SxBrushLineTool.h"
#include "tools/addons/BrushPointListAddon.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>

namespace brushStrokesBench
{

namespace
{
    constexpr int fullWidth = 4000;
    constexpr int fullHeight = 3000;
    constexpr float brushSize = 120.0f;
    constexpr int dabsPerStroke = 18;
    constexpr float dabSpacing = brushSize / 5.0f;

    // Strokes wandering over the image, each a row of dabs a spacing apart.
    SxStrokeList finishedStrokes(int count, int width, int height)
    {
        SxStrokeList strokes;
        for (int s = 0; s < count; ++s)
        {
            const float x = 100.0f + (float) ((s * 397) % (width - 700));
            const float y = 100.0f + (float) ((s * 211) % (height - 300));
            SxPointList points;
            for (int p = 0; p < dabsPerStroke; ++p)
                points.emplace_back(x + (float) p * dabSpacing, y + (float) p * dabSpacing * 0.25f);
            SxStroke stroke(points, BrushPointListAddon::sharedStrokeColour, 1.0f);
            stroke.diameter = brushSize;
            stroke.strokeStyle = s % 5 == 4 ? SxStroke::erasingStyle : 0;
            strokes.push_back(stroke);
        }
        return strokes;
    }

    std::unique_ptr<SxImageAlphaByte> clearMask(int width, int height)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(width, height);
        std::memset(mask->getRowPointer(0), 0, (size_t) width * (size_t) height);
        return mask;
    }

    void BM_LineToolDrag(benchmark::State& state)
    {
        bench::ensureFramework();
        BrushPointListAddon::sharedBrushSize = brushSize;
        Layer layer;
        auto* addon = new BrushPointListAddon(layer, 0);
        SxBrushLineTool tool("brushOnTool", {}, {}, {}, SxBrushMode::paint);
        tool.setBrushSize(brushSize);
        tool.lineCallback = addon;
        size_t dabs = 0;
        for (auto _ : state)
        {
            tool.beginStroke(100, 1500);
            for (int event = 1; event <= 20; ++event)
                tool.extendStroke(100 + event * 100, 1500);
            tool.endStroke(2100, 1500);
            dabs = tool.getPoints().size();
            state.PauseTiming();
            addon->setStrokes({});
            state.ResumeTiming();
        }
        state.counters["dabs"] = (double) dabs;
    }
    BENCHMARK(BM_LineToolDrag)->Unit(benchmark::kMicrosecond);

    void BM_LivePointerEvent(benchmark::State& state)
    {
        bench::ensureFramework();
        BrushPointListAddon::sharedBrushSize = brushSize;
        const int width = (int) state.range(1);
        const int height = width == fullWidth ? fullHeight : 1000;
        Layer layer;
        auto* addon = new BrushPointListAddon(layer, 0);
        addon->setStrokes(finishedStrokes((int) state.range(0), width, height));
        SxBrushLineTool tool("brushOnTool", {}, {}, {}, SxBrushMode::paint);
        auto mask = clearMask(width, height);

        long long step = 0;
        for (auto _ : state)
        {
            const float x = 200.0f + (float) ((step * 24) % (width - 400));
            const float y = 200.0f + (float) ((step * 7) % (height - 400));
            ++step;
            addon->drawLineSegment(&tool, SxPoint(x, y), SxPoint(x - dabSpacing, y), tool.getBrush(), false);
            addon->renderStrokes(*mask, StrokeRenderMode::pendingPoints);
            if (step % 200 == 0)
            {
                state.PauseTiming();
                addon->strokeCompleted(&tool, {});
                addon->setStrokes(finishedStrokes((int) state.range(0), width, height));
                state.ResumeTiming();
            }
        }
    }
    BENCHMARK(BM_LivePointerEvent)
        ->Args({ 0, 1500 })
        ->Args({ 1000, 1500 })
        ->Args({ 0, fullWidth })
        ->Args({ 1000, fullWidth })
        ->Unit(benchmark::kMicrosecond);

    void BM_FinishedStrokes(benchmark::State& state)
    {
        bench::ensureFramework();
        const int count = (int) state.range(0);
        Layer layer;
        auto* addon = new BrushPointListAddon(layer, 0);
        const auto strokes = finishedStrokes(count, fullWidth, fullHeight);
        addon->setStrokes(strokes);
        auto mask = clearMask(fullWidth, fullHeight);

        std::vector<std::vector<cv::Point>> lines;
        for (const auto& stroke : strokes)
        {
            std::vector<cv::Point> line;
            for (const auto& p : stroke.points)
                line.emplace_back((int) p.x, (int) p.y);
            lines.push_back(std::move(line));
        }
        cv::Mat peerMask(fullHeight, fullWidth, CV_8UC1, cv::Scalar(0));

        bench::timeAgainstPeer(
            state, [&] { addon->renderStrokes(*mask, StrokeRenderMode::finishedStrokes); },
            [&] { cv::polylines(peerMask, lines, false, cv::Scalar(255), (int) brushSize, cv::LINE_AA); });
        state.counters["strokes"] = count;
    }
    BENCHMARK(BM_FinishedStrokes)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace brushStrokesBench
