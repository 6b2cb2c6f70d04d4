/*
 * Keeps a copy of the canvas mask, turns it into a grey texture on its own unit and sends the
 * uniforms that tile it. setCanvasUniforms runs at the start of a draw and stores the strength
 * location that beforeDrawSprite then writes for each sprite. The texture is reused by the
 * unfinished draws of a sequence and deleted by the finishing one or by the destructor.
 */
#include "gpu/sprites/SpriteRendererTextured.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "gpu/GLProgram.h"
#include "gpu/filters/SpriteShaderTexts.h"
#include "gpu/sprites/SpriteBrushUniforms.h"
#include "imaging/maths/SxSharedRandom.h"

SpriteRendererTextured::SpriteRendererTextured(const SpriteSheetList& sheetList, const SxImageAlphaByte* canvas,
                                               float canvasScale)
    : SpriteRenderer(sheetList), canvasTextureScale(canvasScale)
{
    // A null or invalid canvas leaves canvasTexture null, which the other methods take to mean no
    // grain.
    if (canvas != nullptr && canvas->isValid())
    {
        canvasTexture.reset(canvas->clone());
        canvasTextureWidth = canvas->width;
        canvasTextureHeight = canvas->height;
    }
}

SpriteRendererTextured::~SpriteRendererTextured()
{
    deleteSpriteBrushTexturesShared({ &canvasTextureName });
}

void SpriteRendererTextured::setRandomCanvasOffset(bool randomOffset)
{
    randomCanvasOffset = randomOffset;
}

juce::String SpriteRendererTextured::fragmentShaderSource() const
{
    return canvasTexture != nullptr ? spriteCanvasFragmentShaderText : SpriteRenderer::fragmentShaderSource();
}

void SpriteRendererTextured::setUniforms(SxImageRgbaBytes&, bool begin, SpriteLocationMap&)
{
    setCanvasUniforms(begin);
}

void SpriteRendererTextured::beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations)
{
    // Returning here also means that no random values are drawn without a canvas.
    if (canvasTexture == nullptr)
        return;
    sendCanvasStrength(sprite);
    applyRandomCanvasOffset(locations);
}

void SpriteRendererTextured::endDraw(bool finish)
{
    // An unfinished draw keeps the texture, so the next one can bind it without another upload.
    if (finish)
        deleteSpriteBrushTexture(canvasTextureName);
}

void SpriteRendererTextured::setCanvasUniforms(bool begin)
{
    if (canvasTexture == nullptr)
        return;

    if (begin || canvasTextureName == 0)
    {
        // A begin draw may find a texture left by an unfinished sequence; it is deleted before its
        // name is overwritten.
        deleteSpriteBrushTexture(canvasTextureName);
        SxOwned<SxImageRgbaBytes> grey(new SxImageRgbaBytes(canvasTextureWidth, canvasTextureHeight));
        setGreyFromAlpha(*grey, *canvasTexture);
        // Puts the bytes in the channel order of the upload.
        grey->convertArgbToRgba();
        canvasTextureName = uploadSpriteBrushTexture(spriteCanvasTextureUnit, *grey);
    }
    else
    {
        glActiveTexture(spriteCanvasTextureUnit);
        glBindTexture(GL_TEXTURE_2D, canvasTextureName);
    }
    glActiveTexture(SpriteSheetList::sheetTextureUnit);

    glUniform1i(program->uniformIndex("u_canvasTexture"), textureUnitNumber(spriteCanvasTextureUnit));
    canvasStrengthLocation = program->uniformIndex("u_canvasTextureStrength");
    glUniform2f(program->uniformIndex("u_canvasTextureResolution"), (float) canvasTextureWidth,
                (float) canvasTextureHeight);
    glUniform1f(program->uniformIndex("u_canvasTextureScale"), canvasTextureScale);
}

void SpriteRendererTextured::sendCanvasStrength(const Sprite& sprite) const
{
    glUniform1f(canvasStrengthLocation, sprite.getCanvasStrength());
}

void SpriteRendererTextured::applyRandomCanvasOffset(SpriteLocationMap& locations) const
{
    if (!randomCanvasOffset)
        return;
    // Two statements keep the order of the random values fixed, since C++ does not fix the order
    // in which arguments are evaluated. On a 200 x 100 target, values of 0.5 and 0.25 give the
    // shift (100, 25).
    const float x = sharedRandomFloat() * targetSize.x;
    const float y = sharedRandomFloat() * targetSize.y;
    glUniform2f(spriteLocation(locations, "u_pos"), x, y);
}
