// Costs of the preset container: (a) writing a preset with the effect's
// settings and a 1501 x 1126 stack image (thumbnail, JPEG at 85, write,
// rename; target well under 50 ms); (b) reading the settings and loading them
// into the effect, for a typical preset (under 1 ms) and for a 5,119,999-byte
// one, the largest that loads on the message thread without the overlay
// (under 50 ms); (c) reading one thumbnail, as the strip does 27 times per
// reload (at most 4 ms each).
#include "app/PresetContainerFile.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/BenchRasters.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/effect/PresetResourceV2.h"
#include "layers/effect/TessarynEffect.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace presetIoBench
{

namespace
{
    constexpr int imageWidth = 1501, imageHeight = 1126;

    struct Scene
    {
        Scene()
        {
            bench::ensureFramework();
            folder = juce::File::createTempFile("preset-bench");
            folder.createDirectory();

            image = bench::makePatternPhoto(imageWidth, imageHeight);
            effect.saveSettings(settings, false);

            typical = folder.getChildFile("typical.pre");
            writeContainerFile(typical, settings, image);

            // One long value pads the "VER2" form to the byte.
            SxPropertySet padded(settings);
            padded.setString("padding", "x");
            const auto base = PresetResourceV2::write(padded).getSize();
            padded.setString("padding", juce::String::repeatedString("x", (int) (5119999 - base + 1)));
            const auto bytes = PresetResourceV2::write(padded);
            largest = folder.getChildFile("largest.pre");
            largest.replaceWithData(bytes.getData(), bytes.getSize());
        }

        ~Scene()
        {
            image->release();
            folder.deleteRecursively();
        }

        juce::File folder, typical, largest;
        SxImageRgbaBytes* image = nullptr;
        TessarynEffect effect;
        SxPropertySet settings;
    };

    Scene& scene()
    {
        static Scene s;
        return s;
    }

    void readAndLoad(benchmark::State& state, const juce::File& file)
    {
        auto& s = scene();
        for (auto _ : state)
        {
            SxPropertySet set;
            juce::String text;
            if (readContainerSettings(file, set, text) != ContainerContents::settings)
            {
                state.SkipWithError("the preset did not read");
                return;
            }
            s.effect.loadSettings(set, false);
        }
    }
}

static void BM_WritePreset(benchmark::State& state)
{
    auto& s = scene();
    const auto target = s.folder.getChildFile("written.pre");
    for (auto _ : state)
        if (! writeContainerFile(target, s.settings, s.image))
            state.SkipWithError("the write failed");
}
BENCHMARK(BM_WritePreset)->Unit(benchmark::kMillisecond);

static void BM_ReadTypicalPreset(benchmark::State& state) { readAndLoad(state, scene().typical); }
BENCHMARK(BM_ReadTypicalPreset)->Unit(benchmark::kMicrosecond);

static void BM_ReadLargestSynchronousPreset(benchmark::State& state) { readAndLoad(state, scene().largest); }
BENCHMARK(BM_ReadLargestSynchronousPreset)->Unit(benchmark::kMillisecond);

static void BM_ReadThumbnail(benchmark::State& state)
{
    const auto file = scene().typical;
    for (auto _ : state)
    {
        auto picture = readContainerThumbnail(file);
        if (! picture.isValid())
            state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_ReadThumbnail)->Unit(benchmark::kMicrosecond);

} // namespace presetIoBench
