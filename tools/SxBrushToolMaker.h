#pragma once

#include "layers/LayerBrushMaker.h"

// Makes the layers' mask brushes as SxBrushTools. One lives for the whole
// process; the frame registers it with registerLayerBrushMaker.
class SxBrushToolMaker final : public LayerBrushMaker
{
public:
    SxTool* makeBrushTool(const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                          const juce::Image& downImage, SxBrushMode mode, SxBrushToolCallback& maskOwner,
                          bool hidesMaskOverlay) override;
    void setBrushSize(SxTool& brush, float size) override;
    void setBrushOpacity(SxTool& brush, float opacity) override;
};

SxBrushToolMaker& sxBrushToolMaker() noexcept;
