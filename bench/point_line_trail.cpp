// The point-list line tool's trail while a long line is drawn: a line of
// 10,000 points (one a pixel) in 1,000 drag events of 10 pixels, running in
// rows 10 pixels apart across a 1200 x 1100 image at zoom 1. After every
// event the canvas is painted into a picture clipped to the view rectangle
// that the event repainted (the newest stretch grown by 10 pixels), as the
// window system would paint it.
//
// Counters: first_ms and last_ms, the mean paint of the first and of the
// last 100 events, and ratio_last_first (goal: at most 1.5, flat). Beside
// it, in the same run, the peer: OpenCV's anti-aliased polyline of the same
// newest stretch into a picture of the same clip (peer_ms, the last 100
// events), and ratio_last_peer.
#include "app/GenericAppDocument.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/BenchRasters.h"
#include "bench/support/CanvasPointer.h"
#include "core/SxImageRgbaBytes.h"
#include "tools/SxPointListLineTool.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace pointLineTrailBench
{

namespace
{
    constexpr int trailImageWidth = 1200, trailImageHeight = 1100;
    constexpr int trailEvents = 1000, trailStep = 10, trailWindow = 100;
    constexpr int trailRowLength = 1000;

    using bench::Clock;
    using bench::secondsSince;

    // The serpentine: rows of trailRowLength pixels, 10 pixels apart.
    juce::Point<float> trailPointAfter(int events)
    {
        const int travelled = events * trailStep;
        const int rowWithTurn = trailRowLength + trailStep;
        const int row = travelled / rowWithTurn, along = travelled % rowWithTurn;
        const float turn = along > trailRowLength ? (float) (along - trailRowLength) : 0.0f;
        const float y = 50.0f + (float) (row * trailStep) + turn;
        const float inRow = (float) std::min(along, trailRowLength);
        const float x = row % 2 == 0 ? 100.0f + inRow : 100.0f + (float) trailRowLength - inRow;
        return { x, y };
    }

    struct TrailScene
    {
        TrailScene()
        {
            bench::ensureFramework();
            photo = bench::makePatternPhoto(trailImageWidth, trailImageHeight);
            canvas = std::make_unique<GenericAppDocument>();
            canvas->setSize(trailImageWidth, trailImageHeight);
            canvas->setImage(photo);
            canvas->setZoomAndOffsets(1.0f, 0.0f, 0.0f);
            tool = std::make_unique<SxPointListLineTool>("pointListLine", juce::Image(), juce::Image(), juce::Image(),
                                                         (uint8_t) 0);
            tool->setDocument(canvas.get());
            canvas->setCurrentTool(tool.get());
            tool->setActive(true);
        }
        ~TrailScene()
        {
            tool->setActive(false);
            canvas->setCurrentTool(nullptr);
            tool.reset();
            canvas.reset();
            photo->release();
        }

        // The view rectangle an event from a to b repaints.
        juce::Rectangle<int> repaintedBy(juce::Point<float> a, juce::Point<float> b) const
        {
            return juce::Rectangle<float>(a, b).expanded(10.0f).getSmallestIntegerContainer().expanded(1);
        }

        SxImageRgbaBytes* photo = nullptr;
        std::unique_ptr<GenericAppDocument> canvas;
        std::unique_ptr<SxPointListLineTool> tool;
    };

    TrailScene& trailScene()
    {
        static auto* s = new TrailScene();
        return *s;
    }
}

static void BM_PointLineTrailPaint(benchmark::State& state)
{
    auto& s = trailScene();
    juce::Image picture(juce::Image::ARGB, trailImageWidth, trailImageHeight, true, juce::SoftwareImageType());
    cv::Mat peerPicture(trailImageHeight, trailImageWidth, CV_8UC4, cv::Scalar(60, 60, 60, 255));
    double first = 0.0, last = 0.0, peer = 0.0;
    size_t points = 0;

    for (auto _ : state)
    {
        bench::CanvasPointer pointer(*s.canvas);
        pointer.press(trailPointAfter(0));
        for (int i = 1; i <= trailEvents; ++i)
        {
            const auto from = trailPointAfter(i - 1), to = trailPointAfter(i);
            pointer.drag(to);
            const auto clip = s.repaintedBy(from, to);

            const auto start = Clock::now();
            {
                juce::Graphics g(picture);
                g.reduceClipRegion(clip);
                s.canvas->paintEntireComponent(g, false);
            }
            const double seconds = secondsSince(start);
            if (i <= trailWindow)
                first += seconds;
            else if (i > trailEvents - trailWindow)
            {
                last += seconds;
                const auto peerStart = Clock::now();
                cv::Mat region = peerPicture(cv::Rect(clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight())
                                                 & cv::Rect(0, 0, trailImageWidth, trailImageHeight));
                const cv::Point offset(clip.getX(), clip.getY());
                std::vector<cv::Point> stretch { cv::Point((int) from.x, (int) from.y) - offset,
                                                 cv::Point((int) to.x, (int) to.y) - offset };
                cv::polylines(region, stretch, false, cv::Scalar(128, 128, 128, 255), 3, cv::LINE_AA);
                cv::polylines(region, stretch, false, cv::Scalar(255, 255, 255, 255), 2, cv::LINE_AA);
                peer += secondsSince(peerStart);
            }
        }
        points = s.tool->getPoints().size();
        pointer.release(trailPointAfter(trailEvents));
        benchmark::DoNotOptimize(picture.getPixelAt(100, 50));
    }

    const double runs = (double) state.iterations() * trailWindow;
    state.counters["first_ms"] = first / runs * 1000.0;
    state.counters["last_ms"] = last / runs * 1000.0;
    state.counters["ratio_last_first"] = last / first;
    state.counters["peer_ms"] = peer / runs * 1000.0;
    state.counters["ratio_last_peer"] = last / peer;
    state.counters["points"] = (double) points;
}
BENCHMARK(BM_PointLineTrailPaint)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace pointLineTrailBench
