#pragma once

#include "gpu/filters/GPUImageFixedBoxBlurBase.h"

// Twelve taps and the centre per stage, at 1.5 .. 11.5 texels. Its vertex text
// has no spread uniform, so the stored spread does not change the image.
// Uses the program cache from construction.
class GPUImageBox12BlurFilter : public GPUImageFixedBoxBlurBase
{
public:
    GPUImageBox12BlurFilter() { useProgramCache = true; }

    virtual bool setBlurSpread(float spread) { return applySize(spread); }

protected:
    const juce::String& getVertexText() const override;
    const juce::String& getFragmentText(bool alpha) const override;
    const juce::String& getFirstColourFragmentText() const override;
    const char* getSizeUniformName() const override { return "blurSpread"; }
    void storeSize(float value) override { blurSpread = value; }
};
