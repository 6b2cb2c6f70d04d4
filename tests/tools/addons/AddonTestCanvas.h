#pragma once

#include "core/SxImageAlphaByte.h"
#include "layers/Layer.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/TemporaryHome.h"
#include "tools/addons/BrushPointListAddon.h"

#include <memory>

// An effect layer that owns brush add-ons and keeps a stroke mask of the
// working image's size: each region render draws the point-list add-on's
// pending points into it, as a live effect does; rebuildMask starts it again
// from the base value and draws the finished strokes.
class StrokeMaskLayer : public Layer
{
public:
    StrokeMaskLayer(int width, int height);

    void render(LayerRenderContext& context) override;
    juce::String getClassKey() const override { return "StrokeMaskLayer"; }

    // The base value (255 when filled) and every finished stroke.
    MaskPtr rebuildMask() const;
    void invalidateInManager(const SxRect* region) override;

    BrushPointListAddon* pointList = nullptr;   // owned by the add-on list
    MaskPtr mask;
    int renders = 0;
    int invalidations = 0;
};

// The layer on a real canvas in a real window: a 400 x 300 image at zoom 1
// without offset, so view and image points agree. Every region render the
// add-ons ask for renders the layer.
struct AddonCanvas
{
    AddonCanvas();
    ~AddonCanvas();

    GenericAppDocument& canvas() { return frame.getDocument(); }
    void stroke(SxTool* tool, juce::Point<float> from, juce::Point<float> to);

    TemporaryHome home;
    BrushTestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr image;
    std::unique_ptr<StrokeMaskLayer> layer;
    std::unique_ptr<CanvasPointers> pointer;
};

// Sets the process-wide brush state back to its start values while in scope.
struct SharedBrushStateReset
{
    SharedBrushStateReset();
    ~SharedBrushStateReset();
};

// The first component named so under root, depth first; null when none.
juce::Component* findNamedChild(juce::Component& root, const juce::String& name);

bool sameAddonMask(const SxImageAlphaByte& a, const SxImageAlphaByte& b);
// A mask of the size with every byte the value.
MaskPtr filledAddonMask(int width, int height, uint8_t value);
