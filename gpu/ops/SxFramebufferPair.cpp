/*
 * Manages two equally sized texture framebuffers for passes that alternate between them. A pass
 * binds one for drawing while it samples the other's texture, and the last one drawn is read back
 * into bytes.
 */
#include "gpu/ops/SxFramebufferPair.h"

#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/TiledFilterChain.h"

#include <new>

SxFramebufferPair::~SxFramebufferPair()
{
    free();
}

void SxFramebufferPair::free()
{
    // Unbinds first, so neither framebuffer is deleted while bound. This call runs even for an
    // empty pair, so destroying one needs a current context too.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (int i = 0; i < 2; ++i)
    {
        if (framebuffers[i] != 0)
            glDeleteFramebuffers(1, &framebuffers[i]);
        if (textures[i] != 0)
            glDeleteTextures(1, &textures[i]);
        framebuffers[i] = textures[i] = 0;
    }
}

bool SxFramebufferPair::create(int w, int h)
{
    free();
    width = w;
    height = h;
    if (createTextureFramebuffer(w, h, framebuffers[0], textures[0])
        && createTextureFramebuffer(w, h, framebuffers[1], textures[1]))
        return true;
    // Frees the first framebuffer when the second could not be made.
    free();
    return false;
}

void SxFramebufferPair::clearBoth(float red, float green, float blue, float alpha)
{
    for (GLuint framebuffer : framebuffers)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(red, green, blue, alpha);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void SxFramebufferPair::bindForDrawing(int into)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[into]);
    glViewport(0, 0, width, height);
}

bool SxFramebufferPair::read(int from, int w, int h, std::vector<uint8_t>& bytes)
{
    try
    {
        // Widening before multiplying keeps large sizes from overflowing int; 100 x 50 pixels take
        // 20000 bytes.
        bytes.resize((size_t) w * (size_t) h * 4);
    }
    catch (const std::bad_alloc&)
    {
        logGpuFailure("no memory to read back " + juce::String(w) + " x " + juce::String(h) + " pixels");
        return false;
    }
    // Drops older errors so that the check below reports this read alone.
    clearGLErrors();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[from]);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return checkGLErrors("framebuffer read-back");
}
