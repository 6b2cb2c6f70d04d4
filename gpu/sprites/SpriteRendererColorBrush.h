#pragma once

#include "gpu/sprites/SpriteRendererTextured.h"
#include "gpu/sprites/SpriteVertexInputs.h"

// The sepia colour brush: the brush texel's own colour moved toward the
// sprite's first colour by sepiaStrength, alpha times the sprite's opacity.
// Colour, opacity and placement reach the program per vertex (the instance
// vertex texts), fed from each sprite; with a canvas mask the canvas forms
// add the grain.
class SpriteRendererColorBrush : public SpriteRendererTextured
{
public:
    SpriteRendererColorBrush(const SpriteSheetList& sheetList, float strength);

    juce::String fragmentShaderSource() const override;
    juce::String programVertexSource() const override;
    void addExtraAttributes(GLProgram& builtProgram) override;
    void setUniforms(SxImageRgbaBytes& image, bool begin, SpriteLocationMap& locations) override;
    void beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations) override;
    void endDraw(bool finish) override;

    float sepiaStrength = 0.0f;

private:
    SpriteVertexInputs vertexInputs;
};
