#pragma once

#include "gpu/sprites/SpriteBrushUniforms.h"
#include "gpu/sprites/SpriteRendererTextured.h"

// The canvas brush that holds its colour back where it differs in
// brightness from the photograph under it ("u_spill") and lights the stroke
// from a relief read out of the brush texture. Without a canvas mask it
// draws as the base renderer. The base of the two-colour, depth-only and
// charcoal looks.
//
// It needs a sheet: with an empty sheet list a draw leaves the image as it
// is and answers false. A tiled draw scales the photograph to the target
// first and gives each tile its own part of it.
class SpriteRendererTextured_Spill : public SpriteRendererTextured
{
public:
    // The photograph stays the caller's and must outlive the draws.
    SpriteRendererTextured_Spill(const SpriteSheetList& sheetList, const SxImageAlphaByte* canvas, float canvasScale,
                                 const SxImageRgbaBytes* photograph, float spillAmount, float azimuth,
                                 float elevation, float height, uint32_t colour);
    ~SpriteRendererTextured_Spill() override;

    bool render(SxImageRgbaBytes* image, const SpritePointers& sprites, int useGreyScale,
                const SxImageRgbaBytes* background, bool begin, bool finish, bool erase) override;
    bool renderSprites(SxImageRgbaBytes* image, const SpritePointers& sprites, int useGreyScale,
                       const SxImageRgbaBytes* background, SxRect& dirtyRectOut, bool begin, bool finish,
                       bool erase, const SxPoint& offset) override;

    juce::String fragmentShaderSource() const override;
    void setUniforms(SxImageRgbaBytes& image, bool begin, SpriteLocationMap& locations) override;
    void beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations) override;
    void endDraw(bool finish) override;

    SpriteBrushLight light() const noexcept { return { lightAzimuth, lightElevation, lightHeight, lightColour }; }

    float lightAdjuster = 1.0f;
    float shadowAdjuster = 1.0f;
    float spill = 0.0f;
    float lightAzimuth = 0.0f;
    float lightElevation = 0.0f;
    float lightHeight = 0.0f;
    uint32_t lightColour = 0xffffffffu;
    const SxImageRgbaBytes* origImage = nullptr;
    GLuint origImageTexture = 0;

protected:
    void setLightUniforms();
    // "u_brush_tex_resolution", the photograph on unit 5 and "u_spill".
    void setPhotographUniforms(bool begin);
    void spillBeforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations) const;
    void spillEndDraw(bool finish);

private:
    // While render draws tiles: its target and the photograph scaled to it.
    const SxImageRgbaBytes* tiledTarget = nullptr;
    SxOwned<SxImageRgbaBytes> scaledPhoto;
};
