// The image well loading a 6000 x 4000 JPEG (written by the benchmark with
// the program's own JPEG writer on libjpeg-turbo): decode, 300-pixel bilinear
// reduction and the 200 x 200 box-average thumbnail, for one listener and for
// two (the file is loaded once per listener). Target: about 0.3 s a listener.
#include "core/SxImageFileLoader.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxJpegImageFormat.h"
#include "ui/kit/SxCustomImageComponent.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void ensureJuce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(juce);
}

struct CountingListener : SxCustomImageComponentCallback
{
    void customImageLoaded(SxImageRgbaBytes* image, juce::String) override
    {
        if (image != nullptr)
            ++loads;
    }
    int loads = 0;
};

juce::File photoFile()
{
    static const juce::File file = []
    {
        ensureJuce();
        auto made = juce::File::createTempFile(".jpg");
        juce::Image image(juce::Image::RGB, 6000, 4000, false, juce::SoftwareImageType());
        {
            juce::Graphics g(image);
            g.setGradientFill(juce::ColourGradient(juce::Colours::orange, 0, 0, juce::Colours::darkblue, 6000, 4000,
                                                   false));
            g.fillAll();
            g.setColour(juce::Colours::white);
            for (int i = 0; i < 200; ++i)
                g.drawLine((float) (i * 30), 0.0f, (float) (6000 - i * 30), 4000.0f, 3.0f);
        }
        juce::FileOutputStream out(made);
        SxJpegImageFormat format;
        format.setQuality(0.9f);
        format.writeImageToStream(image, out);
        return made;
    }();
    return file;
}
}

static void BM_ImageWellLoad(benchmark::State& state)
{
    const auto file = photoFile();
    SxCustomImageComponent well("well", "Image");
    std::vector<CountingListener> listeners((size_t) state.range(0));
    for (auto& listener : listeners)
        well.listeners.add(&listener);
    for (auto _ : state)
        well.loadFromFile(file, true);
    state.counters["listeners"] = (double) listeners.size();
    if (listeners.empty() || listeners[0].loads == 0)
        state.SkipWithError("the photo did not load");
}
BENCHMARK(BM_ImageWellLoad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The decode alone, for comparison.
static void BM_ImageWellDecodeOnly(benchmark::State& state)
{
    const auto file = photoFile();
    for (auto _ : state)
        if (auto* image = loadImageFile(file))
            image->release();
}
BENCHMARK(BM_ImageWellDecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
