/*
 * Keeps a sprite's placement, colours and frame, stores them in a versioned stream and draws the
 * sprite as one textured quad. The stream has no field tags, so the order of writes and reads is
 * the format. For drawing, setFrame supplies the texture coordinates, getModelMatrix places the
 * quad, and draw binds the sheet, sends the values and calls the renderer's hooks around the draw
 * call. Sprite3Color adds two frame numbers behind the base record.
 */
#include "gpu/sprites/Sprite.h"

#include "gpu/GLProgram.h"
#include "gpu/filters/GLError.h"
#include "gpu/sprites/SpriteRenderer.h"
#include "gpu/sprites/SpriteSheet.h"
#include "gpu/sprites/SpriteSheetList.h"

#include "imaging/maths/SxMat4.h"

#include <cmath>

namespace sxSpriteParts
{
    // Packed colour bytes (alpha in bits 0-7, then red, green, blue).
    uint8_t colourByte(uint32_t colour, int shift) noexcept { return (uint8_t) (colour >> shift); }
    // In 0x11223344 alpha is 0x44, red 0x33, green 0x22 and blue 0x11.
    constexpr int redShift = 8, greenShift = 16, blueShift = 24, alphaShift = 0;

    void writeColour(juce::OutputStream& stream, uint32_t colour)
    {
        // Each channel takes a whole int, so a colour is 16 bytes in the stream.
        for (int shift : { redShift, greenShift, blueShift, alphaShift })
            stream.writeInt(colourByte(colour, shift));
    }

    // Each stored value is cut to its low byte.
    uint32_t readColour(juce::InputStream& stream)
    {
        uint32_t colour = 0;
        for (int shift : { redShift, greenShift, blueShift, alphaShift })
            colour |= (uint32_t) (uint8_t) stream.readInt() << shift;
        return colour;
    }

    void sendColour(int location, uint32_t colour)
    {
        const GLfloat rgba[4] = { colourByte(colour, redShift) / 255.0f, colourByte(colour, greenShift) / 255.0f,
                                  colourByte(colour, blueShift) / 255.0f, colourByte(colour, alphaShift) / 255.0f };
        glUniform4fv(location, 1, rgba);
    }

    void pointAttribute(int index, const GLfloat* values)
    {
        // A negative index means there is no such attribute; cast to GLuint it would become a
        // huge, invalid one.
        if (index >= 0)
            glVertexAttribPointer((GLuint) index, 2, GL_FLOAT, GL_FALSE, 0, values);
    }

    // Versions from which the stream record holds colour2, the sheet index and
    // the frame index.
    constexpr int firstVersionWithColour2 = 256;
    // The steps add up: a version 257 record has colour2 and the sheet index but no frame index.
    constexpr int firstVersionWithSheetIndex = 257;
    constexpr int firstVersionWithFrameIndex = 258;
}

juce::String Sprite::getClassName() const
{
    return "Sprite";
}

void Sprite::scale(float factor) noexcept
{
    // Pivot offset, quad origin and auxPoint are not scaled.
    position.x *= factor;
    position.y *= factor;
    size.x *= factor;
    size.y *= factor;
}

void Sprite::setOptions(float option1, float option2, float option3) noexcept
{
    options[0] = option1;
    options[1] = option2;
    options[2] = option3;
}

void Sprite::writeToStream(juce::OutputStream& stream, int) const
{
    using namespace sxSpriteParts;
    // The version argument is not read: the newest layout is written, 104 bytes, so it has to be
    // read back as version 258 or later. colour3 and the texture coordinates are not stored.
    for (float v : { pivotOffset.x, pivotOffset.y, position.x, position.y, rotation, quadOrigin.x, quadOrigin.y,
                     size.x, size.y })
        stream.writeFloat(v);
    writeColour(stream, colour1);
    writeColour(stream, colour2);
    for (float v : { opacity, canvasStrength, auxPoint.x, auxPoint.y, options[0], options[1], options[2] })
        stream.writeFloat(v);
    stream.writeInt(sheetIndex);
    stream.writeInt(frameIndex);
}

