/*
 * Links a texture-producing node to the nodes that read it, and creates and deletes that texture.
 * targets and targetInputIndices are parallel arrays: entry i of one belongs to entry i of the
 * other, so they must change together. A target gets the texture's name at the moment it is
 * linked, so the texture has to exist before addTarget is called.
 */
#include "gpu/GPUImageOutput.h"

#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"

bool GPUImageOutput::initialize()
{
    return outputTexture != 0 || initializeOutputTexture();
}

void GPUImageOutput::cleanup()
{
    removeAllTargets();
    deleteOutputTexture();
}

GLuint createBoundLinearTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // OpenGL ES 2 samples textures whose sides are not powers of two only with edge clamping and a
    // minifying filter without mipmaps, so frames of arbitrary size depend on these settings.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint GPUImageOutput::createOutputTextureObject()
{
    const GLuint texture = createBoundLinearTexture();
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

bool GPUImageOutput::initializeOutputTexture()
{
    if (! makeSharedGLContextCurrent())
        return false;

    // Drops errors left by earlier GL calls, so that the check below speaks for this texture
    // alone.
    clearGLErrors();
    glActiveTexture(GL_TEXTURE0);
    outputTexture = createOutputTextureObject();
    const bool ok = outputTexture != 0 && checkGLErrors("output texture");
    releaseSharedGLContext();
    return ok;
}

void GPUImageOutput::setInputTextureForTarget(GPUImageInput* target, int inputIndex)
{
    target->setInputTexture(outputTexture, inputIndex);
}

void GPUImageOutput::addTargetAtIndex(GPUImageInput* target, int inputIndex)
{
    // A target is linked at most once per output; a second call is ignored even with another input
    // index.
    if (target == nullptr || targets.contains(target))
        return;

    setInputTextureForTarget(target, inputIndex);
    targets.add(target);
    targetInputIndices.add(inputIndex);
}

void GPUImageOutput::addTarget(GPUImageInput* target)
{
    if (target == nullptr)
        return;

    addTargetAtIndex(target, target->freeInputIndex());
    if (target->isIgnoringUpdates())
        ignoredTarget = target;
}

void GPUImageOutput::removeTarget(GPUImageInput* target)
{
    const int position = targets.indexOf(target);
    if (position < 0)
        return;

    if (ignoredTarget == target)
        ignoredTarget = nullptr;

    // Read before the entries go. Both arrays then drop the same position, so the later pairs move
    // up together: after removing position 1 of three, the old position 2 is position 1 in both.
    const int inputIndex = targetInputIndices[position];
    target->setInputSize(zeroFrameSize(), inputIndex);
    target->setInputTexture(0, inputIndex);
    targets.remove(position);
    targetInputIndices.remove(position);
}

void GPUImageOutput::removeAllTargets()
{
    targets.clear();
    targetInputIndices.clear();
    ignoredTarget = nullptr;
}

void deleteSharedTexture(GLuint& texture)
{
    if (texture == 0)
        return;
    if (makeSharedGLContextCurrent())
        glDeleteTextures(1, &texture);
    texture = 0;
}

void GPUImageOutput::deleteOutputTexture()
{
    deleteSharedTexture(outputTexture);
}

uint8_t* GPUImageOutput::readPixels(int& /*rowStride*/)
{
    return nullptr;
}
