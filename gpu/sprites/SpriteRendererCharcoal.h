#pragma once

#include "gpu/sprites/SpriteRendererTextured_Spill.h"

// The charcoal brush: the canvas grain (shifted by canvasOffset) always
// thins the stroke, at least by 0.1 / 0.35 of the grain, and the colour is
// held back against the photograph as the spill brush does. No light.
class SpriteRendererCharcoal : public SpriteRendererTextured_Spill
{
public:
    SpriteRendererCharcoal(const SpriteSheetList& sheetList, const SxImageAlphaByte* canvas, float canvasScale,
                           const SxPoint& offset, const SxImageRgbaBytes* photograph, float spillAmount);

    juce::String fragmentShaderSource() const override;
    void setUniforms(SxImageRgbaBytes& image, bool begin, SpriteLocationMap& locations) override;

    SxPoint canvasOffset;
};
