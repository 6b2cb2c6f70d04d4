#include "core/SxImageRgbaBytes.h"
#include "core/SxResourceArchive.h"
#include "app/GenericAppComponent.h"
#include "imaging/blur/SxAnisotropicSmoothing.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace frameworkServicesBench
{

namespace
{
// Answers the product's name, so the archive read is "Tessaryn Art.bin".
class BenchFrame : public GenericAppComponent
{
public:
    BenchFrame() { profile.productName = "Tessaryn Art"; }
};
} // namespace

// Loading the archive index beside the program and reading one item.
static void BM_ArchiveIndexAndRead(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchFrame frame;
    for (auto _ : state)
    {
        loadResourceArchiveIndex();
        juce::MemoryBlock block;
        appendResourceArchiveItem("Archive", "about.txt", block);
        benchmark::DoNotOptimize(block.getData());
        if (block.getSize() == 0)
            state.SkipWithError("the archive item is missing");
    }
}
BENCHMARK(BM_ArchiveIndexAndRead)->Unit(benchmark::kMicrosecond);

// The CPU path of the tensor smoothing on 1000 x 750.
static void BM_SmoothAnisotropic1000x750(benchmark::State& state)
{
    SxImageRgbaBytes source(1000, 750);
    for (int y = 0; y < 750; ++y)
        for (int x = 0; x < 1000; ++x)
        {
            uint8_t* p = source.getRow(y) + x * 4;
            p[0] = 255;
            p[1] = (uint8_t) ((x * 3 + y) & 255);
            p[2] = (uint8_t) (((x / 40 + y / 40) & 1) * 200);
            p[3] = (uint8_t) ((x ^ y) & 255);
        }
    for (auto _ : state)
    {
        SxImageRgbaBytes image(source);
        smoothAnisotropic(image, 60.0f, 0.8f, 30.0f, 1.0f, nullptr, nullptr);
        benchmark::DoNotOptimize(image.getPixels());
    }
}
BENCHMARK(BM_SmoothAnisotropic1000x750)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace frameworkServicesBench
