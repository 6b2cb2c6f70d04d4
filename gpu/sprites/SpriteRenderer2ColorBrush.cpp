/*
 * Extends the spill draw with a fade texture and two sets of fade coordinates per vertex. The
 * build adds the two attributes. At the start of a draw, setUniforms lets the spill brush set up
 * first, then uploads or rebinds the fade image and looks the attributes up. beforeDrawSprite
 * points them at the current sprite's coordinates, and endDraw switches them off. The fade texture
 * is kept between draws until one with finish, or the destructor, deletes it.
 */
#include "gpu/sprites/SpriteRenderer2ColorBrush.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GLProgram.h"
#include "gpu/filters/GLError.h"
#include "gpu/filters/SpriteShaderTexts.h"
#include "gpu/sprites/SpriteSheet.h"

SpriteRenderer2ColorBrush::SpriteRenderer2ColorBrush(const SpriteSheetList& sheetList, const SxImageAlphaByte* canvas,
                                                     float canvasScale, const SxImageRgbaBytes* photograph,
                                                     SpriteSheet* fade, float spillAmount, float azimuth,
                                                     float elevation, float height, uint32_t colour)
    : SpriteRendererTextured_Spill(sheetList, canvas, canvasScale, photograph, spillAmount, azimuth, elevation,
                                   height, colour),
      fadeSheet(fade)
{
}

SpriteRenderer2ColorBrush::~SpriteRenderer2ColorBrush()
{
    // Matters when a sequence ended without a finish draw. The photograph and canvas textures are
    // left to the base destructors.
    deleteSpriteBrushTexturesShared({ &fadeTexture });
}

juce::String SpriteRenderer2ColorBrush::twoColourFragmentText() const
{
    return spriteTwoColourFragmentShaderText;
}

bool SpriteRenderer2ColorBrush::hasFadeImage() const noexcept
{
    return fadeSheet != nullptr && fadeSheet->image != nullptr && fadeSheet->image->width > 0
           && fadeSheet->image->height > 0;
}

juce::String SpriteRenderer2ColorBrush::fragmentShaderSource() const
{
    // This choice does not decide what is linked: the build takes programFragmentSource, which
    // returns the two-colour text with or without a canvas or fade image. A missing fade image is
    // dealt with per sprite in beforeDrawSprite instead.
    return canvasTexture != nullptr && hasFadeImage() ? twoColourFragmentText()
                                                      : SpriteRenderer::fragmentShaderSource();
}

juce::String SpriteRenderer2ColorBrush::programVertexSource() const
{
    return spriteFadeVertexShaderText;
}

juce::String SpriteRenderer2ColorBrush::programFragmentSource() const
{
    return twoColourFragmentText();
}

void SpriteRenderer2ColorBrush::addExtraAttributes(GLProgram& builtProgram)
{
    builtProgram.addAttribute("a_fade1_coords");
    builtProgram.addAttribute("a_fade2_coords");
}

void SpriteRenderer2ColorBrush::setUniforms(SxImageRgbaBytes& image, bool begin, SpriteLocationMap& locations)
{
    SpriteRendererTextured_Spill::setUniforms(image, begin, locations);

    if (hasFadeImage())
    {
        // A begin draw uploads afresh even if an unfinished sequence left a texture, hence the
        // delete first. Later draws of the sequence only bind the texture again.
        if (begin || fadeTexture == 0)
        {
            deleteSpriteBrushTexture(fadeTexture);
            fadeTexture = uploadSpriteBrushTexture(spriteFadeTextureUnit, *fadeSheet->image);
        }
        else
        {
            glActiveTexture(spriteFadeTextureUnit);
            glBindTexture(GL_TEXTURE_2D, fadeTexture);
        }
        // Leaves the sheet unit active, so that texture binds after this one do not replace the
        // fade texture on its own unit.
        glActiveTexture(SpriteSheetList::sheetTextureUnit);
        glUniform1i(program->uniformIndex("u_fadeTextureID"), textureUnitNumber(spriteFadeTextureUnit));
    }
    // An index is negative when the linked program has no such attribute; the loops in
    // beforeDrawSprite and endDraw then skip it.
    fade1Attribute = program->attributeIndex("a_fade1_coords");
    fade2Attribute = program->attributeIndex("a_fade2_coords");
    getGLError();
}

void SpriteRenderer2ColorBrush::beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations)
{
    // A plain Sprite gives null here and takes the constant branch, so both kinds can be mixed in
    // one list.
    auto* twoColour = dynamic_cast<Sprite3Color*>(&sprite);
    if (twoColour != nullptr && hasFadeImage())
    {
        sendCanvasStrength(sprite);
        fadeSheet->getTexCoords(twoColour->fadeFrame1, twoColour->fadeTexCoords1);
        fadeSheet->getTexCoords(twoColour->fadeFrame2, twoColour->fadeTexCoords2);
        for (auto [index, coords] : { std::pair { fade1Attribute, twoColour->fadeTexCoords1 },
                                      std::pair { fade2Attribute, twoColour->fadeTexCoords2 } })
            if (index >= 0)
            {
                glEnableVertexAttribArray((GLuint) index);
                // Two tightly packed floats per vertex. No buffer object is bound, so GL reads
                // them from the sprite's own arrays at the draw call, and the sprite must stay
                // alive and unchanged until then.
                glVertexAttribPointer((GLuint) index, 2, GL_FLOAT, GL_FALSE, 0, coords);
            }
    }
    else
    {
        // No fade coordinates of this sprite: a constant instead of whatever
        // array the attributes pointed at before.
        for (GLint index : { fade1Attribute, fade2Attribute })
            if (index >= 0)
            {
                glDisableVertexAttribArray((GLuint) index);
                glVertexAttrib2f((GLuint) index, 0.0f, 0.0f);
            }
    }
    spillBeforeDrawSprite(sprite, locations);
}

void SpriteRenderer2ColorBrush::endDraw(bool finish)
{
    spillEndDraw(finish);
    if (finish)
        deleteSpriteBrushTexture(fadeTexture);
    // Runs after unfinished draws too: an array left enabled would keep pointing into these
    // sprites, and a later draw could fetch from them after they are gone.
    for (GLint index : { fade1Attribute, fade2Attribute })
        if (index >= 0)
            glDisableVertexAttribArray((GLuint) index);
}
