// The speech bubble's text render, which runs on every keystroke in its
// editor: renderText on a 1024 x 768 picture with an 800 x 500 text area, for
// texts of 2, 40 and 400 characters, fit retries included, beside a plain
// copy of the picture (the floor every render pays) in the same run.
// Goals: the 40-character render within 3 x the 2-character one, the
// 400-character one within 6 x.
#include "bench/support/BenchFramework.h"
#include "bench/support/PeerTiming.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/SxBubbleItem.h"
#include "ui/kit/SxComboBoxLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>

namespace bubbleTextRenderBench
{

namespace
{
juce::String benchText(int length)
{
    const juce::String words = "Speech bubbles say what the picture means ";
    juce::String text;
    while (text.length() < length)
        text << words;
    return text.substring(0, length).trim();
}

std::unique_ptr<SxBubbleItem> makeBenchBubble()
{
    bench::ensureFramework();

    auto bubble = std::make_unique<SxBubbleItem>();
    auto* picture = new SxImageRgbaBytes(1024, 768);
    picture->fill(0xffffffffu);
    bubble->image = picture;
    bubble->textArea = SxRect(112.0f, 134.0f, 911.0f, 633.0f);
    bubble->centre = { 512.0f, 384.0f };
    bubble->size = { 1024.0f, 768.0f };
    const auto& installed = sxGetInstalledFonts();
    for (int i = 0; i < installed.size(); ++i)
        if (installed.getReference(i).getTypefaceName() == "DejaVu Sans")
            bubble->fontIndex = i;
    return bubble;
}

// The machine is shared: besides the means, the fastest of the run's
// iterations of each step, and the ratios of those, which load disturbs least.
void BM_BubbleTextRender(benchmark::State& state)
{
    auto bubble = makeBenchBubble();
    const int lengths[] = { 2, 40, 400 };
    const juce::String texts[] = { benchText(lengths[0]), benchText(lengths[1]), benchText(lengths[2]) };
    for (const auto& text : texts) // the glyphs' first drawing is not what a keystroke costs
    {
        bubble->text = text;
        bubble->renderText();
    }

    double renderSeconds[3] = {}, fastestRender[3] = { 1e9, 1e9, 1e9 };
    int retries[3] = {};
    double copySeconds = 0.0, fastestCopy = 1e9;
    for (auto _ : state)
    {
        for (int i = 0; i < 3; ++i)
        {
            bubble->text = texts[i];
            const double seconds = bench::secondsOf([&] { bubble->renderText(); });
            renderSeconds[i] += seconds;
            fastestRender[i] = std::min(fastestRender[i], seconds);
            retries[i] = bubble->lastFitRetries;
        }
        const double seconds = bench::secondsOf([&] { bubble->image->clone()->release(); });
        copySeconds += seconds;
        fastestCopy = std::min(fastestCopy, seconds);
        benchmark::ClobberMemory();
    }

    const double n = (double) state.iterations();
    const char* names[] = { "render_2_ms", "render_40_ms", "render_400_ms" };
    const char* fastestNames[] = { "fastest_2_ms", "fastest_40_ms", "fastest_400_ms" };
    const char* againstCopy[] = { "fastest_2_over_copy", "fastest_40_over_copy", "fastest_400_over_copy" };
    const char* retryNames[] = { "retries_2", "retries_40", "retries_400" };
    for (int i = 0; i < 3; ++i)
    {
        state.counters[names[i]] = renderSeconds[i] * 1000.0 / n;
        state.counters[fastestNames[i]] = fastestRender[i] * 1000.0;
        state.counters[againstCopy[i]] = fastestRender[i] / fastestCopy;
        state.counters[retryNames[i]] = retries[i];
    }
    state.counters["copy_ms"] = copySeconds * 1000.0 / n;
    state.counters["fastest_copy_ms"] = fastestCopy * 1000.0;
    state.counters["ratio_40_to_2"] = fastestRender[1] / fastestRender[0];
    state.counters["ratio_400_to_2"] = fastestRender[2] / fastestRender[0];
}
}

BENCHMARK(BM_BubbleTextRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace bubbleTextRenderBench
