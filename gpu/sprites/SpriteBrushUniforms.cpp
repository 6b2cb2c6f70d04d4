/*
 * Turns the settings of the sprite brushes into shader uniforms, and makes and deletes the
 * textures their looks read. sendSpriteLightUniforms builds on the three small conversions above
 * it. The glUniform calls write to the program in use, so that program has to be active before a
 * send. Texture names belong to the caller, who passes them back by reference or pointer for
 * deletion so that they can be zeroed.
 */
#include "gpu/sprites/SpriteBrushUniforms.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageOutput.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/sprites/SpriteSheet.h"
#include "gpu/sprites/SpriteSheetList.h"
#include "imaging/relief/SxLight.h"

#include <algorithm>

std::array<float, 4> packedColourToUnitRgba(uint32_t colour) noexcept
{
    // The byte is cut out before dividing, so 0xff0000ff, with blue in its top byte, gives { 0, 0,
    // 1, 1 }.
    const auto channel = [colour](int shift) { return (float) ((colour >> shift) & 0xffu) / 255.0f; };
    return { channel(8), channel(16), channel(24), channel(0) };
}

std::array<float, 3> spriteLightNormal(const SpriteBrushLight& light)
{
    const double azimuth = (double) light.azimuth - juce::MathConstants<double>::pi / 4.0;
    const SxLight source(SxLightFractions { (float) azimuth, -light.elevation }, 0xffffffffu);
    return source.getDirection();
}

float spriteNormalizedHeight(float height) noexcept
{
    // The floor keeps the divisor above zero: heights of 0.0025 and less, negative ones too, give
    // 10000, while 50 gives 2550 / 20 / 255 = 0.5.
    return 2550.0f / std::max(0.4f * height, 0.001f) / 255.0f;
}

void sendSpriteLightUniforms(GLProgram& program, const SpriteBrushLight& light, float lightAdjuster,
                             float shadowAdjuster)
{
    const auto normal = spriteLightNormal(light);
    glUniform3f(program.uniformIndex("lightNormal"), normal[0], normal[1], normal[2]);
    const auto colour = packedColourToUnitRgba(light.colour);
    glUniform4f(program.uniformIndex("lightColor"), colour[0], colour[1], colour[2], colour[3]);
    glUniform1f(program.uniformIndex("normalizedHeight"), spriteNormalizedHeight(light.height));
    glUniform1f(program.uniformIndex("lightAdjuster"), lightAdjuster);
    glUniform1f(program.uniformIndex("shadowAdjuster"), shadowAdjuster);
}

void sendBrushTextureResolution(GLProgram& program, const SpriteSheetList& sheets)
{
    const auto* sheet = sheets.getSheet(0);
    if (sheet == nullptr || sheet->image == nullptr)
        return;
    glUniform2f(program.uniformIndex("u_brush_tex_resolution"), (float) sheet->image->width,
                (float) sheet->image->height);
}

GLuint uploadSpriteBrushTexture(GLenum unit, const SxImageRgbaBytes& image)
{
    // The unit stays active afterwards, so a later glBindTexture without its own glActiveTexture
    // would replace this texture.
    glActiveTexture(unit);
    const GLuint texture = createBoundLinearTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.getPixels());
    return texture;
}

void deleteSpriteBrushTexture(GLuint& texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = 0;
}

void deleteSpriteBrushTexturesShared(std::initializer_list<GLuint*> textures)
{
    // With nothing held, the context switch is skipped; the pointers themselves must not be null.
    const bool anyHeld = std::any_of(textures.begin(), textures.end(), [](const GLuint* t) { return *t != 0; });
    if (!anyHeld)
        return;
    // Without the context the names die with it.
    const SharedContextHold context;
    for (auto* t : textures)
    {
        if (context.acquired)
            deleteSpriteBrushTexture(*t);
        *t = 0;
    }
}
