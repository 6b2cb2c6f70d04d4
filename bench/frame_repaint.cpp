// One repaint of the product frame at 1280 x 800 in the framework's software
// renderer, as every 10 ms frame of the effect panel's slide repaints it: the
// effect panel open with its Adjust page (11 controls) and a 1501 x 1125 photo
// fitted into the canvas. Target: under 10 ms. Beside it, the repaint of the
// effect panel alone (the area a slide frame changes).
#include "app/GenericAppDocument.h"
#include "app/TessarynAppComponent.h"
#include "bench/support/BenchFramework.h"
#include "core/SxImageRgbaBytes.h"
#include "tests/support/MessageLoopWait.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace frameRepaintBench
{

namespace
{
    constexpr int frameWidth = 1280, frameHeight = 800;
    // A 4:3 photo larger than the preview box, fitted as an opened photo is.
    constexpr int photoWidth = 2000, photoHeight = 1500;

    bool writePhoto(const juce::File& file)
    {
        juce::Image photo(juce::Image::RGB, photoWidth, photoHeight, false);
        for (int y = 0; y < photoHeight; ++y)
            for (int x = 0; x < photoWidth; ++x)
                photo.setPixelAt(x, y, juce::Colour((juce::uint8) (x * 7), (juce::uint8) (y * 5),
                                                    (juce::uint8) (((x / 16 + y / 16) & 1) ? 220 : 30)));
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(0.9f);
        return out.openedOk() && jpeg.writeImageToStream(photo, out);
    }

    using testloop::runUntil;

    class BenchFrame : public TessarynAppComponent
    {
    public:
        BenchFrame()
        {
            setSize(frameWidth, frameHeight);
            initialise();
        }
        ~BenchFrame() override { prepareForShutdown(); }

        // No dialogs while the benchmark runs.
        void showImageFileProblem(const juce::String&, const juce::String&) override {}
    };

    struct Scene
    {
        Scene()
        {
            bench::ensureFramework();

            frame = std::make_unique<BenchFrame>();
            frame->buildUserInterface();
            frame->setupTooltips();
            frame->setSize(frameWidth, frameHeight);

            const auto file = home.folder.getChildFile("photo.jpg");
            ready = writePhoto(file) && frame->openImageFile(file, false)
                    && runUntil([this] { return ! FramePhotoWorkflow::isRenderThreadRunning() && ! frame->isPreviewRendering(); },
                                60000);
            if (auto* arrow = frame->getLayout().findFrameButton("leftArrowButton"))
                frame->controlChanged(arrow);
            ready = ready && runUntil([this] {
                        auto* panel = frame->getEffectControlComponent();
                        return panel != nullptr && panel->getX() == frameWidth - 256
                               && ! frame->isPreviewRendering();
                    }, 5000);
            if (auto* canvas = frame->getCanvas().getDocument())
                canvas->fitInWindow(false);
            runUntil([] { return false; }, 200);
        }

        ~Scene()
        {
            frame.reset();
        }

        bench::TemporaryHome home { "frame-repaint-home", "cfg" };
        std::unique_ptr<BenchFrame> frame;
        bool ready = false;
    };

    Scene& scene()
    {
        static auto* s = new Scene();
        return *s;
    }
}

static void BM_RepaintWholeFrame(benchmark::State& state)
{
    auto& s = scene();
    if (! s.ready)
    {
        state.SkipWithError("the frame could not open its photo");
        return;
    }
    if (auto* working = s.frame->getWorkingImage())
    {
        state.counters["imageWidth"] = working->width;
        state.counters["imageHeight"] = working->height;
    }
    bench::paintEveryIteration(state, *s.frame);
}
BENCHMARK(BM_RepaintWholeFrame)->Unit(benchmark::kMillisecond);

// One part of the frame on its own.
static void paintFramePart(benchmark::State& state, juce::Component* (*partOf)(BenchFrame&))
{
    auto& s = scene();
    auto* part = s.ready ? partOf(*s.frame) : nullptr;
    if (part == nullptr)
    {
        state.SkipWithError("the frame could not open its photo");
        return;
    }
    bench::paintEveryIteration(state, *part);
}

static void BM_RepaintEffectPanel(benchmark::State& state)
{
    paintFramePart(state, [](BenchFrame& frame) -> juce::Component* { return frame.getEffectControlComponent(); });
}
BENCHMARK(BM_RepaintEffectPanel)->Unit(benchmark::kMillisecond);

// The canvas alone: the fitted photo drawn scaled with medium resampling.
static void BM_RepaintCanvas(benchmark::State& state)
{
    paintFramePart(state, [](BenchFrame& frame) -> juce::Component* { return frame.getCanvas().getDocument(); });
}
BENCHMARK(BM_RepaintCanvas)->Unit(benchmark::kMillisecond);

} // namespace frameRepaintBench
