/*
 * Adds a photograph, a spill amount and light to the canvas brush, and keeps the photograph
 * aligned when a large image is drawn in tiles. render notes the whole target, and the base then
 * calls renderSprites once or once per tile. For a tile, renderSprites swaps origImage for the
 * matching crop while the base draws, and setUniforms uploads whatever origImage points at. The
 * spill helpers hold the per-sprite and closing steps, so that derived brushes can call them from
 * their own overrides.
 */
#include "gpu/sprites/SpriteRendererTextured_Spill.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxResampling.h"
#include "gpu/GLProgram.h"
#include "gpu/filters/SpriteShaderTexts.h"

// The photograph is borrowed, not copied. Each draw reads at least its size, so it must outlive
// all draws of this renderer.
SpriteRendererTextured_Spill::SpriteRendererTextured_Spill(const SpriteSheetList& sheetList,
                                                           const SxImageAlphaByte* canvas, float canvasScale,
                                                           const SxImageRgbaBytes* photograph, float spillAmount,
                                                           float azimuth, float elevation, float height,
                                                           uint32_t colour)
    : SpriteRendererTextured(sheetList, canvas, canvasScale),
      spill(spillAmount),
      lightAzimuth(azimuth),
      lightElevation(elevation),
      lightHeight(height),
      lightColour(colour),
      origImage(photograph)
{
}

SpriteRendererTextured_Spill::~SpriteRendererTextured_Spill()
{
    deleteSpriteBrushTexturesShared({ &origImageTexture });
}

bool SpriteRendererTextured_Spill::render(SxImageRgbaBytes* image, const SpritePointers& sprites, int useGreyScale,
                                          const SxImageRgbaBytes* background, bool begin, bool finish, bool erase)
{
    // Without sheets of its own this brush refuses to draw. renderSprites repeats the test because
    // it can also be called directly.
    if (sheets.getNumSheets() == 0)
        return false;
    if (origImage == nullptr || image == nullptr)
        return SpriteRenderer::render(image, sprites, useGreyScale, background, begin, finish, erase);

    // Set only during the base call, so renderSprites can tell a tile (another image) from the
    // whole target.
    tiledTarget = image;
    const bool drawn = SpriteRenderer::render(image, sprites, useGreyScale, background, begin, finish, erase);
    tiledTarget = nullptr;
    // The scaled copy fits this target and this photograph only; kept longer, it would be used for
    // a later image of another size.
    scaledPhoto.reset();
    return drawn;
}

bool SpriteRendererTextured_Spill::renderSprites(SxImageRgbaBytes* image, const SpritePointers& sprites,
                                                 int useGreyScale, const SxImageRgbaBytes* background,
                                                 SxRect& dirtyRectOut, bool begin, bool finish, bool erase,
                                                 const SxPoint& offset)
{
    if (sheets.getNumSheets() == 0)
    {
        dirtyRectOut = SxRect::emptyStart;
        return false;
    }
    // A draw of the whole target (or outside render) uses the photograph as
    // it is: the programs address it by normalised coordinates.
    if (tiledTarget == nullptr || image == tiledTarget || image == nullptr || origImage == nullptr)
        return SpriteRenderer::renderSprites(image, sprites, useGreyScale, background, dirtyRectOut, begin, finish,
                                             erase, offset);

    // A tile of a tiled draw, at -offset of the target.
    if (scaledPhoto == nullptr)
    {
        // Made at the first tile and shared by the rest. Scaling the whole photograph once, before
        // cropping, makes neighbouring tiles meet without a step at their edges.
        scaledPhoto.reset(new SxImageRgbaBytes(tiledTarget->width, tiledTarget->height));
        scaledPhoto->drawScaled(*origImage, SxRect::forImage(origImage->width, origImage->height),
                                SxRect::forImage(tiledTarget->width, tiledTarget->height), SxRgbaResample::bilinear);
    }
    SxOwned<SxImageRgbaBytes> tilePhoto(new SxImageRgbaBytes(image->width, image->height));
    // The offset moves sprites into the tile, so its negative is the tile's place in the target. A
    // 300 x 200 tile with offset (-400, 0) gives the corners (400, 0) and (699, 199): the far
    // corner is the last pixel, hence the minus 1.
    const SxRect tileRect(-offset.x, -offset.y, -offset.x + (float) image->width - 1.0f,
                          -offset.y + (float) image->height - 1.0f);
    tilePhoto->copyRectFrom(*scaledPhoto, tileRect, SxPoint(0.0f, 0.0f));

    const auto* photograph = origImage;
    // The programs address the photograph by normalised coordinates, so a tile needs an image that
    // covers just its own area; the full photograph would be squeezed into every tile.
    origImage = tilePhoto.get();
    const bool drawn = SpriteRenderer::renderSprites(image, sprites, useGreyScale, background, dirtyRectOut, begin,
                                                     finish, erase, offset);
    // Must be put back before tilePhoto is destroyed at the end of this method, or origImage would
    // dangle.
    origImage = photograph;
    return drawn;
}

