// The extra dialogs' costs, in the framework's software renderer: one frame of
// the slide-out panel's 306 x 612 container with 20 rows; a 20-pixel drag on
// the drawing surface (dabs, display update, repaint); replaying 50 strokes of
// 200 points into a 1400 x 500 mask; and the crop call-out on a 12 MP
// (4000 x 3000) source: the whole opening, its preview (goal: within 1.5 x of
// OpenCV's INTER_AREA resize to 900 x 675), a paint during a corner drag, and
// Apply's cut (goal: within 2 x of a memcpy of its rows).
#include "app/GenericAppComponent.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/PeerTiming.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "extras/wizards/CropWithRatioController.h"
#include "extras/wizards/CropWithRatioInsideComponent.h"
#include "extras/wizards/SxGenericSlideLayoutComponent.h"
#include "ui/kit/SxLayoutController.h"
#include "ui/panels/SxDrawOnCanvasComponent.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>

namespace extraDialogsBench
{

namespace
{
// Built on first use and then shared by the crop benchmarks, so its cost must fall outside their
// timed parts. Callers that hand an image over have to copy it. It is kept until the process ends.
const SxImageRgbaBytes& twelveMegapixelSource()
{
    static SxImageRgbaBytes* source = [] {
        auto* made = new SxImageRgbaBytes(4000, 3000);
        for (int y = 0; y < made->height; ++y)
        {
            auto* row = made->getRow(y);
            for (int x = 0; x < made->width; ++x)
            {
                row[x * 4] = 255;
                // The second and third bytes ramp across and down the image (x = 2000 gives 127),
                // while the fourth changes from pixel to pixel, so a resize has both smooth and
                // busy content to average.
                row[x * 4 + 1] = (uint8_t) (x * 255 / 4000);
                row[x * 4 + 2] = (uint8_t) (y * 255 / 3000);
                row[x * 4 + 3] = (uint8_t) ((x ^ y) & 0xff);
            }
        }
        return made;
    }();
    return *source;
}

// The frame the call-out reaches through getRegisteredFrame(): 1350 x 900,
// so the crop square is 600 and its preview 900 x 675.
class CropBenchFrame : public GenericAppComponent
{
public:
    CropBenchFrame()
    {
        profile.productName = "Tessaryn Art";
        setSize(1350, 900);
    }
};

// Builds a left-button event by hand. Both points are in the target's own coordinates, and downAt
// must stay the press point through a whole drag so the distance dragged comes out right.
juce::MouseEvent mouseAt(juce::Component& target, juce::Point<float> at, juce::Point<float> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                            1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downAt, now, 1, false);
}

// Ignores the crop it is handed; the benchmarks using it open and drag but do not apply.
struct CropBenchOwner : CropWithRatioControllerCallback
{
    bool cropApplied(CropWithRatioController*, SxImageRgbaBytes*) override { return false; }
};

void BM_CropCallOutOpeningBesideInterAreaResize(benchmark::State& state)
{
    bench::ensureFramework();
    CropBenchFrame frame;
    CropBenchOwner owner;
    const SxImageRgbaBytes reference(200, 100);
    const auto& source = twelveMegapixelSource();
    // Wraps the source's pixels without copying them. No row step is given, so the rows must be
    // packed at four bytes per pixel.
    const cv::Mat sourceMat(source.height, source.width, CV_8UC4, source.getPixels());
    cv::Mat resized;
    double ours = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        // The call-out takes its source over: each opening gets its own copy,
        // made outside the timing.
        auto* copy = new SxImageRgbaBytes(source);
        // Construction is left out of the timing, so open_ms covers the showCropCallOut call
        // alone.
        auto* controller = new CropWithRatioController(&owner);
        ours += bench::secondsOf([&] {
            controller->showCropCallOut(copy, SxRect(0.0f, 0.0f, 4000.0f, 3000.0f), &reference, &frame);
        });
        benchmark::DoNotOptimize(controller->getCallOutBox());
        // Deleted outside the timing and before the next opening, so call-outs do not pile up on
        // the frame.
        delete controller;
        // The destination is reused, so after the first iteration the resize no longer pays for
        // its allocation.
        peer += bench::secondsOf([&] { cv::resize(sourceMat, resized, cv::Size(900, 675), 0, 0, cv::INTER_AREA); });
    }
    bench::reportBeside(state, "open_ms", ours, "inter_area_ms", peer);
}
// The count is fixed because an opening also needs an untimed copy of 48,000,000 bytes.
BENCHMARK(BM_CropCallOutOpeningBesideInterAreaResize)->Unit(benchmark::kMillisecond)->Iterations(5);

