// Costs of the canvas on a working image of 1501 x 1125, the size a photo is
// fitted to: (a) refreshing a 243 x 243 rectangle of the shown image's copy,
// beside a full refresh (target under 1 ms); (b) one whole paint of the image
// fitted into a 1000 x 700 canvas with shadow and checkerboard in the
// framework's software renderer (target under 16 ms, one 60 Hz frame of a
// pan drag); (c) retinting the mask overlay for a 243 x 243 rectangle, beside
// the whole mask.
#include "app/GenericAppDocument.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/BenchRasters.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace canvasPaintBench
{

namespace
{
    constexpr int imageWidth = 1501, imageHeight = 1125;
    const SxRect brushRect(600.0f, 400.0f, 842.0f, 642.0f); // 243 x 243

    SxImageRgbaBytes* makePhoto()
    {
        return bench::makePatternPhoto(imageWidth, imageHeight);
    }

    struct Scene
    {
        Scene()
        {
            bench::ensureFramework();
            photo = makePhoto();
            mask = new SxImageAlphaByte(imageWidth, imageHeight);
            for (int y = 0; y < imageHeight; ++y)
                for (int x = 0; x < imageWidth; ++x)
                    mask->getRowPointer(y)[x] = (uint8_t) ((x / 16 + y / 16) % 2 == 0 ? 200 : 0);
            canvas = std::make_unique<GenericAppDocument>();
            canvas->setSize(1000, 700);
            canvas->setImage(photo);
            canvas->fitInWindow(false);
        }
        ~Scene()
        {
            canvas.reset();
            photo->release();
            mask->release();
        }

        SxImageRgbaBytes* photo = nullptr;
        SxImageAlphaByte* mask = nullptr;
        std::unique_ptr<GenericAppDocument> canvas;
    };

    Scene& scene()
    {
        static auto* s = new Scene();
        return *s;
    }
}

static void BM_RefreshRectangleOfCopy(benchmark::State& state)
{
    auto& s = scene();
    juce::Image copy = toJuceImage(*s.photo);
    for (auto _ : state)
    {
        s.photo->copyToJuceImage(copy, brushRect, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RefreshRectangleOfCopy)->Unit(benchmark::kMicrosecond);

static void BM_RefreshWholeCopy(benchmark::State& state)
{
    auto& s = scene();
    juce::Image copy = toJuceImage(*s.photo);
    for (auto _ : state)
    {
        s.photo->copyToJuceImage(copy, SxRect(), true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RefreshWholeCopy)->Unit(benchmark::kMicrosecond);

// The refresh step of repaintImageRect on the canvas itself (no window, so
// nothing is flushed).
static void BM_RepaintImageRectRefresh(benchmark::State& state)
{
    auto& s = scene();
    for (auto _ : state)
        s.canvas->repaintImageRect(brushRect);
}
BENCHMARK(BM_RepaintImageRectRefresh)->Unit(benchmark::kMicrosecond);

static void BM_PaintFittedCanvas(benchmark::State& state)
{
    auto& s = scene();
    s.canvas->setMaskOverlay(nullptr);
    juce::Image target(juce::Image::ARGB, 1000, 700, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(target);
        s.canvas->paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_PaintFittedCanvas)->Unit(benchmark::kMillisecond);

static void BM_MaskOverlayRectangle(benchmark::State& state)
{
    auto& s = scene();
    s.canvas->setMaskOverlay(s.mask);
    for (auto _ : state)
        s.canvas->setMaskOverlay(s.mask, &brushRect);
    s.canvas->setMaskOverlay(nullptr);
}
BENCHMARK(BM_MaskOverlayRectangle)->Unit(benchmark::kMicrosecond);

static void BM_MaskOverlayWhole(benchmark::State& state)
{
    auto& s = scene();
    s.canvas->setMaskOverlay(s.mask);
    for (auto _ : state)
        s.canvas->setMaskOverlay(s.mask);
    s.canvas->setMaskOverlay(nullptr);
}
BENCHMARK(BM_MaskOverlayWhole)->Unit(benchmark::kMicrosecond);

} // namespace canvasPaintBench
