// Cost of rebuilding the preset strip's thumbnail list: every reload decodes
// each thumbnail again (a favourite reorder or a delete triggers one). 27
// presets with a 400 x 400 ".jpg" beside each, and 27 "VER3" presets with only
// their embedded thumbnail. Target: about 0.1 s for 27 presets (2-4 ms per
// JPEG). Runs under a private HOME; needs a display (xvfb-run).
#include "app/GenericAppComponent.h"
#include "app/PresetContainerFile.h"
#include "bench/support/PresetFolders.h"
#include "core/SxImageRgbaBytes.h"
#include "ui/panels/PresetImageList.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace presetStripBench
{

namespace
{
    // Both folder builders write this many presets, and runReload checks the finished list against
    // it and divides by it, so the three must share the one constant.
    constexpr int presetCount = 27;

    class BenchFrame : public GenericAppComponent
    {
    public:
        BenchFrame() { profile.productName = "Tessaryn Art"; }
    };

    struct Environment : bench::PresetBenchEnvironment<BenchFrame>
    {
        Environment() : PresetBenchEnvironment("preset-strip-bench", bench::RuntimeFolder::inherited) {}
    };

    // Built on the first call and then shared, so both benchmarks put their list into the same
    // frame.
    Environment& environment()
    {
        static Environment env;
        return env;
    }

    // Draws a 400 x 400 raster that differs per seed: at x = 0, y = 0, seed 1 gives the bytes 255,
    // 13, 0, 1. The caller owns the result and must release() it.
    SxImageRgbaBytes* makePhoto(int seed)
    {
        auto* raster = new SxImageRgbaBytes(400, 400);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
            {
                auto* pixel = raster->getRow(y) + x * 4;
                pixel[0] = 255;
                pixel[1] = (uint8_t) ((x * 7 + seed * 13) & 255);
                pixel[2] = (uint8_t) ((y * 5 + x) & 255);
                // x ^ y reaches 511, so the cast keeps only the low eight bits and the pattern
                // wraps.
                pixel[3] = (uint8_t) ((x ^ y) + seed);
            }
        return raster;
    }

    juce::File besideFolder()
    {
        // The static initialiser writes the files once per process; later calls return the same
        // folder, however often the benchmark function is re-entered.
        static const juce::File folder = [] {
            auto result = environment().makePresetFolder("BesideJpeg");
            for (int i = 0; i < presetCount; ++i)
            {
                juce::Image picture(juce::Image::ARGB, 400, 400, true);
                // The largest index gives 26 * 9 = 234, which still fits the 8-bit channel.
                picture.clear(picture.getBounds(), juce::Colour((juce::uint8) (i * 9), 120, 200));
                {
                    juce::Graphics g(picture);
                    g.setColour(juce::Colours::white);
                    g.drawEllipse(40.0f, 40.0f, 320.0f, 320.0f, 12.0f);
                }
                // Padding to two digits, "00 Preset" to "26 Preset", makes name order match number
                // order.
                bench::writePresetWithJpeg(result, juce::String(i).paddedLeft('0', 2) + " Preset", picture);
            }
            return result;
        }();
        return folder;
    }

    juce::File embeddedFolder()
    {
        static const juce::File folder = [] {
            auto result = environment().makePresetFolder("Embedded");
            SxPropertySet set;
            set.setValue("key", "value");
            for (int i = 0; i < presetCount; ++i)
            {
                auto* photo = makePhoto(i);
                writeContainerFile(result.getChildFile(juce::String(i).paddedLeft('0', 2) + " Preset.pre"), set, photo);
                photo->release();
            }
            return result;
        }();
        return folder;
    }

    // The folder arrives as an argument, so its presets are already written before the timed loop
    // starts.
    void runReload(benchmark::State& state, const juce::File& folder)
    {
        auto& env = environment();
        PresetImageList list(folder.getFileName(), false);
        env.frame->addAndMakeVisible(list);
        list.setBounds(0, 0, 1024, 128);
        double totalMs = 0.0;
        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            list.reload();
            totalMs += juce::Time::getMillisecondCounterHiRes() - start;
            benchmark::DoNotOptimize(list.getButtons().size());
        }
        // A list with missing buttons would have timed less work, so its figures are rejected.
        if (list.getButtons().size() != presetCount)
            state.SkipWithError("the list did not show every preset");
        // Guards the division; 10 reloads taking 810 ms in total give 810 / (10 * 27) = 3 ms per
        // preset.
        if (state.iterations() > 0)
            state.counters["ms_per_preset"] = totalMs / ((double) state.iterations() * presetCount);
        // The list is a local and the frame outlives it, so it is detached before it goes out of
        // scope.
        env.frame->removeChildComponent(&list);
    }

    void reloadWithJpegBeside(benchmark::State& state) { runReload(state, besideFolder()); }
    void reloadWithEmbeddedThumbnails(benchmark::State& state) { runReload(state, embeddedFolder()); }
}

BENCHMARK(reloadWithJpegBeside)->Unit(benchmark::kMillisecond);
BENCHMARK(reloadWithEmbeddedThumbnails)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

} // namespace presetStripBench
