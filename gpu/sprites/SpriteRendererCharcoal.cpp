/*
 * Runs the spill draw with the charcoal fragment text and one more uniform, the canvas shift. The
 * light passed to the base is all zero with white, and the inherited setUniforms still sends it.
 */
#include "gpu/sprites/SpriteRendererCharcoal.h"

#include "gpu/GLProgram.h"
#include "gpu/filters/SpriteShaderTexts.h"

SpriteRendererCharcoal::SpriteRendererCharcoal(const SpriteSheetList& sheetList, const SxImageAlphaByte* canvas,
                                               float canvasScale, const SxPoint& offset,
                                               const SxImageRgbaBytes* photograph, float spillAmount)
    : SpriteRendererTextured_Spill(sheetList, canvas, canvasScale, photograph, spillAmount, 0.0f, 0.0f, 0.0f,
                                   0xffffffffu),
      canvasOffset(offset)
{
}

juce::String SpriteRendererCharcoal::fragmentShaderSource() const
{
    return spriteCharcoalFragmentShaderText;
}

void SpriteRendererCharcoal::setUniforms(SxImageRgbaBytes& image, bool begin, SpriteLocationMap& locations)
{
    // The base call sets up the canvas and photograph; the shift is added to them.
    SpriteRendererTextured_Spill::setUniforms(image, begin, locations);
    glUniform2f(program->uniformIndex("canvasOffset"), canvasOffset.x, canvasOffset.y);
}
