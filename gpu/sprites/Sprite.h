#pragma once

#include "gpu/sprites/SpriteLocationMap.h"

#include "core/SxGeometry.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class GLProgram;
class SpriteRenderer;
class SpriteSheet;
class SpriteSheetList;
class SxImageRgbaBytes;

// Two floats of a sprite: a position, an offset or a size (x the width).
struct SpriteVector
{
    float x = 0.0f;
    float y = 0.0f;
};

// One textured quad of the GPU sprite brushes: a frame of a sprite sheet placed
// on the image by position and size, turned about its centre, with up to
// three colours, an opacity and three option values for the shader programs.
//
// Stream record (little-endian): pivot offset, position, rotation, quad
// origin, size (nine floats); colour1 and colour2 as red, green, blue, alpha
// (four int32 each); opacity, canvas strength, aux point x and y; the three
// options; sheet and frame index (int32). colour3 and the aux point's other
// values are not stored.
class Sprite
{
public:
    // Packed colours have alpha in bits 0-7, then red, green, blue.
    static constexpr uint32_t opaqueBlack = 0x000000ffu;
    // Below this magnitude a rotation is drawn as none.
    static constexpr float smallestDrawnRotation = 0.00001f;

    Sprite() = default;
    virtual ~Sprite() = default;

    // "Sprite" here, "Sprite3Color" for the two-colour sprite.
    virtual juce::String getClassName() const;
    // Scales position and size (not the pivot offset or the quad origin).
    virtual void scale(float factor) noexcept;
    virtual void setCanvasStrength(float strength) noexcept { canvasStrength = strength; }
    virtual float getCanvasStrength() const noexcept { return canvasStrength; }
    virtual void setAuxPoint(const SxPoint& point) noexcept { auxPoint = point; }
    virtual void setOptions(float option1, float option2, float option3) noexcept;
    // Writes the whole record whatever the version.
    virtual void writeToStream(juce::OutputStream& stream, int version) const;
    // Reads the record of a block of that version: colour2 only above 255,
    // sheetIndex from 257, frameIndex above 257.
    virtual void readFromStream(juce::InputStream& stream, int version);

    void setPivotOffset(float x, float y) noexcept { pivotOffset = { x, y }; }
    void setPosition(float x, float y) noexcept { position = { x, y }; }
    void setRotation(float radians) noexcept { rotation = radians; }
    void setQuadOrigin(float x, float y) noexcept { quadOrigin = { x, y }; }
    void setSize(float width, float height) noexcept { size = { width, height }; }
    void setOpacity(float value) noexcept { opacity = value; }

    // frameIndex = index; texCoords = the sheet's texture coordinates of it.
    void setFrame(const SpriteSheet& sheet, int index) noexcept;

    // The per-sprite step of a renderer draw, with the renderer's program in
    // use: binds the sprite's sheet from sheets, sends the sprite's uniforms
    // and attributes and draws its two triangles between the renderer's
    // beforeDrawSprite and afterDrawSprite. offset's x and y shift the sprite.
    // Null sheets binds nothing (the caller has bound the texture to use). A
    // sprite whose sheet has no texture in sheets is not drawn (false).
    bool draw(GLProgram& program, SpriteRenderer& renderer, SxImageRgbaBytes& image, SpriteSheetList* sheets,
              SpriteLocationMap& locations, const SxPoint& offset);

    // The model matrix (column-major) that draw sends for the offset.
    void getModelMatrix(const SxPoint& offset, float* out16) const noexcept;

    SpriteVector pivotOffset;
    SpriteVector position;
    // Radians; a positive angle turns +x toward +y in image coordinates.
    float rotation = 0.0f;
    SpriteVector quadOrigin;
    SpriteVector size;
    uint32_t colour1 = opaqueBlack;
    uint32_t colour2 = opaqueBlack;
    uint32_t colour3 = opaqueBlack;
    float opacity = 1.0f;
    float canvasStrength = 0.0f;
    SxPoint auxPoint;
    float options[3] = { 0.0f, 0.0f, 0.0f };
    // Corners top-left, top-right, bottom-right, bottom-left as (s, t).
    float texCoords[8] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t sheetIndex = 0;
    int32_t frameIndex = 0;
};

// A sprite of the two-colour brushes: two frames of the renderer's fade sheet
// whose texture coordinates the two-colour renderers fill before each draw.
// Its record adds the two fade frame indices (int32), read whatever the version.
class Sprite3Color : public Sprite
{
public:
    juce::String getClassName() const override;
    void writeToStream(juce::OutputStream& stream, int version) const override;
    void readFromStream(juce::InputStream& stream, int version) override;

    virtual void setFadeFrame1(int frame) noexcept { fadeFrame1 = frame; }
    virtual void setFadeFrame2(int frame) noexcept { fadeFrame2 = frame; }
    virtual int getFadeFrame1() const noexcept { return fadeFrame1; }
    virtual int getFadeFrame2() const noexcept { return fadeFrame2; }

    int32_t fadeFrame1 = 0;
    int32_t fadeFrame2 = 0;
    float fadeTexCoords1[8] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    float fadeTexCoords2[8] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
};

// The sprites one draw takes, in drawing order; the caller owns them.
using SpritePointers = std::vector<Sprite*>;
