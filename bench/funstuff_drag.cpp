// Costs of the layer fun-stuff placement tool over a 4000 x 3000 working
// image with a stack of sticker layers (5 stickers each), their layers
// selected through a real layers panel. Every drag step and nudge renders its
// region synchronously on the message thread; the sticker layers draw nothing
// of their own, so the region render is the stack's recomposition.
//
// One iteration is one step (a drag step or an arrow press), then one paint
// of the tool's overlay over a 1000 x 700 canvas:
//   tool_us      the tool's own work (the step less its region renders);
//   render_ms    the frame's region renders of the step;
//   overlay_ms   the overlay paint;
//   tool_pct     tool_us against render_ms, in percent (goal: under 2);
//   overlay_pct  overlay_ms against render_ms, in percent (goal: under 15).
// Args: the kind of step (0 one item moved, 1 a group corner of two layers
// ten items, 2 an arrow-key burst) and the number of sticker layers (2: 10 items;
// 20: 100 items; the tool's work with 100 items should stay within 2x of that
// with 10). Steps run in gestures of 100 between a press and a release (or
// the burst's final report).
#include "app/GenericAppDocument.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/CanvasPointer.h"
#include "bench/support/TimedFrame.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/SxFunItem.h"
#include "ui/panels/LayerController.h"
#include "tools/SxLayerFunStuffPlacementTool.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>

namespace funstuffDragBench
{

namespace
{
    constexpr int workingWidth = 4000, workingHeight = 3000;
    constexpr int canvasWidth = 1000, canvasHeight = 700;
    constexpr float canvasZoom = 0.25f;
    constexpr int itemsPerLayer = 5;
    constexpr int stepsPerGesture = 100;
    constexpr int groupLayers = 2;

    using bench::Clock;
    using bench::secondsSince;

    // A layer that owns stickers and takes the tool's reports as an effect
    // layer would, keeping them.
    class StickerLayer : public Layer, public SxFunStuffPlacementToolCallback
    {
    public:
        ~StickerLayer() override
        {
            for (auto* item : items)
                delete item;
        }
        Layer* createInstance() override { return new StickerLayer(); }
        juce::String getClassKey() const override { return "StickerLayer"; }

        void itemChanged(SxFunStuffPlacementTool*, SxFunItem*, SxPlacement, const SxRect&, bool) override
        {
            ++reports;
        }
        SxFunItemList& getItems(SxFunStuffPlacementTool*) override { return items; }
        void removeItem(SxFunItem*) override {}
        void itemSelected(SxFunStuffPlacementTool*, SxFunItem*) override {}
        void resetItem(SxFunItem*) override {}
        bool wantsLiveRender() override { return true; }
        void paintExtras(SxFunStuffPlacementTool*, juce::Graphics&, SxToolCanvas*) override {}

        SxFunItemList items;
        int reports = 0;
    };

    class BenchFrame : public bench::TimedFrame<>
    {
    public:
        BenchFrame() : TimedFrame(canvasWidth, canvasHeight) {}
        ~BenchFrame() override
        {
            setCurrentTool(nullptr);
            panel.reset();
        }

        void requestStackRender(bool, const SxRect*) override {}

        // The photo, then layerCount sticker layers of five stickers each,
        // spread over the image, and the layers panel over the stack.
        void open(int layerCount)
        {
            setCurrentTool(nullptr);
            panel.reset();
            auto* photo = openPhoto(workingWidth, workingHeight);
            for (int l = 0; l < layerCount; ++l)
            {
                auto* layer = new StickerLayer();
                layer->layerCallback = this;
                for (int k = 0; k < itemsPerLayer; ++k)
                {
                    auto* item = new SxFunItem();
                    const int slot = l * itemsPerLayer + k;
                    item->centre =
                        SxPoint(300.0f + (float) (slot % 10) * 360.0f, 300.0f + (float) (slot / 10) * 240.0f);
                    item->size = SxPoint(300.0f, 200.0f);
                    item->updateCorners();
                    layer->items.push_back(item);
                }
                layerStack->appendLayer(layer);
            }
            document.setImage(photo);
            document.setZoomAndOffsets(canvasZoom, 0.0f, 0.0f);
            panel = std::make_unique<LayerController>(layerStack.get(), nullptr, nullptr);
            panel->setSize(300, 600);
            panel->updateComponent();
        }

        std::unique_ptr<LayerController> panel;
    };

    struct Scene
    {
        ~Scene()
        {
            frame->setCurrentTool(nullptr);
            tool.reset();
            frame.reset();
        }

        void open(int layerCount)
        {
            if (openLayers == layerCount)
                return;
            frame->setCurrentTool(nullptr);
            tool.reset();
            frame->open(layerCount);
            tool = std::make_unique<SxLayerFunStuffPlacementTool>("layerFunStuffTool");
            tool->layers = frame->getLayerStack();
            tool->layersPanel = frame->panel.get();
            frame->setCurrentTool(tool.get());
            openLayers = layerCount;
        }

