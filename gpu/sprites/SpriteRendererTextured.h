#pragma once

#include "core/SxSmartPtr.h"
#include "gpu/sprites/SpriteRenderer.h"

class SxImageAlphaByte;

// The sprite brush with canvas grain: a canvas mask (the renderer's own
// copy) tiled over the image breaks up each sprite's alpha by the sprite's
// canvas strength. Without a canvas mask it draws as the base renderer.
// The base of the other eight brush looks.
class SpriteRendererTextured : public SpriteRenderer
{
public:
    SpriteRendererTextured(const SpriteSheetList& sheetList, const SxImageAlphaByte* canvas, float canvasScale);
    // Deletes the textures an unfinished draw left.
    ~SpriteRendererTextured() override;

    // With set, each sprite's canvas is shifted by a random point of the
    // target (two sharedRandomFloat values, x first). Starts clear.
    virtual void setRandomCanvasOffset(bool randomOffset);

    juce::String fragmentShaderSource() const override;
    void setUniforms(SxImageRgbaBytes& image, bool begin, SpriteLocationMap& locations) override;
    void beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations) override;
    void endDraw(bool finish) override;

    SxOwned<SxImageAlphaByte> canvasTexture;
    int canvasTextureWidth = 0;
    int canvasTextureHeight = 0;
    float canvasTextureScale = 1.0f;
    bool randomCanvasOffset = false;
    GLuint canvasTextureName = 0;
    GLint canvasStrengthLocation = -1;

protected:
    // Uploads the canvas on a beginning draw (binds it again otherwise) and
    // sends its uniforms; nothing without a canvas mask.
    void setCanvasUniforms(bool begin);
    void sendCanvasStrength(const Sprite& sprite) const;
    void applyRandomCanvasOffset(SpriteLocationMap& locations) const;
};
