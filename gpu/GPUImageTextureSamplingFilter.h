#pragma once

#include "gpu/GPUImageFilter.h"

// A filter whose shader samples neighbours one texel apart: "texelWidth" and
// "texelHeight" are 1 / width and 1 / height of its framebuffer.
class GPUImageTextureSamplingFilter : public GPUImageFilter
{
public:
    bool initWithTexts(const juce::String& vertexText, const juce::String& fragmentText) override;
    void prepareForInputSize(const SxPoint& size) override;

    // Sends "strength" at once (and again at every draw).
    virtual void setStrength(float value);

    GLint texelWidthUniform = -1;
    GLint texelHeightUniform = -1;
    float texelWidth = 0.0f;
    float texelHeight = 0.0f;
    GLint strengthUniform = -1;

protected:
    // Keeps a float uniform for every draw and sends it now.
    void sendFloatNow(float value, const juce::String& uniformName);
};
