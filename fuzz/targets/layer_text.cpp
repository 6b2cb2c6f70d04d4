// The layer stack as projects, layer presets and undo steps store it: stack
// keys and each layer's settings as plist text under its key, here arriving
// as the property-set byte stream a container holds.
#include "fuzz/FuzzTarget.h"

#include "core/SxPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerManagerCallback.h"
#include "layers/LayerPrototypes.h"

namespace
{
    class FuzzLayer : public Layer
    {
    public:
        explicit FuzzLayer(juce::String key) : classKey(std::move(key)) {}
        Layer* createInstance() override { return new FuzzLayer(classKey); }
        juce::String getClassKey() const override { return classKey; }

    private:
        juce::String classKey;
    };

    class QuietStackOwner : public LayerManagerCallback
    {
    public:
        void requestStackRender(bool, const SxRect*) override {}
        void stackChanged(bool, const SxRect*) override {}
        float getRenderScale() override { return 1.0f; }
    };

    void registerPrototypesOnce()
    {
        static const bool done = []
        {
            // The lists do not own their prototypes.
            static FuzzLayer effect("TessarynEffect"), subLayer("FuzzSubLayer");
            registerEffectLayerPrototype(&effect);
            registerSubLayerClass(&subLayer);
            return true;
        }();
        juce::ignoreUnused(done);
    }
}

SX_FUZZ_TARGET(layer_text)
{
    SxFuzz::initialiseOnce();
    registerPrototypesOnce();

    juce::MemoryInputStream input(data, size, false);
    SxPropertySet set;
    set.readFromStream(input);

    QuietStackOwner owner;
    for (bool undoForm : { false, true })
    {
        LayerManager stack;
        stack.setCallback(&owner);
        stack.appendLayer(new FuzzLayer("StaticImageLayer"));
        if (undoForm)
            stack.appendLayer(new FuzzLayer("TessarynEffect"));
        stack.loadFromPropertySet(set, nullptr, false, false);
        stack.loadLayerPreset(set, nullptr);
        SxPropertySet saved;
        stack.saveToPropertySet(saved, false);
        stack.clearLayers(true, true);
    }
    return 0;
}
