#pragma once

#include "gpu/sprites/SpriteBrushUniforms.h"
#include "gpu/sprites/SpriteRendererTextured.h"
#include "gpu/sprites/SpriteVertexInputs.h"

// The canvas brush lit by a relief read from the brush's alpha, with its own
// light. Colour, opacity, canvas strength and placement reach the program per
// vertex (the instance vertex text), fed from each sprite.
class SpriteRendererTextured_Depth : public SpriteRendererTextured
{
public:
    SpriteRendererTextured_Depth(const SpriteSheetList& sheetList, const SxImageAlphaByte* canvas, float canvasScale,
                                 float azimuth, float elevation, float height, uint32_t colour);

    juce::String fragmentShaderSource() const override;
    juce::String programVertexSource() const override;
    void addExtraAttributes(GLProgram& builtProgram) override;
    void setUniforms(SxImageRgbaBytes& image, bool begin, SpriteLocationMap& locations) override;
    void beforeDrawSprite(Sprite& sprite, SpriteLocationMap& locations) override;
    void endDraw(bool finish) override;

    float lightAzimuth = 0.0f;
    float lightElevation = 0.0f;
    float lightHeight = 0.0f;
    uint32_t lightColour = 0xffffffffu;

private:
    SpriteVertexInputs vertexInputs;
};
