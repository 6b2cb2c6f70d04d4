/*
 * Builds a GL program on first use, keeps it, and draws four-point strips with it. A draw obtains
 * the program, sets the uniforms by name, feeds the caller's points and waits for the GPU. The
 * caller binds the framebuffer and the textures beforehand; the helpers below supply full-size
 * points and bind textures.
 */
#include "gpu/ops/SxProcessProgram.h"

#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"

SxProcessProgram::SxProcessProgram(std::function<juce::String()> text) : fragmentText(std::move(text)) {}

GLProgram* SxProcessProgram::obtain()
{
    if (program != nullptr)
        return program;

    auto* built = new GLProgram(defaultVertexShaderText, fragmentText());
    built->addAttribute("position");
    built->addAttribute("inputTextureCoordinate");
    if (! built->link())
    {
        logGpuFailure("process program does not build: " + built->fragmentShaderLog() + built->programLog());
        delete built;
        return nullptr;
    }
    program = built;
    return program;
}

bool SxProcessProgram::draw(const Values& values, const GLfloat* positions, const GLfloat* coordinates)
{
    GLProgram* p = obtain();
    if (p == nullptr)
        return false;

    clearGLErrors();
    // glUniform calls act on the program in use, so this comes before the values are set.
    p->use();
    for (const auto& v : values.integers)
        glUniform1i(p->uniformIndex(v.first), v.second);
    for (const auto& v : values.floats)
        glUniform1f(p->uniformIndex(v.first), v.second);
    for (const auto& v : values.pairs)
        glUniform2f(p->uniformIndex(v.first), v.second[0], v.second[1]);
    for (const auto& v : values.colours)
        glUniform4f(p->uniformIndex(v.first), v.second[0], v.second[1], v.second[2], v.second[3]);

    const GLuint position = (GLuint) p->attributeIndex("position");
    const GLuint coordinate = (GLuint) p->attributeIndex("inputTextureCoordinate");
    glEnableVertexAttribArray(position);
    // The pointers refer to the caller's memory, which GL reads during glDrawArrays, so both
    // arrays must hold eight floats and last until then.
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glEnableVertexAttribArray(coordinate);
    glVertexAttribPointer(coordinate, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(position);
    glDisableVertexAttribArray(coordinate);
    glFinish();
    return checkGLErrors("process program draw");
}

const GLfloat* fullViewportPositions()
{
    // Bottom-left, bottom-right, top-left, top-right: the strip's two triangles share the diagonal
    // between the second and third points.
    static const GLfloat positions[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
    return positions;
}

const GLfloat* fullTextureCoordinates()
{
    // Same corner order as the positions, so (-1, -1) samples (0, 0) and the texture is not
    // flipped.
    static const GLfloat coordinates[] = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };
    return coordinates;
}

void bindTextureOnUnit(int unit, GLuint texture)
{
    // The unit stays active afterwards, so a later glBindTexture without a unit change lands on
    // it.
    glActiveTexture((GLenum) (GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
}
