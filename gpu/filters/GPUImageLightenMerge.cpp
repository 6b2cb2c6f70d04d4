/*
 * Draws one lighten blend into a borrowed framebuffer. mergeInto parks the target and top texture
 * in members, and the inherited draw picks them up through the two overridden bind hooks.
 */
#include "gpu/filters/GPUImageLightenMerge.h"

#include "gpu/GPUImageOpenGLESContext.h"

bool GPUImageLightenMerge::mergeInto(GLuint framebuffer, const SxPoint& size, GLuint baseTexture, GLuint topTexture)
{
    if (framebuffer == 0 || baseTexture == 0 || topTexture == 0 || baseTexture == topTexture)
    {
        logGpuFailure("lighten merge refused: a texture or the framebuffer is missing or shared");
        return false;
    }
    targetFramebuffer = framebuffer;
    topInputTexture = topTexture;
    // Drops fractions, so the viewport in bindFramebuffer is a whole number of pixels.
    inputTextureSize = SxPoint((float) (int) size.x, (float) (int) size.y);
    const bool drawn = GPUImageFilter::renderToTexture(squareVertices(), textureCoordinatesForRotation(inputRotation),
                                                       baseTexture);
    // Cleared on failure too, so a draw outside mergeInto is refused by bindFramebuffer.
    targetFramebuffer = 0;
    topInputTexture = 0;
    return drawn;
}

bool GPUImageLightenMerge::bindFramebuffer()
{
    const int width = (int) inputTextureSize.x, height = (int) inputTextureSize.y;
    if (targetFramebuffer == 0 || width <= 0 || height <= 0)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    glViewport(0, 0, width, height);
    return true;
}

void GPUImageLightenMerge::bindAdditionalInputs()
{
    // The top image goes on unit 3, matching the sampler value below.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, topInputTexture);
    glUniform1i(sourceTextureUniform, 3);
}
