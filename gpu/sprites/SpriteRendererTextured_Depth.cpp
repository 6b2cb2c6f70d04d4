/*
 * Draws the canvas brush with relief light, its sprite values arriving as vertex inputs.
 * setUniforms sends the canvas, light and sheet resolution and locates the inputs; that has to
 * come before beforeDrawSprite feeds them. After the draw the inputs are ended first, then the
 * base deletes the canvas texture if the draw finishes.
 */
#include "gpu/sprites/SpriteRendererTextured_Depth.h"

#include "gpu/GLProgram.h"
#include "gpu/filters/SpriteShaderTexts.h"

SpriteRendererTextured_Depth::SpriteRendererTextured_Depth(const SpriteSheetList& sheetList,
                                                           const SxImageAlphaByte* canvas, float canvasScale,
                                                           float azimuth, float elevation, float height,
                                                           uint32_t colour)
    : SpriteRendererTextured(sheetList, canvas, canvasScale),
      lightAzimuth(azimuth),
      lightElevation(elevation),
      lightHeight(height),
      lightColour(colour)
{
}

juce::String SpriteRendererTextured_Depth::fragmentShaderSource() const
{
    return spriteDepthTexturedFragmentShaderText;
}

juce::String SpriteRendererTextured_Depth::programVertexSource() const
{
    // The fragment text reads its colour, opacity, strength and position
    // from the instance text's varyings.
    return spriteInstanceTexturedVertexShaderText;
}

void SpriteRendererTextured_Depth::addExtraAttributes(GLProgram& builtProgram)
{
    // Passes true whether or not there is a canvas, because the vertex text above is the textured
    // one in both cases.
    SpriteVertexInputs::addAttributes(builtProgram, true);
}

void SpriteRendererTextured_Depth::setUniforms(SxImageRgbaBytes&, bool begin, SpriteLocationMap&)
{
    setCanvasUniforms(begin);
    // Both adjusters are fixed at 1.0 here, where the spill brush passes its own members.
    sendSpriteLightUniforms(*program, { lightAzimuth, lightElevation, lightHeight, lightColour }, 1.0f, 1.0f);
    sendBrushTextureResolution(*program, sheets);
    vertexInputs.locate(*program);
}

void SpriteRendererTextured_Depth::beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations)
{
    SpriteRendererTextured::beforeDrawSprite(sprite, locations);
    // Placement travels in the vertex inputs, so the draw's offset has to be given here; otherwise
    // the sprites of a tile would land at their whole-image positions.
    vertexInputs.feed(sprite, drawOffset);
}

void SpriteRendererTextured_Depth::endDraw(bool finish)
{
    vertexInputs.finish();
    SpriteRendererTextured::endDraw(finish);
}
