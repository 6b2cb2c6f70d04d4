// Costs of a remove-brush stroke on a 1500 x 1125 working image, CPU only.
// The effect renders once on the GPU before any measurement; the stroke then
// only edits the mask and the frame recomposes the touched rectangle from the
// kept images. Every GPU operation is counted ("gpu_ops" must stay 0).
//
// Per drag event, separately and summed ("event_ms"):
//   stamp_ms      the dabs (the canvas routing the event to the tool, the
//                 stamping into the mask under the render lock);
//   recompose_ms  the frame's region render: the layer stack recomposing the
//                 segment rectangle from the stroke result and the boosted photo;
//   refresh_ms    the canvas refreshing that rectangle of its shown copy.
// Arg: pixels moved per event. 48 is one spacing of a 240-px brush (one dab,
// a 243 x 243 rectangle); 96 gives two dabs (about 291 x 243).
// Target: well under 16 ms per drag event, aiming at a few ms.
//
// BM_FillWholeMask: the "Fill" mask button, a recomposition of the whole
// image; target under 30 ms.
#include "app/GenericAppDocument.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/CanvasPointer.h"
#include "bench/support/TimedFrame.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/effect/TessarynEffect.h"
#include "imaging/strokes/SxBrush.h"
#include "tools/SxBrushTool.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>

namespace brushToolBench
{

namespace
{
    constexpr int imageWidth = 1500, imageHeight = 1125;
    constexpr float brushDiameter = 240.0f;

    using bench::Clock;
    using bench::secondsSince;

    // The canvas, timing the refresh of its shown copy.
    class TimedDocument : public GenericAppDocument
    {
    public:
        void repaintImageRect(const SxRect& imageRect) override
        {
            const auto start = Clock::now();
            GenericAppDocument::repaintImageRect(imageRect);
            refreshSeconds += secondsSince(start);
        }
        double refreshSeconds = 0.0;
    };

    // The frame with a photo open: the working image at the base of its
    // stack, the product effect above it, rendered once as a preview.
    class BenchFrame : public bench::TimedFrame<TimedDocument>
    {
    public:
        BenchFrame() : TimedFrame(imageWidth, imageHeight) {}

        bool open()
        {
            return openPhotoWithEffect(imageWidth, imageHeight, 1.0f) && effect->strokeResultImage != nullptr
                   && effect->brushSourceImage != nullptr && TessarynEffect::brushMask != nullptr;
        }

        void resetTimes()
        {
            regionSeconds = 0.0;
            document.refreshSeconds = 0.0;
            regionRenders = 0;
        }
    };

    struct Scene
    {
        Scene()
        {
            ready = frame->open();
            tool = std::make_unique<SxBrushTool>("brushOffTool", juce::Image(), juce::Image(), juce::Image(), SxBrushMode::paint);
            tool->callback = frame->effect;
            tool->hideMaskOverlay = true;
            tool->setBrushSize(brushDiameter);
            tool->setOpacity(0.5f);
            frame->setCurrentTool(tool.get());
        }
        ~Scene()
        {
            frame->setCurrentTool(nullptr);
            tool.reset();
            frame.reset();
        }

        void clearMask()
        {
            auto* mask = TessarynEffect::brushMask.get();
            std::memset(mask->getRowPointer(0), 0, (size_t) mask->width * (size_t) mask->height);
        }

        std::unique_ptr<BenchFrame> frame = bench::startFrame<BenchFrame>("brush_tool_bench");
        std::unique_ptr<SxBrushTool> tool;
        bench::CanvasPointer pointer { frame->document };
        bool ready = false;
    };

