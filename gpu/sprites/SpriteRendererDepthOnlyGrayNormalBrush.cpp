/*
 * Runs the depth pass with the grey program text and no photograph. With origImage null, the base
 * uploads no photograph and render prepares no tile copies.
 */
#include "gpu/sprites/SpriteRendererDepthOnlyGrayNormalBrush.h"

#include "gpu/filters/SpriteShaderTexts.h"

SpriteRendererDepthOnlyGrayNormalBrush::SpriteRendererDepthOnlyGrayNormalBrush(const SpriteSheetList& sheetList,
                                                                               float azimuth, float elevation,
                                                                               float height, uint32_t colour)
    : SpriteRendererDepthOnlyNormalBrush(nullptr, sheetList, azimuth, elevation, height, colour)
{
}

juce::String SpriteRendererDepthOnlyGrayNormalBrush::programFragmentSource() const
{
    // Overrides the text the program is built from.
    return spriteDepthGreyFragmentShaderText;
}
