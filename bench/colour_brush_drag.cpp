// The colour brush dragged over a paint image of 12 MP (4000 x 3000) and of
// 1000 x 750, at brush sizes 40 and 250 (the argument): 200 drag events on a
// 1000 x 750 canvas at zoom 1, each two dab spacings (the owner's spacing is
// a fifth of the stamp width) long, in rows over the canvas. The owner maps
// points unchanged, so both paint images get the same dabs at the same
// places; only their size differs. No frame is registered, so nothing
// re-renders: the figures are the tool's own.
//
// Per drag event, for each paint image:
//   stamp_ms_*     the canvas routing the event to the tool and the dabs;
//   preview_ms_*   the canvas painted into a picture clipped to the event's
//                  rectangle while the pointer is down, the paint image drawn
//                  over it (its kept copy brought up to date first);
//   ratio_event_12mp_small  (stamp + preview) at 12 MP over 1000 x 750; goal
//                  at most 1.5.
// Peers in the same run, on the same dabs of the 12 MP image:
//   opencv_ms      per event, cv::circle (anti-aliased) into a copy of each
//                  dab's rectangle blended back with cv::addWeighted at the
//                  brush's strength; ratio_stamp_opencv (goal: at most 2);
//                  the same on one thread of OpenCV's pool (the dab rows are
//                  split over it): *_one_thread;
//   mask_brush_ms  per event, the mask brush tool (SxBrushTool) on a 12 MP
//                  mask with the same events and spacing; ratio_stamp_mask_brush.
#include "app/GenericAppDocument.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/BenchRasters.h"
#include "bench/support/CanvasPointer.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxBrush.h"
#include "tools/SxBrushTool.h"
#include "tools/SxColorBrushTool.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace colourBrushDragBench
{

namespace
{
    constexpr int colourCanvasWidth = 1000, colourCanvasHeight = 750;
    constexpr int colourLargeWidth = 4000, colourLargeHeight = 3000;
    constexpr int colourDragEvents = 200;
    constexpr float colourBrushStrength = 0.5f;

    using bench::Clock;
    using bench::secondsSince;

    // Rows across the canvas, a margin of half the brush inside its edges,
    // starting over at the top when they reach the bottom.
    juce::Point<float> colourPathPoint(int event, float step, float brushSize)
    {
        const float margin = brushSize / 2.0f + 4.0f;
        const float usable = (float) colourCanvasWidth - 2.0f * margin;
        const int perRow = std::max(1, (int) (usable / step));
        const int rowCount = std::max(1, (int) (((float) colourCanvasHeight - 2.0f * margin) / step) + 1);
        const int row = (event / perRow) % rowCount, along = event % perRow;
        const float x = row % 2 == 0 ? margin + (float) along * step : margin + (float) (perRow - along) * step;
        return { std::round(x), std::round(margin + (float) row * step) };
    }

    class PaintOwner : public SxColorBrushToolCallback
    {
    public:
        SxPoint mapPoint(const SxPoint& point) override { return point; }
        float getDabSpacing(float stampWidth) override { return stampWidth / 5.0f; }
        SxImageRgbaBytes* getPaintImage() override { return paint; }
        SxImageRgbaBytes* paint = nullptr;   // not owned
    };

    class MaskOwner : public SxBrushToolCallback
    {
    public:
        SxImageAlphaByte* getMaskImage() override { return mask; }
        float getDabSpacing(float stampWidth) override { return stampWidth / 5.0f; }
        SxImageAlphaByte* mask = nullptr;   // not owned
    };

    struct ColourScene
    {
        ColourScene()
        {
            bench::ensureFramework();
            photo = bench::makePatternPhoto(colourCanvasWidth, colourCanvasHeight);
            large = new SxImageRgbaBytes(colourLargeWidth, colourLargeHeight);
            small = new SxImageRgbaBytes(colourCanvasWidth, colourCanvasHeight);
            large->clear();
            small->clear();
            mask = new SxImageAlphaByte(colourLargeWidth, colourLargeHeight);
            std::memset(mask->getRowPointer(0), 0, (size_t) colourLargeWidth * colourLargeHeight);
            canvas = std::make_unique<GenericAppDocument>();
            canvas->setSize(colourCanvasWidth, colourCanvasHeight);
            canvas->setImage(photo);
            canvas->setZoomAndOffsets(1.0f, 0.0f, 0.0f);
            colourTool = std::make_unique<SxColorBrushTool>("colourBrush", juce::Image(), juce::Image(), juce::Image(),
                                                            false);
            colourTool->callback = &paintOwner;
            maskTool = std::make_unique<SxBrushTool>("maskBrush", juce::Image(), juce::Image(), juce::Image(), SxBrushMode::paint);
            maskTool->callback = &maskOwner;
            maskTool->hideMaskOverlay = true;
            maskOwner.mask = mask;
        }
        ~ColourScene()
        {
            use(nullptr);
            colourTool.reset();
            maskTool.reset();
            canvas.reset();
            photo->release();
            large->release();
            small->release();
            mask->release();
        }

        void use(SxTool* tool)
        {
            if (current != nullptr)
                current->setActive(false);
            canvas->setCurrentTool(tool);
            current = tool;
            if (tool != nullptr)
            {
                tool->setDocument(canvas.get());
                tool->setActive(true);
            }
        }

        SxImageRgbaBytes* photo = nullptr;
        SxImageRgbaBytes* large = nullptr;
        SxImageRgbaBytes* small = nullptr;
        SxImageAlphaByte* mask = nullptr;
        std::unique_ptr<GenericAppDocument> canvas;
        PaintOwner paintOwner;
        MaskOwner maskOwner;
        std::unique_ptr<SxColorBrushTool> colourTool;
        std::unique_ptr<SxBrushTool> maskTool;
        SxTool* current = nullptr;
    };

    ColourScene& colourScene()
    {
        static auto* s = new ColourScene();
        return *s;
    }

    struct StrokeTimes
    {
        double stamp = 0.0, preview = 0.0;
    };

    // One stroke of the tool now current; with a picture, the canvas is
    // painted after each event into the event's rectangle.
    StrokeTimes dragStroke(ColourScene& s, float step, float brushSize, juce::Image* picture)
    {
        StrokeTimes times;
        bench::CanvasPointer pointer(*s.canvas);
        pointer.press(colourPathPoint(0, step, brushSize));
        const float reach = brushSize / 2.0f + 4.0f;
        for (int i = 1; i <= colourDragEvents; ++i)
        {
            const auto from = colourPathPoint(i - 1, step, brushSize), to = colourPathPoint(i, step, brushSize);
            auto start = Clock::now();
            pointer.drag(to);
            times.stamp += secondsSince(start);
            if (picture == nullptr)
                continue;
            start = Clock::now();
            {
                juce::Graphics g(*picture);
                g.reduceClipRegion(juce::Rectangle<float>(from, to).expanded(reach).getSmallestIntegerContainer());
                s.canvas->paintEntireComponent(g, false);
            }
            times.preview += secondsSince(start);
        }
        pointer.release(colourPathPoint(colourDragEvents, step, brushSize));
        return times;
    }

    // The dabs the colour brush stamps along the same stroke (spacing s).
    std::vector<cv::Point2f> colourStrokeDabs(float step, float brushSize, float s)
    {
        std::vector<cv::Point2f> dabs;
        auto last = colourPathPoint(0, step, brushSize);
        dabs.emplace_back(last.x, last.y);
        for (int i = 1; i <= colourDragEvents; ++i)
        {
            const auto c = colourPathPoint(i, step, brushSize);
            const float d = last.getDistanceFrom(c);
            if (d < s)
                continue;
            const int n = (int) (d / s);
            for (int k = 1; k <= n; ++k)
            {
                const float t = (float) k * s / d;
                dabs.emplace_back(last.x + (c.x - last.x) * t, last.y + (c.y - last.y) * t);
            }
            last = c;
        }
        return dabs;
    }

    double openCvStamping(cv::Mat& image, const std::vector<cv::Point2f>& dabs, float brushSize)
    {
        const int half = (int) brushSize / 2 + 3;
        const cv::Rect bounds(0, 0, image.cols, image.rows);
        const auto start = Clock::now();
        for (const auto& p : dabs)
        {
            const cv::Rect r = cv::Rect((int) p.x - half, (int) p.y - half, 2 * half + 1, 2 * half + 1) & bounds;
            cv::Mat roi = image(r);
            cv::Mat layer = roi.clone();
            cv::circle(layer, cv::Point((int) p.x - r.x, (int) p.y - r.y), (int) (brushSize / 2.0f),
                       cv::Scalar(255, 255, 0, 0), cv::FILLED, cv::LINE_AA);
            cv::addWeighted(roi, 1.0 - colourBrushStrength, layer, colourBrushStrength, 0.0, roi);
        }
        return secondsSince(start);
    }
}

static void BM_ColourBrushDrag(benchmark::State& state)
{
    auto& s = colourScene();
    const float brushSize = (float) state.range(0);
    s.colourTool->setBrushSize(brushSize);
    s.colourTool->setOpacity(colourBrushStrength);
    s.maskTool->setBrushSize(brushSize);
    s.maskTool->setOpacity(colourBrushStrength);
    auto* stamp = s.colourTool->getBrush()->getStamp(1.0f);
    const float spacing = (float) stamp->width / 5.0f;
    const float step = 2.0f * spacing;

    juce::Image picture(juce::Image::ARGB, colourCanvasWidth, colourCanvasHeight, true, juce::SoftwareImageType());
    cv::Mat peerImage(colourLargeHeight, colourLargeWidth, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const auto dabs = colourStrokeDabs(step, brushSize, spacing);
    StrokeTimes small, large;
    double openCv = 0.0, maskBrush = 0.0, largeOneThread = 0.0, openCvOneThread = 0.0;

    for (auto _ : state)
    {
        s.use(s.colourTool.get());
        s.paintOwner.paint = s.small;
        const auto a = dragStroke(s, step, brushSize, &picture);
        s.paintOwner.paint = s.large;
        const auto b = dragStroke(s, step, brushSize, &picture);
        small.stamp += a.stamp;
        small.preview += a.preview;
        large.stamp += b.stamp;
        large.preview += b.preview;

        openCv += openCvStamping(peerImage, dabs, brushSize);

        // The dab loops split rows over OpenCV's pool; on one thread too.
        const int threads = cv::getNumThreads();
        cv::setNumThreads(1);
        largeOneThread += dragStroke(s, step, brushSize, nullptr).stamp;
        openCvOneThread += openCvStamping(peerImage, dabs, brushSize);
        cv::setNumThreads(threads);

        s.use(s.maskTool.get());
        maskBrush += dragStroke(s, step, brushSize, nullptr).stamp;
        s.use(nullptr);
        benchmark::DoNotOptimize(s.large->getPixels());
        benchmark::DoNotOptimize(peerImage.data);
    }

    const double events = (double) state.iterations() * colourDragEvents;
    auto ms = [events](double seconds) { return seconds / events * 1000.0; };
    state.counters["stamp_ms_small"] = ms(small.stamp);
    state.counters["preview_ms_small"] = ms(small.preview);
    state.counters["stamp_ms_12mp"] = ms(large.stamp);
    state.counters["preview_ms_12mp"] = ms(large.preview);
    state.counters["ratio_event_12mp_small"] = (large.stamp + large.preview) / (small.stamp + small.preview);
    state.counters["opencv_ms"] = ms(openCv);
    state.counters["ratio_stamp_opencv"] = large.stamp / openCv;
    state.counters["stamp_ms_12mp_one_thread"] = ms(largeOneThread);
    state.counters["opencv_ms_one_thread"] = ms(openCvOneThread);
    state.counters["ratio_stamp_opencv_one_thread"] = largeOneThread / openCvOneThread;
    state.counters["mask_brush_ms"] = ms(maskBrush);
    state.counters["ratio_stamp_mask_brush"] = large.stamp / maskBrush;
    state.counters["dabs_per_event"] = (double) dabs.size() / colourDragEvents;
}
BENCHMARK(BM_ColourBrushDrag)->Arg(40)->Arg(250)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace colourBrushDragBench
