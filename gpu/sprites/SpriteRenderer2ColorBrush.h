#pragma once

#include "gpu/sprites/SpriteRendererTextured_Spill.h"

#include <memory>

// The two-colour brush: each Sprite3Color mixes its first and second colour
// by the red of the fade sheet under its first fade frame, then takes canvas
// grain, spill and relief light as the spill brush does. A plain Sprite (or
// any sprite while the fade sheet has no image) reads the fade texture at a
// constant (0, 0).
class SpriteRenderer2ColorBrush : public SpriteRendererTextured_Spill
{
public:
    // Takes ownership of the fade sheet (which may be null).
    SpriteRenderer2ColorBrush(const SpriteSheetList& sheetList, const SxImageAlphaByte* canvas, float canvasScale,
                              const SxImageRgbaBytes* photograph, SpriteSheet* fade, float spillAmount,
                              float azimuth, float elevation, float height, uint32_t colour);
    ~SpriteRenderer2ColorBrush() override;

    juce::String fragmentShaderSource() const override;
    juce::String programVertexSource() const override;
    juce::String programFragmentSource() const override;
    void addExtraAttributes(GLProgram& builtProgram) override;
    void setUniforms(SxImageRgbaBytes& image, bool begin, SpriteLocationMap& locations) override;
    void beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations) override;
    void endDraw(bool finish) override;

    std::unique_ptr<SpriteSheet> fadeSheet;
    GLuint fadeTexture = 0;
    GLint fade1Attribute = -1;
    GLint fade2Attribute = -1;

protected:
    // The look's own fragment text.
    virtual juce::String twoColourFragmentText() const;
    bool hasFadeImage() const noexcept;
};
