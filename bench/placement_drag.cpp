// Costs of dragging the source wizard's placement over a 1000 x 1501 working
// image whose effect output was rendered (and cached) once before any
// measurement. A drag step renders its region synchronously on the message
// thread; the placement changes no layer, so the stack only recomposes from
// kept images and every GPU operation is counted ("gpu_ops" must stay 0).
//
// One iteration is one drag step followed by one paint of the 1000 x 700
// canvas with the overlay, as the window would paint it:
//   tool_us    the tool's own work (the step less the region render);
//   render_ms  the frame's region render of the step;
//   paint_ms   the canvas paint with the overlay and handles;
//   overlay_ms what the overlay adds to that paint (the same paint is also
//              made without it, outside the other figures);
//   step_ms    the step and the paint with the overlay.
// Args: the kind of step (0 move, 1 corner: turn and scale) and the loaded
// image's width (1000: a 401 x 201 picture placed 1000 x 500; 6000: a
// 6000 x 4000 picture). Steps run in bursts of 100 between a press and a release.
// Target: under 16 ms per step in all, the tool's own work in microseconds.
#include "app/GenericAppDocument.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/BenchRasters.h"
#include "bench/support/CanvasPointer.h"
#include "bench/support/TimedFrame.h"
#include "core/SxImageRgbaBytes.h"
#include "tools/SxPlacementTool.h"
#include "ui/panels/SelectSourceWizard.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace placementDragBench
{

namespace
{
    constexpr int workingWidth = 1000, workingHeight = 1501;
    constexpr int canvasWidth = 1000, canvasHeight = 700;
    constexpr int stepsPerGesture = 100;

    using bench::Clock;
    using bench::secondsSince;

    // The frame with a photo open and its effect rendered once as a preview.
    class BenchFrame : public bench::TimedFrame<>
    {
    public:
        BenchFrame() : TimedFrame(canvasWidth, canvasHeight) {}
        ~BenchFrame() override
        {
            setCurrentTool(nullptr);
            document.setPaintCallback(nullptr);
        }

        bool open() { return openPhotoWithEffect(workingWidth, workingHeight, 0.5f); }
    };

    // The wizard as its slide-in would hold it: its placement tool current,
    // its overlay painted by the canvas.
    struct Scene
    {
        Scene()
        {
            ready = frame->open();
            wizard = std::make_unique<SelectSourceWizard>(nullptr);
            tool = std::make_unique<SxPlacementTool>("placementTool");
            tool->callback = wizard.get();
            tool->toggleSelectionOnEmptyClick = true;
            frame->document.setPaintCallback(wizard.get());
            frame->setCurrentTool(tool.get());
        }
        ~Scene()
        {
            frame->setCurrentTool(nullptr);
            frame->document.setPaintCallback(nullptr);
            tool.reset();
            wizard.reset();
            frame.reset();
        }

        void load(int pictureWidth)
        {
            if (loadedWidth == pictureWidth)
                return;
            const int pictureHeight = pictureWidth == 6000 ? 4000 : 201;
            bench::Raster picture(bench::makePatternPhoto(pictureWidth == 6000 ? 6000 : 401, pictureHeight));
            wizard->imageLoaded(picture.get(), {});
            loadedWidth = pictureWidth;
        }

        GenericAppDocument& canvas() { return frame->document; }

        // Puts the placement back where the wizard fitted it.
        void resetPlacement(const SxPlacement& fitted) { wizard->getSourcePlacement() = fitted; }

        std::unique_ptr<BenchFrame> frame = bench::startFrame<BenchFrame>("placement_drag_bench");
        std::unique_ptr<SelectSourceWizard> wizard;
        std::unique_ptr<SxPlacementTool> tool;
        bench::CanvasPointer pointer { frame->document };
        int loadedWidth = 0;
        bool ready = false;
    };

    Scene& scene()
    {
        static auto* s = new Scene();
        return *s;
    }

    // The pointer position of step i of a gesture: a move wanders around the
    // centre; a corner drag turns and scales about it.
    juce::Point<float> stepPoint(bool corner, const juce::Point<float>& grab, const juce::Point<float>& centre, int i)
    {
        return bench::gestureStepPoint(corner, grab, centre, i, stepsPerGesture, { 60.0f, 40.0f });
    }
}

static void BM_PlacementDragStep(benchmark::State& state)
{
    auto& s = scene();
    if (! s.ready)
    {
        state.SkipWithError("the effect's preview render did not run (no GPU context?)");
        return;
    }
    const bool corner = state.range(0) != 0;
    s.load((int) state.range(1));
    const SxPlacement fitted = s.wizard->getSourcePlacement();

    juce::Image picture(juce::Image::ARGB, canvasWidth, canvasHeight, true, juce::SoftwareImageType());
    const int gpuBefore = s.frame->gpu->calls.load();
    double stepSeconds = 0.0, regionSeconds = 0.0, paintSeconds = 0.0, barePaintSeconds = 0.0;
    int64_t steps = 0;
    int i = stepsPerGesture;
    juce::Point<float> grab, centre, last;

    for (auto _ : state)
    {
        if (i == stepsPerGesture)
        {
            state.PauseTiming();
            if (steps > 0)
                s.pointer.release(last);
            s.resetPlacement(fitted);
            auto& placed = s.wizard->getSourcePlacement();
            placed.updateCorners();
            centre = s.frame->viewPointOf(placed.centre);
            grab = corner ? s.frame->viewPointOf(placed.corners[3]) : centre;
            s.pointer.press(grab);
            i = 0;
            state.ResumeTiming();
        }
        last = stepPoint(corner, grab, centre, ++i);

        const double regionBefore = s.frame->regionSeconds;
        const auto start = Clock::now();
        s.pointer.drag(last);
        stepSeconds += secondsSince(start);
        regionSeconds += s.frame->regionSeconds - regionBefore;

        const auto paintStart = Clock::now();
        {
            juce::Graphics g(picture);
            s.canvas().paintEntireComponent(g, true);
        }
        paintSeconds += secondsSince(paintStart);

        // The same paint without the overlay, to tell the two apart.
        s.frame->document.setPaintCallback(nullptr);
        const auto barePaintStart = Clock::now();
        {
            juce::Graphics g(picture);
            s.canvas().paintEntireComponent(g, true);
        }
        barePaintSeconds += secondsSince(barePaintStart);
        s.frame->document.setPaintCallback(s.wizard.get());
        ++steps;
    }
    s.pointer.release(last);

    const double n = (double) std::max<int64_t>(1, steps);
    state.counters["tool_us"] = (stepSeconds - regionSeconds) / n * 1.0e6;
    state.counters["render_ms"] = regionSeconds / n * 1000.0;
    state.counters["paint_ms"] = paintSeconds / n * 1000.0;
    state.counters["overlay_ms"] = (paintSeconds - barePaintSeconds) / n * 1000.0;
    state.counters["step_ms"] = (stepSeconds + paintSeconds) / n * 1000.0;
    state.counters["gpu_ops"] = (double) (s.frame->gpu->calls.load() - gpuBefore);
}
BENCHMARK(BM_PlacementDragStep)
    ->ArgNames({ "corner", "picture" })
    ->Args({ 0, 1000 })
    ->Args({ 1, 1000 })
    ->Args({ 0, 6000 })
    ->Args({ 1, 6000 })
    ->Unit(benchmark::kMillisecond);

} // namespace placementDragBench