        StickerLayer* layer(int i) { return dynamic_cast<StickerLayer*>(frame->getLayerStack()->getLayer(i + 1)); }

        void selectLayers(int count)
        {
            frame->panel->selectNoRow();
            for (int i = 0; i < count; ++i)
                frame->panel->selectRowForLayer(layer(i), true);
            tool->layerChanged(nullptr);
            frame->setCurrentTool(tool.get());
        }

        std::unique_ptr<BenchFrame> frame = bench::startFrame<BenchFrame>("funstuff_drag_bench");
        std::unique_ptr<SxLayerFunStuffPlacementTool> tool;
        bench::CanvasPointer pointer { frame->document };
        int openLayers = 0;
    };

    Scene& scene()
    {
        static auto* s = new Scene();
        return *s;
    }

    enum StepKind
    {
        moveOneItem = 0,
        groupCorner = 1,
        nudgeBurst = 2
    };

    // Step i of a gesture: a move wanders about the grab point; a corner drag
    // turns and scales about the box's centre.
    juce::Point<float> stepPoint(bool corner, const juce::Point<float>& grab, const juce::Point<float>& centre, int i)
    {
        return bench::gestureStepPoint(corner, grab, centre, i, stepsPerGesture, { 30.0f, 20.0f });
    }
}

static void BM_FunStuffStep(benchmark::State& state)
{
    auto& s = scene();
    const int kind = (int) state.range(0);
    s.open((int) state.range(1));
    s.selectLayers(kind == groupCorner ? std::min(groupLayers, (int) state.range(1)) : 1);

    juce::Image overlay(juce::Image::ARGB, canvasWidth, canvasHeight, true, juce::SoftwareImageType());
    const SxRect imageArea(0.0f, 0.0f, (float) workingWidth - 1.0f, (float) workingHeight - 1.0f);
    double stepSeconds = 0.0, regionSeconds = 0.0, overlaySeconds = 0.0;
    int64_t steps = 0;
    int i = stepsPerGesture;
    juce::Point<float> grab, centre, last;
    bool pressed = false;

    auto endGesture = [&]
    {
        if (kind == nudgeBurst)
        {
            s.tool->keyStateChanged(false);
            s.tool->getNudgeSettle().runNow();
        }
        else if (pressed)
            s.pointer.release(last);
        pressed = false;
    };

    for (auto _ : state)
    {
        if (i == stepsPerGesture)
        {
            state.PauseTiming();
            endGesture();
            if (kind != nudgeBurst)
            {
                const SxPlacement& box = kind == groupCorner ? s.tool->groupFrame : *s.layer(0)->items.front();
                SxPlacement target = box;
                target.updateCorners();
                centre = s.frame->viewPointOf(target.centre);
                grab = kind == groupCorner ? s.frame->viewPointOf(target.corners[3]) : centre;
                s.pointer.press(grab);
                pressed = true;
            }
            i = 0;
            state.ResumeTiming();
        }
        ++i;

        const double regionBefore = s.frame->regionSeconds;
        const auto start = Clock::now();
        if (kind == nudgeBurst)
            s.tool->keyPressed(juce::KeyPress(i % 2 == 0 ? juce::KeyPress::rightKey : juce::KeyPress::downKey));
        else
        {
            last = stepPoint(kind == groupCorner, grab, centre, i);
            s.pointer.drag(last);
        }
        stepSeconds += secondsSince(start);
        regionSeconds += s.frame->regionSeconds - regionBefore;

        const auto overlayStart = Clock::now();
        {
            juce::Graphics g(overlay);
            s.tool->paintOver(g, imageArea);
        }
        overlaySeconds += secondsSince(overlayStart);
        ++steps;
    }
    endGesture();

    const double n = (double) std::max<int64_t>(1, steps);
    const double toolSeconds = stepSeconds - regionSeconds;
    state.counters["tool_us"] = toolSeconds / n * 1.0e6;
    state.counters["render_ms"] = regionSeconds / n * 1000.0;
    state.counters["overlay_ms"] = overlaySeconds / n * 1000.0;
    state.counters["tool_pct"] = regionSeconds > 0.0 ? 100.0 * toolSeconds / regionSeconds : 0.0;
    state.counters["overlay_pct"] = regionSeconds > 0.0 ? 100.0 * overlaySeconds / regionSeconds : 0.0;
}
BENCHMARK(BM_FunStuffStep)
    ->ArgNames({ "kind", "layers" })
    ->Args({ moveOneItem, 2 })
    ->Args({ moveOneItem, 20 })
    ->Args({ groupCorner, 2 })
    ->Args({ groupCorner, 20 })
    ->Args({ nudgeBurst, 2 })
    ->Args({ nudgeBurst, 20 })
    ->Unit(benchmark::kMillisecond);

} // namespace funstuffDragBench
