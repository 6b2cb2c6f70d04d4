// Costs of the kit's drop-down dialogs, alerts, slide-ins and choice lists.
// The slides move their panel in 10 ms frames; one frame here is an animator
// tick followed by painting the area the panel covered and now covers with
// the software renderer, over a 1280 x 800 frame showing a photo (target: at
// most 3 ms each). Also the pop-over list of 100 rows shown at a button
// (target: under 5 ms) and a combo box choice drawn in the face its item
// names, first and later calls apart.
#include "app/GenericAppComponent.h"
#include "bench/support/BenchFramework.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxComboBox.h"
#include "ui/kit/SxNamingDialog.h"
#include "ui/kit/SxPopoverComboBox.h"
#include "ui/kit/SxSlideInComponent.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kitDialogsBench
{

namespace
{
    constexpr int frameWidth = 1280;
    constexpr int frameHeight = 800;
    constexpr int effectAreaWidth = 256;

    // The frame the kit reaches through getGenericAppComponent(): a photo
    // over its whole area and the effect control area down its right side.
    class BenchFrame : public GenericAppComponent
    {
    public:
        BenchFrame()
        {
            profile.productName = "Tessaryn Art";
            setSize(frameWidth, frameHeight);
            juce::Image photo(juce::Image::RGB, frameWidth, frameHeight, false, juce::SoftwareImageType());
            juce::Graphics g(photo);
            g.setGradientFill(juce::ColourGradient(juce::Colour(30, 60, 90), 0.0f, 0.0f, juce::Colour(200, 150, 90),
                                                   (float) frameWidth, (float) frameHeight, false));
            g.fillAll();
            setImage(photo, juce::RectanglePlacement::stretchToFit);

            effectArea.setBounds(frameWidth - effectAreaWidth, 0, effectAreaWidth, frameHeight);
            addAndMakeVisible(effectArea);
        }

        juce::Component effectArea { "effectControlComponent" };
    };

    // Runs the panel's own slide to its end on a private clock.
    void settle(EaseComponentAnimator& animator, juce::uint32& now)
    {
        for (int i = 0; i < 500 && animator.isAnimating(); ++i)
        {
            now += EaseComponentAnimator::frameIntervalMs;
            animator.timerCallback();
        }
    }

    // One slide frame after another, back and forth between two places: the
    // tick, then a paint of the frame clipped to the old and new bounds.
    void runSlideFrames(benchmark::State& state, BenchFrame& frame, juce::Component& panel,
                        EaseComponentAnimator& animator, juce::uint32& now, juce::Rectangle<int> placeA,
                        juce::Rectangle<int> placeB, int slideMs)
    {
        juce::Image image(juce::Image::RGB, frameWidth, frameHeight, true, juce::SoftwareImageType());
        bool towardsB = true;
        for (auto _ : state)
        {
            if (! animator.isAnimating(&panel))
            {
                animator.animateComponent(&panel, towardsB ? placeB : placeA, 1.0f, slideMs, false, 0.5, 0.5, 9);
                towardsB = ! towardsB;
            }
            const auto before = frame.getLocalArea(panel.getParentComponent(), panel.getBounds());
            now += EaseComponentAnimator::frameIntervalMs;
            animator.timerCallback();
            const auto after = frame.getLocalArea(panel.getParentComponent(), panel.getBounds());

            juce::Graphics g(image);
            g.reduceClipRegion(before.getUnion(after));
            frame.paintEntireComponent(g, false);
            benchmark::DoNotOptimize(image.getPixelAt(after.getCentreX(), after.getCentreY()));
        }
    }
}

static void BM_AlertSlideFrame(benchmark::State& state)
{
    bench::ensureFramework();
    BenchFrame frame;
    juce::Component::SafePointer<SxAlertComponent> alert(
        new SxAlertComponent("ExceededLayers", "Too Many Layers",
                             "Cannot add this as it will exceed the maximum number of layers.", nullptr));
    juce::uint32 now = 1000;
    alert->getAnimator().setClock([&now] { return now; });
    settle(alert->getAnimator(), now);
    alert->getCalls().anchor.stop();

    const auto rest = alert->getBounds();
    runSlideFrames(state, frame, *alert, alert->getAnimator(), now, rest, rest.withY(rest.getY() - 247),
                   SxAlertComponent::slideMs);
    frame.exitPanelModalState(alert.getComponent());
    delete alert.getComponent();
}
BENCHMARK(BM_AlertSlideFrame)->Unit(benchmark::kMillisecond);

static void BM_NamingDialogSlideFrame(benchmark::State& state)
{
    bench::ensureFramework();
    BenchFrame frame;
    juce::Component::SafePointer<SxNamingDialog> dialog(new SxNamingDialog("savePresetDialog", nullptr, "Save Preset"));
    juce::uint32 now = 1000;
    dialog->getAnimator().setClock([&now] { return now; });
    settle(dialog->getAnimator(), now);

    const auto rest = dialog->getBounds();
    runSlideFrames(state, frame, *dialog, dialog->getAnimator(), now, rest, rest.withY(rest.getY() - 197),
                   SxNamingDialog::slideUpMs);
    frame.exitPanelModalState(dialog.getComponent());
    delete dialog.getComponent();
}
BENCHMARK(BM_NamingDialogSlideFrame)->Unit(benchmark::kMillisecond);

static void BM_SlideInPanelFrame(benchmark::State& state)
{
    bench::ensureFramework();
    BenchFrame frame;
    juce::Component::SafePointer<SxSlideInComponent> panel(new SxSlideInComponent("placementSlideIn", nullptr));
    juce::uint32 now = 1000;
    panel->getAnimator().setClock([&now] { return now; });
    auto* content = new juce::Label("placementContent", "Placement options");
    content->setSize(effectAreaWidth, 400);
    panel->openPanel("Placement", content, "Done", false);
    settle(panel->getAnimator(), now);
    panel->getCalls().slideIn.stop();
    panel->getCalls().settle.stop();

    const auto rest = panel->getBounds();
    runSlideFrames(state, frame, *panel, panel->getAnimator(), now, rest, rest.withX(rest.getX() + effectAreaWidth),
                   SxSlideInComponent::slideOutMs);
    frame.exitPanelModalState(panel.getComponent());
    delete panel.getComponent();
}
BENCHMARK(BM_SlideInPanelFrame)->Unit(benchmark::kMillisecond);

static void BM_ShowPopoverWith100Rows(benchmark::State& state)
{
    bench::ensureFramework();
    BenchFrame frame;
    frame.setVisible(true);
    juce::TextButton target("saveProjectImageButton");
    target.setBounds(600, 40, 80, 30);
    frame.addAndMakeVisible(target);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto popover = std::make_unique<SxPopoverComboBox>("benchPopover", 200, 400, 1);
        for (int i = 0; i < 100; ++i)
            popover->addItem("Choice " + juce::String(i), 14.0f, juce::Colour(250, 250, 250));
        state.ResumeTiming();

        popover->showPopover(&target);

        state.PauseTiming();
        popover.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowPopoverWith100Rows)->Unit(benchmark::kMillisecond);

namespace
{
    // Installed faces (fonts-dejavu-core), so that each choice is drawn in
    // the face it names.
    juce::StringArray itemFaces() { return { "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono" }; }

    std::unique_ptr<SxComboBox> makeFaceCombo(const juce::StringArray& faces)
    {
        auto combo = std::make_unique<SxComboBox>("fontComboBox", 200, true);
        combo->setSize(180, 24);
        for (int i = 0; i < faces.size(); ++i)
            combo->addItem(faces[i], i + 1);
        return combo;
    }
}

static void BM_ComboSetSelectedIdFirstCall(benchmark::State& state)
{
    bench::ensureFramework();
    const auto faces = itemFaces();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto combo = makeFaceCombo(faces);
        state.ResumeTiming();

        combo->setSelectedId(2);

        state.PauseTiming();
        combo.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ComboSetSelectedIdFirstCall)->Unit(benchmark::kMicrosecond);

static void BM_ComboSetSelectedIdLaterCalls(benchmark::State& state)
{
    bench::ensureFramework();
    const auto faces = itemFaces();
    auto combo = makeFaceCombo(faces);
    combo->setSelectedId(1);
    int next = 1;
    for (auto _ : state)
    {
        next = next % faces.size() + 1;
        combo->setSelectedId(next);
    }
    combo.reset();
    // The changes were announced asynchronously: let them go before the
    // next benchmark.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
}
BENCHMARK(BM_ComboSetSelectedIdLaterCalls)->Unit(benchmark::kMicrosecond);

} // namespace kitDialogsBench
