// The layer stack's costs on the undo and render paths: every control change
// takes an undo snapshot and every undo reloads the stack, and a preview
// render of clean layers must cost no pixel work.

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerManagerCallback.h"
#include "layers/LayerPrototypes.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace layerStackBench
{

namespace
{
    // An effect layer with as many settings as the product effect has parameters.
    class BenchEffectLayer : public Layer
    {
    public:
        // Sizes the array and both settings loops. The initialiser lists eleven values; with a
        // higher count the extra parameters would start at 0.
        static constexpr int parameterCount = 11;

        // The new layer starts from the initialiser's values, not from this object's; saved values
        // reach it through loadSettings.
        Layer* createInstance() override { return new BenchEffectLayer(); }
        juce::String getClassKey() const override { return "BenchEffectLayer"; }

        void saveSettings(SxPropertySet& set, const bool& childSetForm) override
        {
            Layer::saveSettings(set, childSetForm);
            for (int i = 0; i < parameterCount; ++i)
                set.setFloat("parameter" + juce::String(i), parameters[i]);
        }

        // Must build the same keys as saveSettings, "parameter0" to "parameter10". The fallback is
        // 0.5 for each parameter, not its initial value.
        void loadSettings(const SxPropertySet& set, const bool& childSetForm) override
        {
            Layer::loadSettings(set, childSetForm);
            for (int i = 0; i < parameterCount; ++i)
                parameters[i] = (float) set.getDoubleValue("parameter" + juce::String(i), 0.5);
        }

        float parameters[parameterCount] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f };
    };

    // The base image layer: answers the image it shows.
    class BenchBaseLayer : public Layer
    {
    public:
        // The image is borrowed: it must not be null and must outlive the layer, since rendering
        // reads its size and returns it.
        explicit BenchBaseLayer(SxImageRgbaBytes* shown) : image(shown) {}
        juce::String getClassKey() const override { return "BenchBaseLayer"; }

        SxImageRgbaBytes* renderIfNeeded(LayerRenderContext& context) override
        {
            dirty = false;
            // Allocated on the first render and reused afterwards, so a repeated render costs no
            // allocation. The layer keeps ownership; the context gets a plain pointer.
            if (mask == nullptr)
                mask = std::make_unique<SxImageAlphaByte>(image->width, image->height);
            context.coverageMask = mask.get();
            return image;
        }

        SxImageRgbaBytes* image;
        std::unique_ptr<SxImageAlphaByte> mask;
    };

    // Ignores the stack's notifications, so selecting or reloading layers starts no render inside
    // a timed loop.
    class QuietOwner : public LayerManagerCallback
    {
    public:
        void requestStackRender(bool, const SxRect*) override {}
        void stackChanged(bool, const SxRect*) override {}
        float getRenderScale() override { return 1.0f; }
    };

    struct BenchStack
    {
        // Layer 0 is the base and the effects follow from 1. Layer 1 gets selected, so
        // effectLayers must be at least 1.
        BenchStack(int effectLayers, int width, int height) : image(width, height)
        {
            registerEffectLayerPrototype(&prototype);
            stack.setCallback(&owner);
            stack.appendLayer(new BenchBaseLayer(&image));
            for (int i = 0; i < effectLayers; ++i)
                stack.appendLayer(new BenchEffectLayer());
            stack.selectLayer(stack.getLayer(1), true);
        }

        // Clears the layers while the image and owner they use still exist, then withdraws the
        // prototype's address before that member is destroyed. The benchmark library may call a
        // function several times, and each call builds a new fixture.
        ~BenchStack()
        {
            stack.clearLayers(true, true);
            unregisterLayerPrototype(&prototype);
        }

        BenchEffectLayer prototype;
        SxImageRgbaBytes image;
        QuietOwner owner;
        LayerManager stack;
    };

    void undoRoundTripFastPath(benchmark::State& state)
    {
        BenchStack fixture(1, 64, 48);
        for (auto _ : state)
        {
            SxPropertySet snapshot;
            fixture.stack.saveToPropertySet(snapshot, true);
            // Names the fixture's one effect layer, which is also the selected one. This entry is
            // the only difference from undoRoundTripFullReload, so the gap between the two figures
            // is its effect.
            snapshot.setInt("ActiveUndoLayer", 1);
            fixture.stack.loadFromPropertySet(snapshot, nullptr, true, false);
            benchmark::DoNotOptimize(fixture.stack.getLayer(1));
        }
    }

    void undoRoundTripFullReload(benchmark::State& state)
    {
        BenchStack fixture(1, 64, 48);
        for (auto _ : state)
        {
            SxPropertySet snapshot;
            fixture.stack.saveToPropertySet(snapshot, true);
            fixture.stack.loadFromPropertySet(snapshot, nullptr, true, false);
            benchmark::DoNotOptimize(fixture.stack.getLayer(1));
        }
    }

    // Saves ten effects with 11 parameters each, 110 values besides what the base class writes.
    // Each pass saves the stack that the previous pass loaded.
    void textFormSaveAndLoadTenLayers(benchmark::State& state)
    {
        BenchStack fixture(10, 64, 48);
        for (auto _ : state)
        {
            SxPropertySet saved;
            fixture.stack.saveToPropertySet(saved, false);
            fixture.stack.loadFromPropertySet(saved, nullptr, false, false);
            benchmark::DoNotOptimize(fixture.stack.getNumLayers());
        }
    }

    void renderTenCleanLayers(benchmark::State& state)
    {
        BenchStack fixture(10, 1500, 1125);
        // The first render is done untimed so that the loop meets clean layers. At 1500 x 1125 any
        // pixel work left in a clean pass would show clearly in the time.
        fixture.stack.renderStack(nullptr, false, false);
        for (auto _ : state)
            benchmark::DoNotOptimize(fixture.stack.renderStack(nullptr, false, false));
    }
}

BENCHMARK(undoRoundTripFastPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(undoRoundTripFullReload)->Unit(benchmark::kMicrosecond);
BENCHMARK(textFormSaveAndLoadTenLayers)->Unit(benchmark::kMicrosecond);
BENCHMARK(renderTenCleanLayers)->Unit(benchmark::kMicrosecond);

} // namespace layerStackBench
