/*
 * Uploads four-channel pixels into a texture and starts the chain of filters. replaceData has to
 * come before pushFrame, since it stores the size that pushFrame sends to the targets.
 */
#include "gpu/GPUImageRawDataInput.h"

#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"

void GPUImageRawDataInput::cleanup()
{
    removeAllTargets();
    deleteOutputTexture();
}

bool GPUImageRawDataInput::replaceData(const uint8_t* bytes, const SxPoint& size)
{
    // Sizes are cut to whole pixels: a width of 0.9 counts as 0 and is refused, while 640.7 is
    // uploaded as 640.
    if (bytes == nullptr || (int) size.x < 1 || (int) size.y < 1)
    {
        logGpuFailure("upload refused: no pixels");
        return false;
    }

    if (outputTexture == 0 && ! initializeOutputTexture())
        return false;

    uploadedSize = SxPoint((float) (int) size.x, (float) (int) size.y);
    return uploadBytes(bytes);
}

bool GPUImageRawDataInput::uploadBytes(const uint8_t* bytes)
{
    if (! makeSharedGLContextCurrent())
        return false;

    const int width = (int) uploadedSize.x, height = (int) uploadedSize.y;
    clearGLErrors();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, outputTexture);
    // A row takes width x 4 bytes, which is a multiple of 4 for any width, so this alignment
    // expects no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Bytes go up in memory order, so with A, R, G, B data a shader finds alpha in its red
    // component and blue in its alpha.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    glBindTexture(GL_TEXTURE_2D, 0);
    return checkGLErrors("upload of " + juce::String(width) + " x " + juce::String(height));
}

bool GPUImageRawDataInput::pushFrame()
{
    for (int i = 0; i < targets.size(); ++i)
    {
        GPUImageInput* target = targets.getUnchecked(i);
        // The size goes first because a target may skip drawing without one. A failure ends the
        // loop, and later targets get neither size nor frame.
        target->setInputSize(uploadedSize, targetInputIndices[i]);
        if (! target->frameReady())
            return false;
    }
    return true;
}