    Scene& scene()
    {
        static auto* s = new Scene();
        return *s;
    }
}

static void BM_BrushDragEvent(benchmark::State& state)
{
    auto& s = scene();
    if (! s.ready)
    {
        state.SkipWithError("the effect's preview render did not run (no GPU context?)");
        return;
    }

    const float step = (float) state.range(0);
    const float margin = brushDiameter / 2.0f + 4.0f;
    const float rowY[] = { 300.0f, 560.0f, 820.0f };
    int row = 0;
    float x = margin;
    s.clearMask();
    s.pointer.press({ x, rowY[row] });

    const int gpuBefore = s.frame->gpu->calls.load();
    double eventSeconds = 0.0, regionSeconds = 0.0, refreshSeconds = 0.0;
    int64_t events = 0, regionRenders = 0;
    double regionWidths = 0.0, regionHeights = 0.0;

    for (auto _ : state)
    {
        if (x + step > (float) imageWidth - margin)
        {
            state.PauseTiming();
            s.pointer.release({ x, rowY[row] });
            row = (row + 1) % 3;
            x = margin;
            if (row == 0)
                s.clearMask();
            s.pointer.press({ x, rowY[row] });
            state.ResumeTiming();
        }
        x += step;

        // Only the drag event itself is measured (a press renders too).
        const double regionBefore = s.frame->regionSeconds;
        const double refreshBefore = s.frame->document.refreshSeconds;
        const int rendersBefore = s.frame->regionRenders;
        const auto start = Clock::now();
        s.pointer.drag({ x, rowY[row] });
        eventSeconds += secondsSince(start);
        regionSeconds += s.frame->regionSeconds - regionBefore;
        refreshSeconds += s.frame->document.refreshSeconds - refreshBefore;
        regionRenders += s.frame->regionRenders - rendersBefore;
        const auto& r = s.frame->lastRegion;
        regionWidths += (double) (r.right - r.left + 1.0f);
        regionHeights += (double) (r.bottom - r.top + 1.0f);
        ++events;
        benchmark::DoNotOptimize(TessarynEffect::brushMask->getRowPointer(0));
    }
    s.pointer.release({ x, rowY[row] });

    const double n = (double) std::max<int64_t>(1, events);
    state.counters["stamp_ms"] = (eventSeconds - regionSeconds) / n * 1000.0;
    state.counters["recompose_ms"] = (regionSeconds - refreshSeconds) / n * 1000.0;
    state.counters["refresh_ms"] = refreshSeconds / n * 1000.0;
    state.counters["event_ms"] = eventSeconds / n * 1000.0;
    state.counters["region_renders_per_event"] = (double) regionRenders / n;
    state.counters["rect_w"] = regionWidths / n;
    state.counters["rect_h"] = regionHeights / n;
    state.counters["gpu_ops"] = (double) (s.frame->gpu->calls.load() - gpuBefore);
}
BENCHMARK(BM_BrushDragEvent)->Arg(48)->Arg(96)->Unit(benchmark::kMillisecond);

static void BM_FillWholeMask(benchmark::State& state)
{
    auto& s = scene();
    if (! s.ready)
    {
        state.SkipWithError("the effect's preview render did not run (no GPU context?)");
        return;
    }

    juce::TextButton fill("Fill");
    fill.setName("fillButton1");
    const int gpuBefore = s.frame->gpu->calls.load();
    s.frame->resetTimes();
    double seconds = 0.0;
    int64_t presses = 0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        s.frame->effect->controlChanged(&fill);
        seconds += secondsSince(start);
        ++presses;
        benchmark::DoNotOptimize(TessarynEffect::brushMask->getRowPointer(0));
    }

    const double n = (double) std::max<int64_t>(1, presses);
    const double region = s.frame->regionSeconds, refresh = s.frame->document.refreshSeconds;
    state.counters["mask_ms"] = (seconds - region) / n * 1000.0;
    state.counters["recompose_ms"] = (region - refresh) / n * 1000.0;
    state.counters["refresh_ms"] = refresh / n * 1000.0;
    state.counters["total_ms"] = seconds / n * 1000.0;
    state.counters["region_renders_per_press"] = (double) s.frame->regionRenders / n;
    state.counters["gpu_ops"] = (double) (s.frame->gpu->calls.load() - gpuBefore);
}
BENCHMARK(BM_FillWholeMask)->Unit(benchmark::kMillisecond);

} // namespace brushToolBench
