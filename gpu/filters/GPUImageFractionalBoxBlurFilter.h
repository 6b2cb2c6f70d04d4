#pragma once

#include "gpu/filters/GPUImageFixedBoxBlurBase.h"

// Three taps per stage: the centre and one "blurSize" offset before and after,
// weighted 0.2, 0.4, 0.4. Blurs by fractions of a pixel.
class GPUImageFractionalBoxBlurFilter : public GPUImageFixedBoxBlurBase
{
public:
    // False (size kept) for a size that is not finite.
    virtual bool setBlurSize(float size) { return applySize(size); }

protected:
    const juce::String& getVertexText() const override;
    const juce::String& getFragmentText(bool alpha) const override;
    const juce::String& getFirstColourFragmentText() const override;
    const char* getSizeUniformName() const override { return "blurSize"; }
    void storeSize(float value) override { blurSize = value; }
};
