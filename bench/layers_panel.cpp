// Cost of the layers panel with 10 rows, which undo and redo rebuild whole
// and drags animate in 10 ms frames: a rebuild of every row with the row art
// already in the image cache (target under 5 ms), one drag step that finds
// the nearest slot and starts the rows' animations (under 1 ms), and one
// paint of the panel with the software renderer (under 8 ms).
//
// Run under Xvfb with -noreset (fonts and the desktop need a display).
#include "bench/support/BenchFramework.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "layers/LayerFrame.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/panels/LayerController.h"
#include "ui/panels/LayerItem.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace layersPanelBench
{

namespace
{
constexpr int rowCount = 10;

class BenchLayer : public Layer
{
public:
    juce::String getClassKey() const override { return "BenchLayer"; }
};

// The frame as far as the panel asks it: a working image, no limit.
class BenchFrame : public LayerFrame, public LayerCallback
{
public:
    BenchFrame() { registerLayerFrame(this); }
    ~BenchFrame() { unregisterLayerFrame(this); }

    bool usesToolTabBar() const override { return false; }
    int getMaxLayerCount() const override { return -1; }
    void renderRegion(const SxRect&, bool) override {}
    LayerCallback* getFrameLayerCallback() override { return this; }
    SxImageRgbaBytes* getWorkingImage() override { return &working; }

private:
    SxImageRgbaBytes working { 16, 16 };
};

struct PanelWorld
{
    PanelWorld()
    {
        bench::ensureFramework();
        stack.appendLayer(new BenchLayer());
        for (int i = 0; i < rowCount; ++i)
        {
            auto* layer = new BenchLayer();
            layer->layerName = "Layer " + juce::String(i + 1);
            stack.appendLayer(layer);
        }
        panel = std::make_unique<LayerController>(&stack, nullptr, nullptr);
        panel->setBounds(0, 0, 256, 420);
        panel->updateComponent();
        for (const char* art : { "layer_layer_selected", "layer_layer_inactive", "layer_visible_on",
                                 "layer_visible_off", "layer_name_background" })
            sxGetInterfaceArt(art);
    }

    ~PanelWorld()
    {
        panel.reset();
        stack.clearLayers(true, true);
    }

    juce::MouseEvent eventOn(juce::Component& target, juce::Point<float> at, juce::Point<float> downAt)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                                downAt, now, 1, true);
    }

    BenchFrame frame;
    LayerManager stack;
    std::unique_ptr<LayerController> panel;
};

PanelWorld& world()
{
    static PanelWorld instance;
    return instance;
}
}

static void BM_RebuildTenRows(benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state)
    {
        w.panel->updateComponent();
        benchmark::DoNotOptimize(w.panel->getRows().size());
    }
}
BENCHMARK(BM_RebuildTenRows)->Unit(benchmark::kMillisecond);

static void BM_DragStep(benchmark::State& state)
{
    auto& w = world();
    w.panel->updateComponent();
    auto* row = w.panel->getRows().getLast();
    const juce::Point<float> grip(120.0f, 6.0f);
    w.panel->mouseDown(w.eventOn(*row, grip, grip));
    // Back and forth across the next slot, in the list's coordinates: every
    // step moves a row.
    auto& container = *w.panel->getRowContainer();
    const auto start = container.getLocalPoint(row, grip);
    bool down = false;
    for (auto _ : state)
    {
        down = ! down;
        const auto at = start + juce::Point<float>(0.0f, down ? 30.0f : 0.0f);
        w.panel->mouseDrag(w.eventOn(container, at, start));
        benchmark::DoNotOptimize(w.panel->getAnimator().isAnimating());
    }
    if (! w.panel->isReorderStarted())
        state.SkipWithError("the drag never moved a row");
    w.panel->mouseUp(w.eventOn(container, start, start));
    w.panel->getCalls().reorderRender.stop();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

static void BM_PaintPanel(benchmark::State& state)
{
    auto& w = world();
    w.panel->updateComponent();
    w.panel->getAnimator().cancelAllAnimations(true);
    for (auto* row : w.panel->getRows())
        row->setAlpha(1.0f);
    juce::Image target(juce::Image::ARGB, w.panel->getWidth(), w.panel->getHeight(), true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(target);
        w.panel->paintEntireComponent(g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintPanel)->Unit(benchmark::kMillisecond);

} // namespace layersPanelBench
