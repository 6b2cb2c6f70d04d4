#pragma once

#include "gpu/GLProgram.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

// A program kept for the whole process outside the program cache: built on
// first use from defaultVertexShaderText and its fragment text, with the
// attributes "position" and "inputTextureCoordinate", and never deleted (its
// GL objects end with the context). A program that fails to compile or link
// is dropped and built again on the next call. Needs the shared context
// current and gpuRenderLock held.
class SxProcessProgram
{
public:
    // The text is asked for when the program is built (scrambled texts are
    // descrambled then).
    explicit SxProcessProgram(std::function<juce::String()> fragmentText);
    SxProcessProgram(const SxProcessProgram&) = delete;
    SxProcessProgram& operator=(const SxProcessProgram&) = delete;

    // The linked program, or null (logged) when it does not build.
    GLProgram* obtain();

    // Uses the program, sets texture units and values by uniform name, draws
    // a triangle strip of four points (x, y pairs) into the bound
    // framebuffer and waits for it. False on a GL error.
    struct Values
    {
        std::vector<std::pair<juce::String, int>> integers;
        std::vector<std::pair<juce::String, float>> floats;
        std::vector<std::pair<juce::String, std::array<float, 2>>> pairs;
        std::vector<std::pair<juce::String, std::array<float, 4>>> colours;
    };
    bool draw(const Values& values, const GLfloat* positions, const GLfloat* coordinates);

private:
    std::function<juce::String()> fragmentText;
    GLProgram* program = nullptr;
};

// Positions and texture coordinates of a strip over the whole viewport.
const GLfloat* fullViewportPositions();
const GLfloat* fullTextureCoordinates();

// Binds the texture on a unit (GL_TEXTURE0 + unit).
void bindTextureOnUnit(int unit, GLuint texture);
