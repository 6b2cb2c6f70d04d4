// The layer stack as projects, layer presets and undo steps store it: stack
// keys and each layer's settings as plist text under its key, here arriving
// as the property-set byte stream a container holds.
#include "fuzz/FuzzTarget.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerManagerCallback.h"
#include "layers/LayerPrototypes.h"
#include "tools/addons/EllipseAddon.h"
#include "tools/addons/HandTintColorizeBrushPointListAddon.h"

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

    // A layer carrying the add-ons whose keys a layer's settings may hold.
    class FuzzAddonLayer : public Layer
    {
    public:
        FuzzAddonLayer()
        {
            ellipses = new EllipseAddon(*this, 0);
            new HandTintBrushPointListAddon(*this, 0);
            new HandTintColorizeBrushPointListAddon(*this, 1);
        }
        Layer* createInstance() override { return new FuzzAddonLayer(); }
        juce::String getClassKey() const override { return "FuzzAddonLayer"; }

        EllipseAddon* ellipses = nullptr; // owned by the layer
    };

    // The add-ons read the set as a layer's settings, then draw the detail
    // mask of what they read.
    void loadIntoAddons(const SxPropertySet& set)
    {
        FuzzAddonLayer layer;
        layer.loadSettings(set, false);
        SxOwned<SxImageRgbaBytes> image(new SxImageRgbaBytes(64, 48));
        LayerRenderContext context;
        context.imageBelow = image.get();
        layer.render(context);
        SxPropertySet saved;
        layer.saveSettings(saved, false);
    }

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
            static FuzzAddonLayer addonLayer;
            registerEffectLayerPrototype(&effect);
            registerEffectLayerPrototype(&addonLayer);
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

    loadIntoAddons(set);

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
