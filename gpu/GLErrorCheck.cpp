/*
 * Drains the OpenGL error flags around a step, so that a failure found afterwards belongs to that
 * step. A caller clears what is pending with clearGLErrors(), runs its GL calls, then asks
 * checkGLErrors(), which logs each error it pulls as a technical and a plain text. Both loops stop
 * after maxErrorsDrained reads.
 */
#include "gpu/GLErrorCheck.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include <GLES2/gl2.h>

namespace
{
    // A lost context keeps answering errors; the bound keeps the loops finite.
    constexpr int maxErrorsDrained = 32;

    const char* glErrorName(GLenum error)
    {
        switch (error)
        {
            case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
            case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
            case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
            case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
            case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
            default: return "unknown GL error";
        }
    }

    const char* describeGlErrorPlainly(GLenum error)
    {
        switch (error)
        {
            case GL_OUT_OF_MEMORY: return "the graphics driver had not enough memory";
            case GL_INVALID_FRAMEBUFFER_OPERATION: return "the graphics driver could not draw into an image";
            default: return "the graphics driver refused a step";
        }
    }
}

void clearGLErrors()
{
    for (int i = 0; i < maxErrorsDrained && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

bool checkGLErrors(const juce::String& step)
{
    bool ok = true;
    for (int i = 0; i < maxErrorsDrained; ++i)
    {
        // glGetError() hands out one flag and resets it, so the loop reads on until GL_NO_ERROR.
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        logGpuFailure(step + ": " + glErrorName(error), step + ": " + describeGlErrorPlainly(error));
        ok = false;
    }
    return ok;
}