juce::String SpriteRendererTextured_Spill::fragmentShaderSource() const
{
    return canvasTexture != nullptr ? spriteSpillFragmentShaderText : SpriteRenderer::fragmentShaderSource();
}

void SpriteRendererTextured_Spill::setUniforms(SxImageRgbaBytes&, bool begin, SpriteLocationMap&)
{
    setCanvasUniforms(begin);
    setLightUniforms();
    setPhotographUniforms(begin);
}

void SpriteRendererTextured_Spill::beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations)
{
    spillBeforeDrawSprite(sprite, locations);
}

void SpriteRendererTextured_Spill::endDraw(bool finish)
{
    spillEndDraw(finish);
}

void SpriteRendererTextured_Spill::setLightUniforms()
{
    sendSpriteLightUniforms(*program, light(), lightAdjuster, shadowAdjuster);
}

void SpriteRendererTextured_Spill::setPhotographUniforms(bool begin)
{
    sendBrushTextureResolution(*program, sheets);
    if (origImage != nullptr)
    {
        // Each tile is a complete begin-and-finish draw, so this branch uploads that tile's own
        // crop. Only the later draws of an untiled sequence reuse the texture, and they do not
        // pick up changes made to the photograph since its upload.
        if (begin || origImageTexture == 0)
        {
            deleteSpriteBrushTexture(origImageTexture);
            origImageTexture = uploadSpriteBrushTexture(spritePhotoTextureUnit, *origImage);
        }
        else
        {
            glActiveTexture(spritePhotoTextureUnit);
            glBindTexture(GL_TEXTURE_2D, origImageTexture);
        }
        glActiveTexture(SpriteSheetList::sheetTextureUnit);
        glUniform1i(program->uniformIndex("u_origImage"), textureUnitNumber(spritePhotoTextureUnit));
        glUniform2f(program->uniformIndex("u_origImageTextureResolution"), (float) origImage->width,
                    (float) origImage->height);
    }
    // Looked up here as well because setCanvasUniforms returns early without a canvas, while
    // spillBeforeDrawSprite sends the strength in either case. If the program has no such uniform
    // the location is -1, which GL ignores.
    canvasStrengthLocation = program->uniformIndex("u_canvasTextureStrength");
    glUniform1f(program->uniformIndex("u_spill"), spill);
}

void SpriteRendererTextured_Spill::spillBeforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations) const
{
    sendCanvasStrength(sprite);
    // Without a canvas the shared random sequence is not advanced.
    if (canvasTexture != nullptr)
        applyRandomCanvasOffset(locations);
}

void SpriteRendererTextured_Spill::spillEndDraw(bool finish)
{
    if (!finish)
        return;
    // Replaces the base endDraw, so the canvas texture has to be deleted here together with the
    // photograph's.
    deleteSpriteBrushTexture(canvasTextureName);
    deleteSpriteBrushTexture(origImageTexture);
}
