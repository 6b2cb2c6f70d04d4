/*
 * Draws sepia sprites from per-vertex inputs, with or without canvas grain. Both program texts and
 * the attribute list test canvasTexture, and they must agree when the program is built;
 * setUniforms then locates the inputs, and each sprite feeds them before its draw call.
 */
#include "gpu/sprites/SpriteRendererColorBrush.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/GLProgram.h"
#include "gpu/filters/SpriteShaderTexts.h"

// Passes no canvas, so the plain forms apply unless canvasTexture is set before the first draw
// builds the program.
SpriteRendererColorBrush::SpriteRendererColorBrush(const SpriteSheetList& sheetList, float strength)
    : SpriteRendererTextured(sheetList, nullptr, 1.0f), sepiaStrength(strength)
{
}

juce::String SpriteRendererColorBrush::fragmentShaderSource() const
{
    return canvasTexture != nullptr ? spriteColourBrushCanvasFragmentShaderText
                                    : spriteColourBrushFragmentShaderText;
}

juce::String SpriteRendererColorBrush::programVertexSource() const
{
    return canvasTexture != nullptr ? spriteInstanceTexturedVertexShaderText : spriteInstanceVertexShaderText;
}

void SpriteRendererColorBrush::addExtraAttributes(GLProgram& builtProgram)
{
    SpriteVertexInputs::addAttributes(builtProgram, canvasTexture != nullptr);
}

void SpriteRendererColorBrush::setUniforms(SxImageRgbaBytes&, bool begin, SpriteLocationMap&)
{
    setCanvasUniforms(begin);
    glUniform1f(program->uniformIndex("sepiaStrength"), sepiaStrength);
    vertexInputs.locate(*program);
}

void SpriteRendererColorBrush::beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations)
{
    SpriteRendererTextured::beforeDrawSprite(sprite, locations);
    vertexInputs.feed(sprite, drawOffset);
}

void SpriteRendererColorBrush::endDraw(bool finish)
{
    // Ends the vertex inputs after every draw, while the canvas texture goes only with finish.
    vertexInputs.finish();
    SpriteRendererTextured::endDraw(finish);
}
