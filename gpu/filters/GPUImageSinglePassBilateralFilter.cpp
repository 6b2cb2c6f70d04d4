/*
 * Builds the single-pass bilateral programs and varies their uniforms from pass to pass. The
 * setters check a value, keep it in a member and send it on by uniform name. The subclasses let
 * the base apply those kept values first, then overwrite the locations that differ for the current
 * pass.
 */
#include "gpu/filters/GPUImageSinglePassBilateralFilter.h"

#include "gpu/filters/BilateralShaderTexts.h"
#include "gpu/filters/GPUImageBilateralFilter.h"

#include <algorithm>
#include <cmath>

GPUImageSinglePassBilateralFilter::~GPUImageSinglePassBilateralFilter() = default;

bool GPUImageSinglePassBilateralFilter::initialize()
{
    return initializeWithFragmentText(singlePassBilateralFragmentShaderText);
}

bool GPUImageSinglePassBilateralFilter::initializeWithFragmentText(const juce::String& fragmentText)
{
    useProgramCache = true;
    checkCachedSource = true;
    if (! initWithTextsAndPasses(bilateralVertexShaderText, fragmentText, 1))
        return false;

    // The texts declare "filterPass" as an int and never read it.
    filterPassUniform = -1;
    radiusUniform = filterProgram->uniformIndex("radius");
    rangeSigmaUniform = filterProgram->uniformIndex("range_sigma");
    blurMultiplyUniform = filterProgram->uniformIndex("blurMultiply");

    // Until a range sigma is set the shaders would divide by the GL default 0.
    return setRadius(5.0f) && setRangeSigma(0.0f) && setBlurMultiply(1.0f);
}

bool GPUImageSinglePassBilateralFilter::setRadius(float value)
{
    // A refused value leaves the earlier radius in force.
    if (! isUsableBilateralRadius(value))
        return false;
    // The fraction is cut off, so 5.9 is kept and sent as 5.
    radius = (int) value;
    setFloat((float) radius, "radius");
    return true;
}

bool GPUImageSinglePassBilateralFilter::setRangeSigma(float value)
{
    if (! isUsableBilateralRangeSigma(value))
        return false;
    // The member keeps the unmapped value, because applyUniforms of the vectoon filter maps it
    // again before halving.
    rangeSigma = value;
    setFloat(mapBilateralRangeSigma(value), "range_sigma");
    return true;
}

bool GPUImageSinglePassBilateralFilter::setBlurMultiply(float value)
{
    if (! std::isfinite(value))
        return false;
    blurMultiply = value;
    setFloat(value, "blurMultiply");
    return true;
}

bool GPUImageBilateralEdgeFilter::initialize()
{
    return initializeWithFragmentText(bilateralEdgeFragmentShaderText);
}

// The pass loop of the multi-pass base sets passIndex and makes the program
// current before it sends the kept uniforms, so the per-pass values follow
// them here.
bool GPUImageCartoonBilateralFilter::applyUniforms()
{
    if (! GPUImageSinglePassBilateralFilter::applyUniforms())
        return false;
    // Writes the uniform only; blurMultiply stays the base for the next pass.
    glUniform1f(blurMultiplyUniform, blurMultiplyForPass(passIndex));
    return true;
}

float GPUImageCartoonBilateralFilter::blurMultiplyForPass(int pass) const
{
    return pass % 2 == 1 ? blurMultiply * 1.25f : blurMultiply;
}

bool GPUImageVectoonBilateralFilter::isHalvedPass(int pass) const noexcept
{
    // With passCount 4 the passes 2 and 3 are halved. With passCount 1 the quotient is 0, and the
    // test pass > 0 keeps the first pass at full spacing.
    return pass > 0 && pass >= std::max(passCount, 1) / 2;
}

float GPUImageVectoonBilateralFilter::blurMultiplyForPass(int pass) const
{
    // Halving replaces the 1.25 step: four passes at blurMultiply 1 use 1, 1.25, 0.5 and 0.5.
    return isHalvedPass(pass) ? blurMultiply * 0.5f : GPUImageCartoonBilateralFilter::blurMultiplyForPass(pass);
}

bool GPUImageVectoonBilateralFilter::applyUniforms()
{
    // This call already sends the halved spacing through the virtual blurMultiplyForPass, which
    // leaves only the range sigma to change.
    if (! GPUImageCartoonBilateralFilter::applyUniforms())
        return false;
    if (isHalvedPass(passIndex))
        glUniform1f(rangeSigmaUniform, mapBilateralRangeSigma(rangeSigma) * 0.5f);
    return true;
}
