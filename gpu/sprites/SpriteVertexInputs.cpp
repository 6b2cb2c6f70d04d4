/*
 * Hands a sprite's placement, colour and texture coordinates to the vertex shader. The names are
 * registered before the program is linked and their indices read afterwards; then feed runs before
 * each sprite's draw call and finish after the last. Everything but the texture coordinates is a
 * constant attribute, the same for all corners of the sprite.
 */
#include "gpu/sprites/SpriteVertexInputs.h"

#include "gpu/GLProgram.h"
#include "gpu/sprites/Sprite.h"
#include "gpu/sprites/SpriteBrushUniforms.h"

#include <cmath>

namespace
{
    const char* const spriteVertexInputNames[] = { "a_pivot",   "a_translation", "a_orientation", "a_options",
                                                   "a_texcoord", "a_color",      "a_opacity" };
    const char* const spriteVertexStrengthName = "a_TextureStrength";
}

void SpriteVertexInputs::addAttributes(GLProgram& program, bool texturedForm)
{
    for (const char* name : spriteVertexInputNames)
        program.addAttribute(name);
    if (texturedForm)
        program.addAttribute(spriteVertexStrengthName);
}

void SpriteVertexInputs::locate(const GLProgram& program)
{
    pivot = program.attributeIndex("a_pivot");
    translation = program.attributeIndex("a_translation");
    orientation = program.attributeIndex("a_orientation");
    options = program.attributeIndex("a_options");
    texcoord = program.attributeIndex("a_texcoord");
    colour = program.attributeIndex("a_color");
    opacity = program.attributeIndex("a_opacity");
    textureStrength = program.attributeIndex(spriteVertexStrengthName);
}

void SpriteVertexInputs::feed(const Sprite& sprite, const SxPoint& offset) const
{
    // pivot stands for the whole set: while it is negative nothing is fed, so no index of -1 is
    // cast to GLuint.
    if (pivot < 0)
        return;
    const float rotation = std::abs(sprite.rotation) > Sprite::smallestDrawnRotation ? sprite.rotation : 0.0f;
    // The pivot is the sprite's centre moved by pivotOffset: a size of 40 x 20 without an offset
    // gives (20, 10).
    glVertexAttrib2f((GLuint) pivot, sprite.pivotOffset.x + sprite.size.x * 0.5f,
                     sprite.pivotOffset.y + sprite.size.y * 0.5f);
    glVertexAttrib2f((GLuint) translation, offset.x + sprite.position.x, offset.y + sprite.position.y);
    glVertexAttrib1f((GLuint) orientation, rotation);
    glVertexAttrib3f((GLuint) options, sprite.options[0], sprite.options[1], sprite.options[2]);
    const auto rgba = packedColourToUnitRgba(sprite.colour1);
    glVertexAttrib4f((GLuint) colour, rgba[0], rgba[1], rgba[2], rgba[3]);
    glVertexAttrib1f((GLuint) opacity, sprite.opacity);
    if (textureStrength >= 0)
        glVertexAttrib1f((GLuint) textureStrength, sprite.canvasStrength);
    glEnableVertexAttribArray((GLuint) texcoord);
    // With no buffer bound to GL_ARRAY_BUFFER, GL keeps only this pointer and reads the pairs at
    // the draw call, so the sprite must stay alive and unchanged until then.
    glVertexAttribPointer((GLuint) texcoord, 2, GL_FLOAT, GL_FALSE, 0, sprite.texCoords);
}

void SpriteVertexInputs::finish() const
{
    // Left enabled, the array would have later draws read through a pointer to a sprite that may
    // be gone.
    if (texcoord >= 0)
        glDisableVertexAttribArray((GLuint) texcoord);
}