// One step of a bottom-right corner drag, then the call-out's content painted
// whole, as the step repaints the crop over the preview.
void BM_CropPaintDuringCornerDrag(benchmark::State& state)
{
    bench::ensureFramework();
    CropBenchFrame frame;
    CropBenchOwner owner;
    const SxImageRgbaBytes reference(200, 100);
    auto* controller = new CropWithRatioController(&owner);
    controller->showCropCallOut(new SxImageRgbaBytes(twelveMegapixelSource()), SxRect(0.0f, 0.0f, 4000.0f, 3000.0f),
                                &reference, &frame);
    auto& inside = *controller->getInside();
    const auto start = inside.getCropRect();
    const juce::Point<float> corner(start.right, start.bottom);
    // One press serves the whole loop: the iterations are steps of a single drag, measured from
    // this corner.
    inside.mouseDown(mouseAt(inside, corner, corner));
    // A software image keeps the painting on the CPU whatever the platform's native image type is.
    juce::Image target(juce::Image::ARGB, controller->getWidth(), controller->getHeight(), true,
                       juce::SoftwareImageType());
    bool inwards = true;
    for (auto _ : state)
    {
        // The target alternates between the corner and a point 120 left and 60 up from it, so
        // successive steps ask for a different crop. Repeating one point could leave nothing to
        // update.
        const auto to = inwards ? corner - juce::Point<float>(120.0f, 60.0f) : corner;
        inside.mouseDrag(mouseAt(inside, to, corner));
        juce::Graphics g(target);
        controller->paintEntireComponent(g, false);
        inwards = !inwards;
    }
    // Ends the drag before the controller goes, and the controller is deleted while the frame,
    // owner and reference it was given still exist.
    inside.mouseUp(mouseAt(inside, corner, corner));
    delete controller;
}
BENCHMARK(BM_CropPaintDuringCornerDrag)->Unit(benchmark::kMillisecond);

