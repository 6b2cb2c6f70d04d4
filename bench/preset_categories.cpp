// Cost of the category preset strip with 20 category folders (and the
// "Projects" tab): building it (listing the folders, one tab each, the first
// category's thumbnails), a refresh of the built strip (the list reloads),
// and a switch to another category. Each category holds 6 presets with a
// 400 x 400 ".jpg" beside each. Target: within the plain list's reload
// (bench_preset_strip, about 0.1 s for 27 presets). Runs under a private
// HOME; needs a display (xvfb-run).
#include "app/GenericAppComponent.h"
#include "bench/support/PresetFolders.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetManagerCategory.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace presetCategoriesBench
{

namespace
{
    constexpr int categoryCount = 20;
    constexpr int presetsPerCategory = 6;

    class BenchFrame : public GenericAppComponent
    {
    public:
        BenchFrame()
        {
            profile.productName = "Tessaryn Art";
            profile.usesPresetCategories = true;
            profile.showsProjectsCategory = true;
        }
    };

    struct Environment : bench::PresetBenchEnvironment<BenchFrame>
    {
        Environment() : PresetBenchEnvironment("preset-categories-bench", bench::RuntimeFolder::own)
        {
            makeCategories();
        }

        static void makeCategories()
        {
            for (int c = 0; c < categoryCount; ++c)
            {
                const auto folder = makePresetFolder("Category " + juce::String(c).paddedLeft('0', 2));
                for (int i = 0; i < presetsPerCategory; ++i)
                {
                    juce::Image picture(juce::Image::ARGB, 400, 400, true);
                    picture.clear(picture.getBounds(), juce::Colour((juce::uint8) (c * 12), (juce::uint8) (i * 40), 200));
                    bench::writePresetWithJpeg(folder, juce::String(i).paddedLeft('0', 2) + " Preset", picture);
                }
            }
        }

        std::unique_ptr<PresetManagerCategory> makeStrip()
        {
            auto made = frame->getPresets().createPresetStrip();
            std::unique_ptr<PresetManagerCategory> strip(dynamic_cast<PresetManagerCategory*>(made.release()));
            return strip;
        }

    };

    Environment& environment()
    {
        static Environment env;
        return env;
    }

    bool showsEveryTab(PresetManagerCategory& strip)
    {
        return strip.getTabRow() != nullptr && strip.getTabRow()->getNumSegments() == categoryCount + 1;
    }

    // A new strip: the frame makes it and refreshes it once, which builds it.
    void buildStrip(benchmark::State& state)
    {
        auto& env = environment();
        bool complete = true;
        for (auto _ : state)
        {
            auto strip = env.makeStrip();
            complete = complete && strip != nullptr && showsEveryTab(*strip);
            state.PauseTiming();
            strip.reset();
            state.ResumeTiming();
        }
        if (! complete)
            state.SkipWithError("the strip did not show every category");
    }

    void refreshBuiltStrip(benchmark::State& state)
    {
        auto& env = environment();
        auto strip = env.makeStrip();
        strip->selectTab(1);
        for (auto _ : state)
        {
            strip->refresh();
            benchmark::DoNotOptimize(strip->getPresetImageList()->getButtons().size());
        }
        if (strip->getPresetImageList()->getButtons().size() != presetsPerCategory)
            state.SkipWithError("the list did not show the category's presets");
    }

    void switchCategory(benchmark::State& state)
    {
        auto& env = environment();
        auto strip = env.makeStrip();
        int tab = 1;
        for (auto _ : state)
        {
            strip->selectTab(tab);
            tab = tab % categoryCount + 1;
        }
        if (strip->getPresetImageList()->getButtons().size() != presetsPerCategory)
            state.SkipWithError("the list did not show the category's presets");
    }
}

BENCHMARK(buildStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(refreshBuiltStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(switchCategory)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

} // namespace presetCategoriesBench
