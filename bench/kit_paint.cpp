// Cost of repainting an effect page while its sliders move: a 256-px column
// of eleven labelled slider rows, two three-slice caption buttons and two
// rounded-rectangle buttons painted into an image with the software renderer
// (target: at most 3 ms a paint). The slider thumb comes through the image
// cache on every paint. Also the first build of the installed-font list that
// the combo box's font preview reads.
#include "bench/support/BenchFramework.h"
#include "ui/kit/SxComboBoxLookAndFeel.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxSlider.h"
#include "ui/kit/SxThreeImageButton.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>

namespace kitPaintBench
{

namespace
{
    constexpr int columnWidth = 256;

    const char* const captions[] = { "Detail",      "Detail Style", "Colorize Edges", "Stroke Length",
                                     "Lighten",     "Brighten",     "Smoothing",      "Edge Sharpen",
                                     "Color Boost", "Contrast",     "Light Strokes" };

    struct EffectColumn : SxComponent
    {
        EffectColumn() : SxComponent("benchColumn")
        {
            int y = 0;
            for (int i = 0; i < 11; ++i)
            {
                auto* row = new SxLabelSlider("benchSlider" + juce::String(i), this, captions[i], false);
                addAndMakeVisible(row);
                row->setBounds(0, y, columnWidth, 44);
                row->getSlider()->setValue(0.09 * i, juce::dontSendNotification);
                values[i] = (float) (0.09 * i);
                row->setValuePointer(&values[i]);
                rows.add(row);
                y += 44;
            }
            for (int i = 0; i < 2; ++i)
            {
                auto* button = new SxThreeImageButton("benchDone" + juce::String(i), i == 0 ? "Done" : "Apply", i == 1);
                addAndMakeVisible(button);
                button->setBounds(10 + i * 120, y + 8, 110, 27);
            }
            y += 44;
            for (int i = 0; i < 2; ++i)
            {
                auto* button = new SxRoundRectangleButton("benchFill" + juce::String(i), i == 0 ? "Fill" : "Clear", {},
                                                          6, sxPackColour(255, 250, 250, 250),
                                                          sxPackColour(255, 43, 179, 200), sxPackColour(255, 58, 63, 70),
                                                          sxPackColour(255, 27, 127, 144));
                addAndMakeVisible(button);
                button->setBounds(10 + i * 120, y + 8, 110, 26);
            }
            y += 44;
            setSize(columnWidth, y);
        }

        juce::Array<SxLabelSlider*> rows;
        float values[11] = {};
    };
}

static void BM_EffectColumnPaint(benchmark::State& state)
{
    bench::ensureFramework();
    EffectColumn column;
    juce::Image image(juce::Image::ARGB, column.getWidth(), column.getHeight(), true,
                      juce::SoftwareImageType());
    int step = 0;
    for (auto _ : state)
    {
        // One slider moves each paint, as under a drag.
        auto* slider = column.rows[step % 11]->getSlider();
        slider->setValue((step % 100) / 100.0, juce::dontSendNotification);
        ++step;

        juce::Graphics g(image);
        g.fillAll(juce::Colour(38, 41, 46));
        column.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelData());
    }
}
BENCHMARK(BM_EffectColumnPaint)->Unit(benchmark::kMillisecond);

// Runs once: the list is built on the first call of the process only.
static void BM_InstalledFontListFirstBuild(benchmark::State& state)
{
    bench::ensureFramework();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto& fonts = sxGetInstalledFonts();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        state.counters["fonts"] = (double) fonts.size();
    }
}
BENCHMARK(BM_InstalledFontListFirstBuild)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace kitPaintBench
