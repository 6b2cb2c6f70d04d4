#pragma once

#include "gpu/filters/GPUImageFixedBoxBlurBase.h"

// Eight taps and the centre per stage, at 1.5 .. 7.5 times "blurSpread" texels.
// Uses the program cache from construction.
class GPUImageBox8BlurFilter : public GPUImageFixedBoxBlurBase
{
public:
    GPUImageBox8BlurFilter() { useProgramCache = true; }

    // False (spread kept) for a spread that is not finite.
    virtual bool setBlurSpread(float spread) { return applySize(spread); }

protected:
    const juce::String& getVertexText() const override;
    const juce::String& getFragmentText(bool alpha) const override;
    const juce::String& getFirstColourFragmentText() const override;
    const char* getSizeUniformName() const override { return "blurSpread"; }
    void storeSize(float value) override { blurSpread = value; }
};
