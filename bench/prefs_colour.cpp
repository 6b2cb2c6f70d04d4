// One round of a colour drag in the preferences: the colour row reports a new
// background colour, the panel writes the four keys, saves the settings file
// and repaints the frame, which is then painted whole (1280 x 800, a
// 1500 x 1000 photo fitted into its canvas) in the software renderer.
// Target: under 16 ms a round, so the drag stays fluid.
#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "bench/support/BenchFramework.h"
#include "core/SxImageRgbaBytes.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxPreferenceComponent.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace prefsColourBench
{

namespace
{
// A frame with its canvas and a settings file in a temporary folder.
class BenchFrame : public GenericAppComponent
{
public:
    explicit BenchFrame(const juce::File& folder)
    {
        profile.productName = "Tessaryn Art";
        juce::PropertiesFile::Options options;
        options.applicationName = "Tessaryn Art";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        settings = std::make_unique<SxSettingsFile>(folder.getChildFile("Tessaryn Art.plist"), options);

        document = std::make_unique<GenericAppDocument>();
        getCanvas().canvas = document.get();
        addAndMakeVisible(*document);
        setSize(1280, 800);
        document->setBounds(0, 34, 1024, 616);
    }
    ~BenchFrame() override
    {
        getCanvas().canvas = nullptr;
        removeAllChildren();
    }

    SxSettingsFile* getMainSettings() override { return settings.get(); }

    std::unique_ptr<SxSettingsFile> settings;
    std::unique_ptr<GenericAppDocument> document;
};

struct Scene
{
    Scene()
    {
        bench::ensureFramework();
        folder = juce::File::createTempFile("prefs-colour-bench");
        folder.createDirectory();
        frame = std::make_unique<BenchFrame>(folder);

        photo = new SxImageRgbaBytes(1500, 1000);
        for (int y = 0; y < 1000; ++y)
        {
            auto* p = photo->getRow(y);
            for (int x = 0; x < 1500; ++x, p += 4)
            {
                p[0] = (uint8_t) ((x / 50 + y / 50) % 2 == 0 ? 255 : 90);
                p[1] = (uint8_t) x;
                p[2] = (uint8_t) y;
                p[3] = (uint8_t) (x ^ y);
            }
        }
        frame->document->setImage(photo);
        frame->document->fitInWindow(false);

        panel = std::make_unique<SxPreferenceComponent>();
        frame->addAndMakeVisible(*panel);
        panel->setBounds(415, 0, 450, 235);
        target = juce::Image(juce::Image::ARGB, 1280, 800, true, juce::SoftwareImageType());
    }
    ~Scene()
    {
        panel.reset();
        frame.reset();
        photo->release();
        folder.deleteRecursively();
    }

    juce::File folder;
    std::unique_ptr<BenchFrame> frame;
    std::unique_ptr<SxPreferenceComponent> panel;
    SxImageRgbaBytes* photo = nullptr;
    juce::Image target;
};

Scene& scene()
{
    static auto* s = new Scene();
    return *s;
}
}

static void BM_PreferencesColourRound(benchmark::State& state)
{
    auto& s = scene();
    auto* row = s.panel->getColourRow();
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        const auto colour = sxPackColour(255, (juce::uint8) step, (juce::uint8) (step * 3), 128);
        row->colourChanged(row->getPicker(), colour);
        juce::Graphics g(s.target);
        s.frame->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(s.target.getPixelAt(500, 400));
    }
}
BENCHMARK(BM_PreferencesColourRound)->Unit(benchmark::kMillisecond);

// The settings part alone: four keys stored and the file saved.
static void BM_PreferencesColourStoreAndSave(benchmark::State& state)
{
    auto& s = scene();
    auto* row = s.panel->getColourRow();
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        row->colourChanged(row->getPicker(), sxPackColour(255, (juce::uint8) step, 7, 9));
    }
}
BENCHMARK(BM_PreferencesColourStoreAndSave)->Unit(benchmark::kMillisecond);

} // namespace prefsColourBench
