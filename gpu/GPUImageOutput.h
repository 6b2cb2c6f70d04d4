#pragma once

#include "gpu/GPUImageInput.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageRgbaBytes;

// A node that produces a texture and hands it to its targets. Targets are not
// owned: the operation that made the nodes deletes them.
class GPUImageOutput : public GPUImageInput
{
public:
    GPUImageOutput() = default;
    ~GPUImageOutput() override = default;

    GPUImageOutput(const GPUImageOutput&) = delete;
    GPUImageOutput& operator=(const GPUImageOutput&) = delete;

    bool isIgnoringUpdates() override { return ignoreUpdatesFlag; }

    // Creates the output texture when there is none; filters build their programs here.
    virtual bool initialize();
    virtual void cleanup();
    virtual bool initializeOutputTexture();
    virtual void setInputTextureForTarget(GPUImageInput* target, int inputIndex);
    virtual void addTargetAtIndex(GPUImageInput* target, int inputIndex);
    virtual void addTarget(GPUImageInput* target);
    // Unlinks the target and tells it its input is gone; the target stays alive.
    virtual void removeTarget(GPUImageInput* target);
    // Empties the lists; targets are neither told nor deleted.
    virtual void removeAllTargets();
    virtual void deleteOutputTexture();
    virtual void fixProcessingSize(const SxPoint& /*size*/) {}
    // The read-back of the node's frame, null when there is none or it failed.
    // The buffer stays valid until freeReadPixels.
    virtual uint8_t* readPixels(int& rowStride);
    virtual void freeReadPixels() {}
    // Reads the frame straight into a raster of the frame's size.
    virtual bool readPixelsInto(SxImageRgbaBytes& /*raster*/) { return false; }
    // Size of the frame that read-back gives.
    virtual SxPoint outputSize() { return zeroFrameSize(); }

    juce::Array<GPUImageInput*> targets;
    juce::Array<int> targetInputIndices;
    GLuint outputTexture = 0;
    bool ignoreUpdatesFlag = false;
    GPUImageInput* ignoredTarget = nullptr;

protected:
    // Generates a texture on the active unit with linear filtering and edge clamping.
    static GLuint createOutputTextureObject();
};

// A new texture bound on the active unit, linear both ways and clamped at the
// edges; it stays bound. Needs the shared context current.
GLuint createBoundLinearTexture();

// Deletes the texture, if any, in the shared context (left to the context's
// end when it cannot be made current) and zeroes the name.
void deleteSharedTexture(GLuint& texture);
