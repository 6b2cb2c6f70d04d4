#pragma once

#include "gpu/GPUImageTwoPassFilter.h"

// A two-pass filter whose stages step one texel along one axis each:
// "texelWidthOffset" and "texelHeightOffset" make the first stage vertical
// and the second horizontal.
class GPUImageTwoPassTextureSamplingFilter : public GPUImageTwoPassFilter
{
public:
    bool initWithTwoStages(const juce::String& firstVertexText, const juce::String& firstFragmentText,
                           const juce::String& secondVertexText, const juce::String& secondFragmentText) override;
    void prepareForInputSize(const SxPoint& size) override;

protected:
    // Renders both stages, then again `runs - 1` times over the second
    // stage's output (fewer than two means one run).
    bool renderRuns(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture, int runs);

public:
    GLint firstStageTexelWidthOffsetUniform = -1;
    GLint firstStageTexelHeightOffsetUniform = -1;
    GLint secondStageTexelWidthOffsetUniform = -1;
    GLint secondStageTexelHeightOffsetUniform = -1;
};