void Sprite::readFromStream(juce::InputStream& stream, int version)
{
    using namespace sxSpriteParts;
    for (float* v : { &pivotOffset.x, &pivotOffset.y, &position.x, &position.y, &rotation, &quadOrigin.x,
                      &quadOrigin.y, &size.x, &size.y })
        *v = stream.readFloat();
    colour1 = readColour(stream);
    // A field the version lacks keeps its present value; reading it anyway would shift the fields
    // after it.
    if (version >= firstVersionWithColour2)
        colour2 = readColour(stream);
    for (float* v : { &opacity, &canvasStrength, &auxPoint.x, &auxPoint.y, &options[0], &options[1], &options[2] })
        *v = stream.readFloat();
    if (version >= firstVersionWithSheetIndex)
        sheetIndex = stream.readInt();
    if (version >= firstVersionWithFrameIndex)
        frameIndex = stream.readInt();
}

void Sprite::setFrame(const SpriteSheet& sheet, int index) noexcept
{
    frameIndex = index;
    sheet.getTexCoords(index, texCoords);
}

void Sprite::getModelMatrix(const SxPoint& offset, float* out16) const noexcept
{
    const float tx = offset.x + position.x, ty = offset.y + position.y;
    const float cx = pivotOffset.x + size.x * 0.5f, cy = pivotOffset.y + size.y * 0.5f;
    SxMat4 model, step, product;
    // The centre is moved to the origin, turned, then moved to its place, the last factor applying
    // first. With no offsets, position (10, 20) and size (40, 20), the centre goes to (30, 30) at
    // any rotation, and unrotated the corner (0, 0) goes to (10, 20).
    mat4Translation(&model, cx + tx, cy + ty, 0.0f);
    if (std::abs(rotation) > smallestDrawnRotation)
    {
        mat4RotationZ(&step, rotation);
        mat4Multiply(&product, &model, &step);
        model = product;
    }
    mat4Translation(&step, -cx, -cy, 0.0f);
    mat4Multiply(&product, &model, &step);
    std::copy(product.m, product.m + 16, out16);
}

bool Sprite::draw(GLProgram&, SpriteRenderer& renderer, SxImageRgbaBytes&, SpriteSheetList* sheets,
                  SpriteLocationMap& locations, const SxPoint& offset)
{
    using namespace sxSpriteParts;
    if (sheets != nullptr && ! sheets->bindSheet(sheetIndex))
        return false;
    getGLError();

    const float qx = quadOrigin.x, qy = quadOrigin.y, w = size.x, h = size.y;
    // texCoords has to follow this corner order, and the indices split the quad along the diagonal
    // from 0 to 2. The arrays are read when glDrawElements runs, so they must stay in scope until
    // then.
    const GLfloat corners[8] = { qx, qy, qx + w, qy, qx + w, qy + h, qx, qy + h };
    static const GLubyte quadIndices[6] = { 0, 1, 2, 2, 3, 0 };

    GLfloat model[16];
    getModelMatrix(offset, model);

    glUniform1f(spriteLocation(locations, "u_opacity"), opacity);
    sendColour(spriteLocation(locations, "u_color"), colour1);
    sendColour(spriteLocation(locations, "u_color2"), colour2);
    sendColour(spriteLocation(locations, "u_color3"), colour3);
    glUniform3fv(spriteLocation(locations, "u_options"), 1, options);
    getGLError();
    // ES 2 accepts only GL_FALSE here, so the matrix has to be column-major already.
    glUniformMatrix4fv(spriteLocation(locations, "u_model_matrix"), 1, GL_FALSE, model);
    getGLError();
    glUniform2f(spriteLocation(locations, "u_pos"), position.x, position.y);
    getGLError();

    pointAttribute(spriteLocation(locations, "a_pos"), corners);
    pointAttribute(spriteLocation(locations, "a_tc"), texCoords);

    // Called after the sprite's own uniforms and attributes are set, so what the renderer sets
    // here holds for the draw.
    renderer.beforeDrawSprite(*this, locations);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, quadIndices);
    renderer.afterDrawSprite(*this, locations);
    return true;
}

// --- Sprite3Color -----------------------------------------------------------------

juce::String Sprite3Color::getClassName() const
{
    return "Sprite3Color";
}

void Sprite3Color::writeToStream(juce::OutputStream& stream, int version) const
{
    Sprite::writeToStream(stream, version);
    stream.writeInt(fadeFrame1);
    stream.writeInt(fadeFrame2);
}

void Sprite3Color::readFromStream(juce::InputStream& stream, int version)
{
    // The base record's length depends on the version, so it has to be read first, with the same
    // version, to leave the stream at the fade frames. Those two are read whatever the version.
    Sprite::readFromStream(stream, version);
    fadeFrame1 = stream.readInt();
    fadeFrame2 = stream.readInt();
}
