// The colour controls' costs: the 153 x 158 colour-space picture rebuilt for
// a new hue (target under 2 ms), the history row and the pro selector painted
// into an image (under 3 ms each), and the palette chooser shown over 100
// palettes (0.1 to 0.2 s).
#include "app/TessarynAppComponent.h"
#include "bench/support/BenchFramework.h"
#include "extras/wizards/SxColorPaletteList.h"
#include "extras/wizards/SxColourSelectorBase.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxColorPaletteFile.h"
#include "extras/wizards/SxColorSelectorPro.h"
#include "extras/wizards/SxLabelColorPickerWithColorHistory.h"
#include "ui/kit/SxPackedColour.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace colourControlsBench
{

namespace
{
    // Entry i gets red i * 9, green 255 - i * 7 and blue i * 3, so entry 2 is (18, 241, 6). The
    // casts wrap modulo 256; since 9 is odd, the red values alone keep up to 256 entries distinct.
    SxColourList fullHistory()
    {
        SxColourList list;
        for (int i = 0; i < ColorHistoryAddon::capacity; ++i)
            list.add(sxPackColour(255, (juce::uint8) (i * 9), (juce::uint8) (255 - i * 7), (juce::uint8) (i * 3)));
        return list;
    }

    // The product frame with its user interface, in a private home with 100
    // saved palettes.
    struct Scene
    {
        Scene()
        {
            bench::ensureFramework();
            frame = std::make_unique<TessarynAppComponent>();
            frame->setSize(1280, 800);
            frame->initialise();
            frame->buildUserInterface();
            history.setColours(fullHistory());
            // The write stands left of the &&, so each palette is attempted even after an earlier
            // one failed. The i == 0 case gets past the initial false, and from then on a single
            // failure keeps ready false.
            for (int i = 0; i < 100; ++i)
                ready = SxColorPaletteFile::write("Palette" + juce::String(i).paddedLeft('0', 3), fullHistory())
                        && (i == 0 || ready);
        }
        // The frame is told to shut down while it is still whole, and is destroyed here rather
        // than with the members.
        ~Scene()
        {
            frame->prepareForShutdown();
            frame.reset();
        }

        // Declared first, so the home exists before the frame is built and outlives it.
        bench::TemporaryHome home { "colour-controls-home", "cfg" };
        std::unique_ptr<TessarynAppComponent> frame;
        ColorHistoryAddon history;
        bool ready = false;
    };

    // Built on the first call and shared by the benchmarks that need it. It is held by a plain
    // pointer and not deleted, so no user interface is torn down during static destruction.
    Scene& scene()
    {
        static auto* s = new Scene();
        return *s;
    }
}

static void BM_ColourSpaceForNewHue(benchmark::State& state)
{
    bench::ensureFramework();
    SxColourSelectorBase selector(2 | 4 | 8, 4, 4);
    selector.setSize(236, 298);
    float hue = 0.0f;
    for (auto _ : state)
    {
        // Each pass sets a hue that differs from the last, in steps of 0.01 and back to 0 from
        // about 0.99, so no pass repeats the value already set.
        hue = hue >= 0.99f ? 0.0f : hue + 0.01f;
        selector.setHue(hue, false);
        // The pixel is read inside the timed loop, so a rebuild put off until the picture is asked
        // for is counted too.
        benchmark::DoNotOptimize(selector.getColourSpace()->getPicture().getPixelAt(10, 10));
    }
}
BENCHMARK(BM_ColourSpaceForNewHue)->Unit(benchmark::kMillisecond);

static void BM_PaintHistoryRow(benchmark::State& state)
{
    auto& s = scene();
    uint32_t colour = sxPackColour(255, 10, 20, 30);
    SxLabelColorPickerWithColorHistory row("tint", "Tint", &s.history, &colour, false, false);
    juce::Component column;
    column.setSize(256, 400);
    column.addAndMakeVisible(row);
    // Nothing here sizes the row itself, so the counter records the width at which it was painted.
    state.counters["width"] = row.getWidth();
    bench::paintEveryIteration(state, row);
}
BENCHMARK(BM_PaintHistoryRow)->Unit(benchmark::kMillisecond);

static void BM_PaintProSelector(benchmark::State& state)
{
    auto& s = scene();
    uint32_t colour = sxPackColour(255, 12, 34, 56);
    SxColorSelectorPro pro("pro", &s.history, nullptr, &colour, 2 | 4 | 8, 4, 4);
    juce::Component column;
    column.setSize(256, 400);
    column.addAndMakeVisible(pro);
    state.counters["width"] = pro.getWidth();
    bench::paintEveryIteration(state, pro);
}
BENCHMARK(BM_PaintProSelector)->Unit(benchmark::kMillisecond);

static void BM_ShowPaletteListOf100(benchmark::State& state)
{
    auto& s = scene();
    if (! s.ready || s.frame->getEffectControlComponent() == nullptr)
    {
        state.SkipWithError("no palettes or no effect controls to show them over");
        return;
    }
    for (auto _ : state)
    {
        // Building the list and showing it are both timed. The deletion falls in the pause, and
        // keeps lists from piling up between passes.
        auto* list = new SxColorPaletteList();
        list->showPaletteList(nullptr);
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowPaletteListOf100)->Unit(benchmark::kMillisecond);

} // namespace colourControlsBench
