#pragma once

#include "gpu/filters/BlurShaderTexts.h"
#include "gpu/filters/GPUImageRepeatedTwoPassFilter.h"

// A box blur whose shader texts are written for its size and spread: up to
// six pairs of taps at 1.5, 3.5, ... texels (times the spread) around a centre
// of weight 0.5, the outermost pair weighted by the fraction of the size it
// covers. Both stages use the same texts (vertical, then horizontal).
//
// Since its texts depend on its settings, a caller that caches it also sets
// checkCachedSource: the program is then found by its exact text. A plain
// blur averages the channels it is set to before initWithBlurSize.
class GPUImageBoxBlur : public GPUImageRepeatedTwoPassFilter
{
public:
    // Stores the settings, writes the texts and builds the program. False for
    // a size or spread that is not finite, or a program that cannot be built.
    virtual bool initWithBlurSize(float size, float spread, int iterationCount, bool alpha);

    virtual juce::String makeVertexShaderText() const;
    virtual juce::String makeFragmentShaderText() const;

    // Store the value only: the texts are written by initWithBlurSize.
    virtual void setBlurSize(float size) { blurSize = size; }
    virtual void setBlurSpread(float spread) { blurSpread = spread; }

    // The kernel the fragment text is written for: a = min(size, 12) x 0.5
    // taps pairs, n = ceil(a) of them, the last weighted c = 1 - (n - a);
    // total weight 0.5 + 2 (n - 1) + 2 c.
    struct Kernel
    {
        float halfTaps = 0.0f;
        int pairCount = 0;
        float lastPairWeight = 0.0f;
        float totalWeight = 0.0f;
    };
    static Kernel kernelForBlurSize(float size);

    // How far a blur of the size, spread and runs reads: each run its
    // outermost pair of taps, (2 n - 0.5) x spread texels away (bilinearly),
    // and never less than size x spread; the runs add up.
    static double reachFor(float size, float spread, int runs);
    float pixelReach() const override { return (float) reachFor(blurSize, blurSpread, iterations); }

    float blurSize = 1.0f;
    float blurSpread = 1.0f;
    bool alphaWeighted = false;
    BlurChannels channels = BlurChannels::all;
};
