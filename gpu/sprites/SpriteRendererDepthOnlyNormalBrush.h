#pragma once

#include "gpu/sprites/SpriteRendererTextured_Spill.h"

// The depth pass over the photograph: each sprite shows the photograph under
// it with the brush's alpha, lit as a normal map from the brush's red and
// green (specular light scaled by the sprite's second option). No canvas and
// no spill.
class SpriteRendererDepthOnlyNormalBrush : public SpriteRendererTextured_Spill
{
public:
    SpriteRendererDepthOnlyNormalBrush(const SxImageRgbaBytes* photograph, const SpriteSheetList& sheetList,
                                       float azimuth, float elevation, float height, uint32_t colour);

    juce::String fragmentShaderSource() const override;
};
