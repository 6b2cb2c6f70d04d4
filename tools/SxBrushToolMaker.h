#pragma once

#include "layers/LayerBrushMaker.h"

// Makes the layers' mask brushes as SxBrushTools. One lives for the whole
// process; the frame registers it with registerLayerBrushMaker.
class SxBrushToolMaker final : public LayerBrushMaker
{
public:
    SxBrushTool* makeBrushTool(const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                               const juce::Image& downImage, int mode) override;
    void setBrushSize(SxBrushTool& tool, float size) override;
    void setBrushOpacity(SxBrushTool& tool, float opacity) override;
};

SxBrushToolMaker& sxBrushToolMaker() noexcept;