void BM_SlidePanelFrameOfTwentyRows(benchmark::State& state)
{
    bench::ensureFramework();
    SxGenericSlideLayoutComponent panel("bench", "Rows");
    for (int i = 0; i < 20; ++i)
    {
        auto* row = new juce::TextButton("row" + juce::String(i));
        row->setSize(240, 30);
        panel.getLayoutColumn().addControl(row, false);
    }
    panel.setSize(256, 40);
    // Comes after the rows are added, so the panel is built with all twenty in place.
    panel.buildPanel();
    auto* container = panel.getContainer();
    // Sets the container straight to its measured size, so no slide has to run first.
    container->setSize(306, 612);
    juce::Image frame(juce::Image::ARGB, 306, 612, true);
    for (auto _ : state)
    {
        juce::Graphics g(frame);
        // Passing true ignores the component's own alpha level, so a partly faded container would
        // still be painted in full.
        container->paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_SlidePanelFrameOfTwentyRows)->Unit(benchmark::kMillisecond);

// Does nothing on a change, so the timings hold the surface's own work and none of a listener's.
struct SurfaceOwner : SxDrawOnCanvasComponentCallback
{
    void drawingChanged(juce::Component*, const SxDrawnStrokes&) override {}
};

void BM_DrawingSurfaceTwentyPixelDrag(benchmark::State& state)
{
    bench::ensureFramework();
    SurfaceOwner owner;
    SxImageAlphaByte mask(1400, 500);
    // Fills all 700,000 bytes in one run, which relies on rows without padding.
    std::fill(mask.pixels, mask.pixels + 1400 * 500, (uint8_t) 255);
    SxDrawOnCanvasComponent surface("bench", &owner);
    // Half the mask's size each way, so the surface and its 1400 x 500 mask differ in scale by
    // two.
    surface.setSize(700, 250);
    // The mask is declared before the surface and so outlives it, as the surface is given its
    // address.
    surface.setMask(&mask);
    juce::Image target(juce::Image::ARGB, 700, 250, true);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    float x = 20.0f;
    for (auto _ : state)
    {
        const juce::MouseEvent down(source, { x, 100.0f }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, &surface, &surface, juce::Time::getCurrentTime(), { x, 100.0f },
                                    juce::Time::getCurrentTime(), 1, false);
        surface.mouseDown(down);
        // Keeps the press point of the event above and moves 20 pixels right of it, which makes
        // one short horizontal stroke.
        const juce::MouseEvent drag(source, { x + 20.0f, 100.0f }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                                    0.0f, 0.0f, 0.0f, &surface, &surface, juce::Time::getCurrentTime(), { x, 100.0f },
                                    juce::Time::getCurrentTime(), 1, false);
        surface.mouseDrag(drag);
        juce::Graphics g(target);
        surface.paintEntireComponent(g, true);
        // Starts run 20, 45, 70 up to 620, then return to 20. The furthest drag ends at 640,
        // inside the 700-pixel surface.
        x = x > 600.0f ? 20.0f : x + 25.0f;
    }
}
BENCHMARK(BM_DrawingSurfaceTwentyPixelDrag)->Unit(benchmark::kMillisecond);

void BM_ReplayFiftyStrokes(benchmark::State& state)
{
    bench::ensureFramework();
    SurfaceOwner owner;
    SxImageAlphaByte mask(1400, 500);
    SxDrawOnCanvasComponent surface("bench", &owner);
    surface.setSize(700, 250);
    surface.setMask(&mask);
    SxDrawnStrokes strokes(50);
    // The points run from x = 10 to 686.6 and the strokes from y = 10 to 235.4, so all 10,000
    // points fall on the 700 x 250 surface.
    for (int s = 0; s < 50; ++s)
        for (int i = 0; i < 200; ++i)
            strokes[(size_t) s].push_back(SxPoint(10.0f + (float) i * 3.4f, 10.0f + (float) s * 4.6f));
    // Handing the strokes over happens once, before the loop, which leaves the replay alone in the
    // timing.
    surface.setStrokes(strokes);
    for (auto _ : state)
        surface.redrawStrokes();
}
BENCHMARK(BM_ReplayFiftyStrokes)->Unit(benchmark::kMillisecond);

void BM_CropPreviewBesideInterAreaResize(benchmark::State& state)
{
    bench::ensureFramework();
    const auto& source = twelveMegapixelSource();
    const cv::Mat sourceMat(source.height, source.width, CV_8UC4, source.getPixels());
    cv::Mat resized;
    double ours = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        // Measures the preview without the call-out around it. A crop square of 600 gives the 900
        // x 675 preview that the peer resizes to, so both produce the same number of pixels.
        ours += bench::secondsOf([&] { benchmark::DoNotOptimize(CropWithRatioController::makePreview(source, 600)); });
        peer += bench::secondsOf([&] { cv::resize(sourceMat, resized, cv::Size(900, 675), 0, 0, cv::INTER_AREA); });
    }
    bench::reportBeside(state, "preview_ms", ours, "inter_area_ms", peer);
}
BENCHMARK(BM_CropPreviewBesideInterAreaResize)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CropCutBesideRowMemcpy(benchmark::State& state)
{
    bench::ensureFramework();
    const auto& source = twelveMegapixelSource();
    // The edges are inclusive: columns 0 to 3999 and rows 750 to 2749 make 4000 x 2000 pixels, the
    // size of the peer's buffer.
    const SxRect cut(0.0f, 750.0f, 3999.0f, 2749.0f);
    SxImageRgbaBytes rows(4000, 2000);
    double ours = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        ours += bench::secondsOf([&] { benchmark::DoNotOptimize(CropWithRatioController::cutCrop(source, cut)); });
        peer += bench::secondsOf([&] {
            // The cut spans the full width, so its rows are contiguous and one copy of 32,000,000
            // bytes covers them. A narrower cut would need a copy per row.
            std::memcpy(rows.getPixels(), source.getRow(750), (size_t) 4000 * 2000 * 4);
            // Makes the compiler treat the copied bytes as used; nothing reads them, so the copy
            // could otherwise be dropped.
            benchmark::ClobberMemory();
        });
    }
    bench::reportBeside(state, "cut_ms", ours, "memcpy_ms", peer);
}
BENCHMARK(BM_CropCutBesideRowMemcpy)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

} // namespace extraDialogsBench
