#pragma once

#include "gpu/GPUImageFilter.h"

// A filter whose shader reads the centre and its eight neighbours (the
// coordinates of nearbyTexelVertexShaderText). The texel size follows the
// framebuffer unless set by hand, which then holds across size changes.
class GPUImage3x3TextureSamplingFilter : public GPUImageFilter
{
public:
    bool initWithFragmentText(const juce::String& fragmentText) override;
    void prepareForInputSize(const SxPoint& size) override;

    void setTexelWidth(float value);
    void setTexelHeight(float value);

    GLint texelWidthUniform = -1;
    GLint texelHeightUniform = -1;
    float texelWidth = 0.0f;
    float texelHeight = 0.0f;
    bool texelSizeOverridden = false;

protected:
    void sendTexelSizes();
};
