// The crop pane for a 6000 x 4000 photo: its opening (the raw copy read,
// the rescale to 1.5 times the display and the conversion to a framework
// image, each timed apart, then the whole pane built over the read photo,
// with the peak resident memory), one paint of the 600-px pane while a corner
// is dragged (the framework's software renderer), and Apply's cut of a
// 3000 x 2000 rectangle out of the full-size original.
// Targets: opening under 0.5 s, a paint under 8 ms (drags at 60 Hz), the cut
// under 50 ms.
#include "app/GenericAppComponent.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/ResidentMemory.h"
#include "core/SxApplicationFolder.h"
#include "core/SxImageRgbaBytes.h"
#include "ui/panels/CropController.h"
#include "ui/panels/CropInsideComponent.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cropPaneBench
{

namespace
{
    constexpr int photoWidth = 6000, photoHeight = 4000;
    constexpr int paneSide = 600;
    const char* const rawName = "origBeforeEdit.tmp";

    // A private home holding the raw copy of a structured 6000 x 4000 photo.
    struct Scene
    {
        Scene()
        {
            bench::ensureFramework();
            bench::usePrivateRuntime(home.folder);
            // The raw copy lives in the program's folder, which its name picks.
            setProductNameSource([] { return juce::String("Tessaryn Art"); });

            photo.reset(new SxImageRgbaBytes(photoWidth, photoHeight));
            for (int y = 0; y < photoHeight; ++y)
            {
                auto* row = photo->getRow(y);
                for (int x = 0; x < photoWidth; ++x, row += 4)
                {
                    row[0] = 255;
                    row[1] = (uint8_t) (x * 7);
                    row[2] = (uint8_t) (y * 5);
                    row[3] = (uint8_t) (((x / 64 + y / 64) & 1) ? 220 : 30);
                }
            }
            ready = photo->saveRawFile(rawName);
        }

        std::unique_ptr<CropController> makePane(SxImageRgbaBytes* image) const
        {
            auto pane = std::make_unique<CropController>();
            pane->setImage(image);
            pane->setBounds(0, 0, paneSide, paneSide);
            pane->buildUI();
            return pane;
        }

        bench::TemporaryHome home { "crop-pane-home", "cfg" };
        SxOwned<SxImageRgbaBytes> photo;
        bool ready = false;
    };

    Scene& scene()
    {
        static Scene instance;
        return instance;
    }

    void openingRawRead(benchmark::State& state)
    {
        auto& s = scene();
        if (! s.ready)
            return state.SkipWithError("the raw copy could not be written");
        for (auto _ : state)
        {
            SxOwned<SxImageRgbaBytes> original(new SxImageRgbaBytes());
            if (! original->loadRawFile(rawName, false))
                return state.SkipWithError("the raw copy could not be read");
            benchmark::DoNotOptimize(original->pixels);
        }
        state.counters["peakMB"] = bench::peakResidentMegabytes();
    }

    void openingRescale(benchmark::State& state)
    {
        auto& s = scene();
        const auto pane = s.makePane(s.photo.get());
        const auto& preview = pane->getCropArea()->getPreviewImage();
        for (auto _ : state)
        {
            auto scaled = CropInsideComponent::rescalePhoto(*s.photo, preview.getWidth(), preview.getHeight());
            benchmark::DoNotOptimize(scaled.get());
        }
        state.SetLabel((juce::String(preview.getWidth()) + " x " + juce::String(preview.getHeight()) + " preview").toStdString());
    }

    void openingConversion(benchmark::State& state)
    {
        auto& s = scene();
        const auto pane = s.makePane(s.photo.get());
        const auto& preview = pane->getCropArea()->getPreviewImage();
        const auto scaled = CropInsideComponent::rescalePhoto(*s.photo, preview.getWidth(), preview.getHeight());
        for (auto _ : state)
        {
            auto image = CropInsideComponent::toFrameworkImage(*scaled);
            benchmark::DoNotOptimize(image.getPixelData());
        }
    }

    // What the crop button waits for: the raw read and the pane built over it.
    void openingWhole(benchmark::State& state)
    {
        auto& s = scene();
        for (auto _ : state)
        {
            SxOwned<SxImageRgbaBytes> original(new SxImageRgbaBytes());
            if (! original->loadRawFile(rawName, false))
                return state.SkipWithError("the raw copy could not be read");
            auto pane = s.makePane(original.get());
            benchmark::DoNotOptimize(pane.get());
        }
        state.counters["peakMB"] = bench::peakResidentMegabytes();
    }

    // The pane painted whole, as the worst drag step repaints it, with the
    // rectangle part way through a corner drag.
    void paintDuringCornerDrag(benchmark::State& state)
    {
        auto& s = scene();
        const auto pane = s.makePane(s.photo.get());
        pane->getCropArea()->setNormalisedCropRect(0.17f, 0.22f, 0.81f, 0.77f);
        juce::Image target(juce::Image::ARGB, paneSide, paneSide, true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g(target);
            pane->paintEntireComponent(g, false);
        }
    }

    void applyCut(benchmark::State& state)
    {
        auto& s = scene();
        const SxRect half(0.25f, 0.25f, 0.75f, 0.75f);
        for (auto _ : state)
        {
            auto cut = FrameCrop::cutCropFromOriginal(*s.photo, half);
            if (cut == nullptr || cut->width != 3000 || cut->height != 2000)
                return state.SkipWithError("the cut is not 3000 x 2000");
            benchmark::DoNotOptimize(cut->pixels);
        }
    }
}

BENCHMARK(openingRawRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(openingRescale)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(openingConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(openingWhole)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(paintDuringCornerDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(applyCut)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace cropPaneBench
