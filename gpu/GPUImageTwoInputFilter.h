#pragma once

#include "gpu/GPUImageFilter.h"

// A filter with a second input image ("inputImageTexture2" on texture unit 3,
// coordinates "inputTextureCoordinate2"). The first source added becomes
// input 0, the next input 1. It draws when input 0 reports a frame, so the
// second input must be drawn (or its texture set) first.
class GPUImageTwoInputFilter : public GPUImageFilter
{
public:
    // A frame of the second input that comes before input 0 has a size waits
    // for input 0: nothing is drawn yet and nothing has failed.
    bool frameReady() override;
    void setInputTexture(GLuint texture, int inputIndex) override;
    int freeInputIndex() override { return firstTextureSet ? 1 : 0; }
    void setInputSize(const SxPoint& size, int inputIndex) override;
    void setInputRotation(GpuInputRotation rotation, int inputIndex) override;
    bool initWithFragmentText(const juce::String& fragmentText) override;
    bool initWithTexts(const juce::String& vertexText, const juce::String& fragmentText) override;
    void bindAttributes() override;
    SxPoint sizeAfterRotation(const SxPoint& size, int inputIndex) override;

    GLint secondTextureCoordinateAttribute = -1;
    GLint secondInputTextureUniform = -1;
    GpuInputRotation secondInputRotation = GpuInputRotation::none;
    GLuint secondInputTexture = 0;
    bool firstTextureSet = false;

protected:
    void bindAdditionalInputs() override;
    void unbindAdditionalInputs() override;
};
