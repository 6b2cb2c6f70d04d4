// Costs of the layout column's passes over an effect page of 40 controls
// (plain rows, nested columns and triples): a stacking pass, a measure and
// one animated stacking pass that hands every control to the animator. Each
// runs inside one 10 ms animation frame, so it must stay far below that.
#include "bench/support/BenchFramework.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxLayoutController.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace layoutColumnBench
{

namespace
{
    juce::Component* makeRow(int height)
    {
        auto* c = new juce::Component();
        c->setSize(200, height);
        return c;
    }

    // 40 list entries: every fifth a nested column of three rows, every
    // seventh a triple, the others plain rows of varying height.
    struct Page
    {
        Page()
        {
            column.setSize(300, 800);
            for (int i = 0; i < 40; ++i)
            {
                if (i % 5 == 0)
                {
                    auto* nested = new SxLayoutComponent(true, false);
                    nested->setSize(280, 10);
                    nested->getController()->setSize(280, 100);
                    for (int j = 0; j < 3; ++j)
                        nested->addControl(makeRow(20), false);
                    nested->finishLayout();
                    column.addControl(nested, false);
                }
                else if (i % 7 == 0)
                {
                    column.getController()->addControlTriple(makeRow(34), makeRow(34), makeRow(34), false);
                }
                else
                {
                    column.addControl(makeRow(20 + (i % 4) * 5), false);
                    column.setSpaceAbove(column.getController()->getControls().getLast(), i % 3);
                }
            }
            column.finishLayout();
        }

        SxLayoutComponent column { false, true };
    };
}

static void BM_Relayout(benchmark::State& state)
{
    bench::ensureFramework();
    Page page;
    for (auto _ : state)
    {
        page.column.getController()->relayout();
        benchmark::DoNotOptimize(page.column.getController()->getTotalHeight());
    }
}
BENCHMARK(BM_Relayout)->Unit(benchmark::kMicrosecond);

static void BM_MeasureHeight(benchmark::State& state)
{
    bench::ensureFramework();
    Page page;
    for (auto _ : state)
    {
        page.column.getController()->measureHeight(true);
        benchmark::DoNotOptimize(page.column.getController()->getTotalHeight());
    }
}
BENCHMARK(BM_MeasureHeight)->Unit(benchmark::kMicrosecond);

static void BM_AnimatedPass(benchmark::State& state)
{
    bench::ensureFramework();
    Page page;
    auto* controller = page.column.getController();
    for (auto _ : state)
    {
        controller->animatedStackingPass(300, 9);
        state.PauseTiming();
        controller->getAnimator().cancelAllAnimations(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnimatedPass)->Unit(benchmark::kMicrosecond);

} // namespace layoutColumnBench
