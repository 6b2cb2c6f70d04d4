#pragma once

#include "gpu/GPUImageMultiPassTextureSamplingFilter.h"

// Edge-preserving smoothing over a full two-dimensional window (26 x 26
// samples, "blurMultiply" texels apart) in one draw, repeated passCount times,
// each pass reading the one before. Settings as GPUImageBilateralFilter's.
class GPUImageSinglePassBilateralFilter : public GPUImageMultiPassTextureSamplingFilter
{
public:
    ~GPUImageSinglePassBilateralFilter() override;

    bool initialize() override;

    bool setRadius(float value);
    virtual bool setRangeSigma(float value);
    bool setBlurMultiply(float value);

    GLint radiusUniform = -1;
    GLint rangeSigmaUniform = -1;
    GLint blurMultiplyUniform = -1;
    int radius = 5;
    float rangeSigma = 0.0f;
    float blurMultiply = 1.0f;

protected:
    // Builds the program from the fragment text and sets the start values.
    bool initializeWithFragmentText(const juce::String& fragmentText);
};

// The same passes with a range term on alpha; each channel of the result is
// at most the centre's, alpha is the centre's.
class GPUImageBilateralEdgeFilter : public GPUImageSinglePassBilateralFilter
{
public:
    bool initialize() override;
};

// The two-dimensional filter with the sample spacing changing from pass to
// pass: blurMultiply on the first and on even passes, 1.25 x that on odd ones.
class GPUImageCartoonBilateralFilter : public GPUImageSinglePassBilateralFilter
{
public:
    bool applyUniforms() override;

protected:
    virtual float blurMultiplyForPass(int pass) const;
};

// The cartoon filter whose later passes (after the first, from passCount / 2
// on) sample at half the spacing with half the mapped range sigma.
class GPUImageVectoonBilateralFilter : public GPUImageCartoonBilateralFilter
{
public:
    bool applyUniforms() override;

protected:
    float blurMultiplyForPass(int pass) const override;
    bool isHalvedPass(int pass) const noexcept;
};
