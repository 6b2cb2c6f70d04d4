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
#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "app/StaticImageLayer.h"
#include "bench/support/BenchRasters.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/SxFunItem.h"
#include "ui/panels/LayerController.h"
#include "tools/SxLayerFunStuffPlacementTool.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
    constexpr int workingWidth = 4000, workingHeight = 3000;
    constexpr int canvasWidth = 1000, canvasHeight = 700;
    constexpr float canvasZoom = 0.25f;
    constexpr int itemsPerLayer = 5;
    constexpr int stepsPerGesture = 100;
    constexpr int groupLayers = 2;

    using Clock = std::chrono::steady_clock;

    double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

    void ensureJuce()
    {
        // Never torn down: the framework outlives every static of the program.
        static auto* juce = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused(juce);
    }

    void usePrivateHome()
    {
        const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("funstuff_drag_bench");
        home.getChildFile(".config").createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    }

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

    class BenchFrame : public GenericAppComponent
    {
    public:
        BenchFrame()
        {
            profile.productName = "Tessaryn Art";
            getCanvas().canvas = &document;
            addAndMakeVisible(document);
            document.setBounds(0, 0, canvasWidth, canvasHeight);
        }
        ~BenchFrame() override
        {
            setCurrentTool(nullptr);
            panel.reset();
            layerStack.reset();
            getCanvas().canvas = nullptr;
        }

        void pushUndoState() override {}
        void requestStackRender(bool, const SxRect*) override {}

        void renderRegion(const SxRect& rect, bool quick) override
        {
            const auto start = Clock::now();
            GenericAppComponent::renderRegion(rect, quick);
            regionSeconds += secondsSince(start);
        }

        // The photo, then layerCount sticker layers of five stickers each,
        // spread over the image, and the layers panel over the stack.
        void open(int layerCount)
        {
            setCurrentTool(nullptr);
            panel.reset();
            auto* photo = bench::makePatternPhoto(workingWidth, workingHeight);
            photoWorkflow.workingImage.reset(photo);
            layerStack = std::make_unique<LayerManager>();
            layerStack->setCallback(this);
            auto* base = new StaticImageLayer();
            base->setImage(photo);
            layerStack->appendLayer(base);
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

        GenericAppDocument document;
        std::unique_ptr<LayerController> panel;
        double regionSeconds = 0.0;
    };

    struct Scene
    {
        Scene()
        {
            ensureJuce();
            usePrivateHome();
            frame = std::make_unique<BenchFrame>();
        }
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

        GenericAppDocument& canvas() { return frame->document; }

        juce::MouseEvent event(juce::Point<float> at, bool down)
        {
            const auto mods = down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation,
                                    juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                    juce::MouseInputSource::defaultTiltY, &canvas(), &canvas(), now, downAt, now, 1,
                                    down);
        }
        juce::Point<float> view(const SxPoint& imagePoint)
        {
            const SxPoint v = canvas().imageToViewPoint(imagePoint);
            return { v.x, v.y };
        }
        void press(juce::Point<float> at)
        {
            downAt = at;
            canvas().mouseDown(event(at, true));
        }
        void drag(juce::Point<float> at) { canvas().mouseDrag(event(at, true)); }
        void release(juce::Point<float> at) { canvas().mouseUp(event(at, false)); }

        std::unique_ptr<BenchFrame> frame;
        std::unique_ptr<SxLayerFunStuffPlacementTool> tool;
        juce::Point<float> downAt;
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
    // circles the box's centre while its distance swings between 0.8 and 1.2.
    juce::Point<float> stepPoint(bool corner, const juce::Point<float>& grab, const juce::Point<float>& centre, int i)
    {
        const float t = (float) i / (float) stepsPerGesture;
        if (! corner)
            return { grab.x + 30.0f * std::sin(t * 6.2831853f), grab.y + 20.0f * std::sin(t * 12.566371f) };
        const float angle = t * 1.5f;
        const float scale = 1.0f + 0.2f * std::sin(t * 6.2831853f);
        const float dx = grab.x - centre.x, dy = grab.y - centre.y;
        const float c = std::cos(angle), s = std::sin(angle);
        return { centre.x + scale * (c * dx - s * dy), centre.y + scale * (s * dx + c * dy) };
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
            s.release(last);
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
                centre = s.view(target.centre);
                grab = kind == groupCorner ? s.view(target.corners[3]) : centre;
                s.press(grab);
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
            s.drag(last);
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
