#pragma once

#include "gpu/filters/BlurShaderTexts.h"
#include "gpu/filters/GPUImageRepeatedTwoPassFilter.h"

// Common ground of the box blurs with fixed shader texts: a vertex text, a
// plain and an alpha-weighted fragment text, one size uniform in both stages.
//
// The program is cached under the filter's name; the alpha-weighted form is
// cached under the name followed by "Alpha", so that a plain and an
// alpha-weighted blur in one process each draw with their own text.
//
// A plain blur averages the channels it is set to (before initWithAlphaMode);
// one of the first colour alone is cached under the name followed by
// "FirstColour".
class GPUImageFixedBoxBlurBase : public GPUImageRepeatedTwoPassFilter
{
public:
    // Builds the program of the chosen form for both stages and sets the size
    // uniform to 1. False when the program cannot be built.
    virtual bool initWithAlphaMode(bool alphaWeighted);

    float blurSize = 1.0f;
    float blurSpread = 1.0f;
    bool alphaWeighted = false;
    BlurChannels channels = BlurChannels::all;
    GLint firstStageSizeUniform = -1;
    GLint secondStageSizeUniform = -1;

protected:
    virtual const juce::String& getVertexText() const = 0;
    virtual const juce::String& getFragmentText(bool alpha) const = 0;
    virtual const juce::String& getFirstColourFragmentText() const = 0;
    virtual const char* getSizeUniformName() const = 0;
    virtual void storeSize(float value) = 0;

    // Keeps the value for both stages' draws; refuses a value that is not finite.
    bool applySize(float value);
};
