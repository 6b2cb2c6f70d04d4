#pragma once

#include "core/SxGeometry.h"

#include <GLES2/gl2.h>

class GLProgram;
class Sprite;

// Feeds the per-vertex inputs of the instance vertex texts ("a_pivot",
// "a_translation", "a_orientation", "a_options", "a_texcoord", "a_color",
// "a_opacity" and, in the textured form, "a_TextureStrength") from one
// sprite at a time: the placement, colour and values as constant attributes
// and the corners' texture coordinates as an array, so that the sprite lands
// where the base draw's model matrix puts it.
class SpriteVertexInputs
{
public:
    // Binds the names after the program's first two attributes, before
    // linking; "a_TextureStrength" only for the textured form.
    static void addAttributes(GLProgram& program, bool texturedForm);
    // Reads the indices once the program is linked.
    void locate(const GLProgram& program);
    // The inputs of one sprite drawn with the draw's offset.
    void feed(const Sprite& sprite, const SxPoint& offset) const;
    // Disables the texture-coordinate array at the end of a draw.
    void finish() const;

private:
    GLint pivot = -1;
    GLint translation = -1;
    GLint orientation = -1;
    GLint options = -1;
    GLint texcoord = -1;
    GLint colour = -1;
    GLint opacity = -1;
    GLint textureStrength = -1;
};
