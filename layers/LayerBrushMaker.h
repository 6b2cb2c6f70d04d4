#pragma once

#include <juce_graphics/juce_graphics.h>

class SxBrushToolCallback;
class SxTool;

// What a mask brush does to the mask.
enum class SxBrushMode
{
    paint = 0, // stamps dabs into the mask
    erase = 1  // any other number erases as well
};

// The mask brushes a layer offers on its tool strip are canvas tools, which
// sit above the layers: a layer asks the registered maker to make them and to
// change their size and opacity. The program registers the tools' maker when
// its frame is made (tools/SxBrushToolMaker.h); while none is registered
// getRegisteredLayerBrushMaker() answers null and a layer offers no brushes.
class LayerBrushMaker
{
public:
    // A new brush of the mode working on the mask of maskOwner, which outlives it; owned by the
    // caller. With hidesMaskOverlay it draws no mask overlay on the canvas
    // during a stroke.
    virtual SxTool* makeBrushTool(const juce::String& name, const juce::Image& normalImage,
                                  const juce::Image& overImage, const juce::Image& downImage, SxBrushMode mode,
                                  SxBrushToolCallback& maskOwner, bool hidesMaskOverlay) = 0;
    // Both change only brushes this maker made.
    virtual void setBrushSize(SxTool& brush, float size) = 0;
    virtual void setBrushOpacity(SxTool& brush, float opacity) = 0;

protected:
    ~LayerBrushMaker() = default;
};

void registerLayerBrushMaker(LayerBrushMaker* maker) noexcept;
LayerBrushMaker* getRegisteredLayerBrushMaker() noexcept;
