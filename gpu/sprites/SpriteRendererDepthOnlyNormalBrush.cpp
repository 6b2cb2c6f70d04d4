/*
 * Sets up the spill brush as a photograph-only depth pass. The null canvas makes setCanvasUniforms
 * return at once, so the canvas scale of 0 is not sent, while the spill of 0 still is.
 */
#include "gpu/sprites/SpriteRendererDepthOnlyNormalBrush.h"

#include "gpu/filters/SpriteShaderTexts.h"

SpriteRendererDepthOnlyNormalBrush::SpriteRendererDepthOnlyNormalBrush(const SxImageRgbaBytes* photograph,
                                                                       const SpriteSheetList& sheetList,
                                                                       float azimuth, float elevation, float height,
                                                                       uint32_t colour)
    : SpriteRendererTextured_Spill(sheetList, nullptr, 0.0f, photograph, 0.0f, azimuth, elevation, height, colour)
{
}

juce::String SpriteRendererDepthOnlyNormalBrush::fragmentShaderSource() const
{
    return spriteDepthSourceFragmentShaderText;
}
