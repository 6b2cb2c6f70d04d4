#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>

class GLProgram;
class SpriteSheetList;
class SxImageRgbaBytes;

// Uniforms and textures the sprite brush renderers share.

// The light of the relief looks: azimuth (turns) and elevation (fraction)
// as the brush settings give them, the relief height and a packed colour
// (alpha in bits 0-7, then red, green, blue).
struct SpriteBrushLight
{
    float azimuth = 0.0f;
    float elevation = 0.0f;
    float height = 0.0f;
    uint32_t colour = 0xffffffffu;
};

// The texture units the looks read besides the sheets' (unit 4).
constexpr GLenum spriteCanvasTextureUnit = GL_TEXTURE2;
constexpr GLenum spriteFadeTextureUnit = GL_TEXTURE3;
constexpr GLenum spritePhotoTextureUnit = GL_TEXTURE5;

constexpr GLint textureUnitNumber(GLenum unit) noexcept
{
    return (GLint) (unit - GL_TEXTURE0);
}

// Red, green, blue and alpha of a packed colour, each / 255.
std::array<float, 4> packedColourToUnitRgba(uint32_t colour) noexcept;

// The direction of an SxLight of azimuth light.azimuth - pi/4 and elevation
// -light.elevation.
std::array<float, 3> spriteLightNormal(const SpriteBrushLight& light);
// 2550 / max(0.4 x height, 0.001) / 255: 10000 at height 0, 1 at 25.
float spriteNormalizedHeight(float height) noexcept;

// "lightNormal", "lightColor", "normalizedHeight", "lightAdjuster" and
// "shadowAdjuster" of the program in use.
void sendSpriteLightUniforms(GLProgram& program, const SpriteBrushLight& light, float lightAdjuster,
                             float shadowAdjuster);
// "u_brush_tex_resolution": the first sheet's image size (nothing sent
// without one).
void sendBrushTextureResolution(GLProgram& program, const SpriteSheetList& sheets);

// A new linear, clamped texture on the unit filled with the image's bytes
// as they are (taken as R, G, B, A); it stays bound there.
GLuint uploadSpriteBrushTexture(GLenum unit, const SxImageRgbaBytes& image);
// Deletes each non-zero name and zeroes it (the context must be current).
void deleteSpriteBrushTexture(GLuint& texture);
// The same from a destructor: the shared context is made current around it.
void deleteSpriteBrushTexturesShared(std::initializer_list<GLuint*> textures);
