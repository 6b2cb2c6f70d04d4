#pragma once

#include "gpu/sprites/SpriteRendererDepthOnlyNormalBrush.h"

// The depth pass without a photograph: mid grey with the brush's alpha, lit
// as the depth pass lights it. Its fragmentShaderSource stays the depth
// pass's text; the program is built from the grey one.
class SpriteRendererDepthOnlyGrayNormalBrush : public SpriteRendererDepthOnlyNormalBrush
{
public:
    SpriteRendererDepthOnlyGrayNormalBrush(const SpriteSheetList& sheetList, float azimuth, float elevation,
                                           float height, uint32_t colour);

    juce::String programFragmentSource() const override;
};
