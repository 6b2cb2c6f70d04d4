// Costs of one frame of the widget kit's animation: an animator tick that
// moves and fades 30 components followed by painting a 256 x 1000 panel of kit
// components with the software renderer (the user feels a frame that takes
// longer than the 10 ms tick), and one momentum tick of the scroller over a
// tall column.
#include "bench/support/BenchFramework.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxRoundedComponent.h"
#include "ui/kit/SxScroller.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace kitAnimationBench
{

namespace
{
    constexpr int panelWidth = 256;
    constexpr int panelHeight = 1000;
    constexpr int rowCount = 30;
    // Rows are 30 px high, leaving a 3 px gap. The last one starts at 10 + 29 * 33 = 967 and ends
    // at 997, just inside the panel's 1000 px.
    constexpr int rowPitch = 33;

    // An effect page's worth of kit components: a rounded body with 30 rows,
    // each a flat fill carrying a caption.
    struct Panel : SxComponent
    {
        Panel() : SxComponent("benchPanel")
        {
            setSize(panelWidth, panelHeight);
            auto* body = new SxRoundedComponent("benchBody", true, false, true);
            addAndMakeVisible(body);
            body->setBounds(getLocalBounds());

            for (int i = 0; i < rowCount; ++i)
            {
                auto* row = new SxColorComponent();
                // The varying channel ends at 40 + 29 * 5 = 185, so the cast to 8 bits does not
                // wrap; it would from i = 44 on.
                row->setColour(sxPackColour(255, (juce::uint8) (40 + i * 5), 80, 120));
                body->addAndMakeVisible(row);
                row->setBounds(10, 10 + i * rowPitch, panelWidth - 20, 30);

                auto* caption = new SxLabel("benchCaption" + juce::String(i), "Stroke Length " + juce::String(i));
                caption->setFont(juce::Font(12.0f));
                caption->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
                row->addAndMakeVisible(caption);
                caption->setBounds(0, 0, 190, 23);
                rows.add(row);
            }
        }

        // Row i sits at index i, which startRowAnimations relies on to work out its y. The array
        // holds plain pointers and deletes nothing.
        juce::Array<juce::Component*> rows;
    };

    // Sends the rows to x 30 at opacity 0.4, or back to x 10 at full opacity. The y repeats the
    // layout formula, so rows slide sideways only. Both targets are 216 px wide against the 236 px
    // of the layout, so the first run also narrows the rows.
    void startRowAnimations(EaseComponentAnimator& animator, Panel& panel, bool outward)
    {
        for (int i = 0; i < panel.rows.size(); ++i)
        {
            auto* row = panel.rows.getUnchecked(i);
            const juce::Rectangle<int> target(outward ? 30 : 10, 10 + i * rowPitch, panelWidth - 40, 30);
            animator.animateComponent(row, target, outward ? 0.4f : 1.0f, 300, false, 0.5, 0.5, i % 18);
        }
    }
}

static void BM_AnimatorTickThenPanelPaint(benchmark::State& state)
{
    bench::ensureFramework();
    Panel panel;
    EaseComponentAnimator animator;
    juce::uint32 now = 1000;
    // Time comes from this variable, so the moves advance by one simulated frame per iteration
    // however long a paint takes.
    animator.setClock([&now] { return now; });
    bool outward = true;
    startRowAnimations(animator, panel, outward);

    juce::Image image(juce::Image::ARGB, panelWidth, panelHeight, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        now += EaseComponentAnimator::frameIntervalMs;
        animator.timerCallback();
        // Finished moves start again the other way, so the loop does not end up painting a panel
        // at rest. With 10 ms ticks a 300 ms move lasts about 30 iterations.
        if (! animator.isAnimating())
        {
            outward = ! outward;
            startRowAnimations(animator, panel, outward);
        }

        // No clip is set, so each iteration pays for the whole panel and not just for the rows
        // that moved.
        juce::Graphics g(image);
        panel.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(128, 500));
    }
}
BENCHMARK(BM_AnimatorTickThenPanelPaint)->Unit(benchmark::kMillisecond);

namespace
{
    // Event time and mouse-down time are both timeMs, so the press length reads as zero; a speed
    // can only come from comparing successive events.
    juce::MouseEvent makeEvent(juce::Component& component, juce::Point<float> position, juce::int64 timeMs,
                               juce::Point<float> downPosition)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent(source, position, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time(timeMs),
                                downPosition, juce::Time(timeMs), 1, true);
    }

    // A fast upward flick on the scroller itself (2 px/ms), which leaves the
    // momentum timer running.
    void flick(SxScroller& scroller, juce::int64& timeMs)
    {
        const juce::Point<float> start(100.0f, 500.0f);
        scroller.mouseDown(makeEvent(scroller, start, timeMs, start));
        scroller.mouseDrag(makeEvent(scroller, { 100.0f, 480.0f }, timeMs + 10, start));
        scroller.mouseDrag(makeEvent(scroller, { 100.0f, 460.0f }, timeMs + 20, start));
        scroller.mouseUp(makeEvent(scroller, { 100.0f, 460.0f }, timeMs + 21, start));
        // Keeps the next flick later than this one, whose release came at +21 ms.
        timeMs += 1000;
    }
}

static void BM_ScrollerMomentumTick(benchmark::State& state)
{
    bench::ensureFramework();
    SxScroller scroller("benchScroller");
    scroller.setBounds(0, 0, panelWidth, 600);
    scroller.setHorizontalDragging(false);

    auto* column = new juce::Component();
    column->setSize(panelWidth, 200000);
    for (int i = 0; i < 2000; ++i)
    {
        auto* caption = new SxLabel("benchRow" + juce::String(i), "Row " + juce::String(i));
        column->addAndMakeVisible(caption);
        caption->setBounds(0, i * 100, panelWidth, 100);
    }
    scroller.setViewedComponent(column, true);

    juce::int64 timeMs = 100000;
    for (auto _ : state)
    {
        // Also true on the first pass, so the first flick is made here too. Restarting at 100000,
        // halfway down the column, keeps the flick far from both ends, and pausing the timer
        // leaves the reset out of the figure.
        if (! scroller.getCalls().momentum.isPending())
        {
            state.PauseTiming();
            scroller.setViewPosition(0, 100000);
            flick(scroller, timeMs);
            state.ResumeTiming();
        }
        // Runs the pending tick by hand, as the loop dispatches no messages that could fire it.
        scroller.getCalls().momentum.runNow();
        benchmark::DoNotOptimize(scroller.getViewPositionY());
    }
}
BENCHMARK(BM_ScrollerMomentumTick)->Unit(benchmark::kMicrosecond);

} // namespace kitAnimationBench
