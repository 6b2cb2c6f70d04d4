/*
 * Runs one bilateral text as two programs, one per stage, which must receive equal settings. Each
 * setter checks its value first, then keeps it and passes it to both stages, so a refused value
 * leaves the pair in step. The initial settings go through the same setters once both programs are
 * built.
 */
#include "gpu/filters/GPUImageBilateralFilter.h"

#include "gpu/filters/BilateralShaderTexts.h"

#include <cmath>

float mapBilateralRangeSigma(float rangeSigma) noexcept
{
    // The offset keeps a range sigma of 0 usable as a divisor: 0 gives 0.005, 0.5 gives 0.05 and 1
    // gives 0.095.
    return rangeSigma * 0.09f + 0.005f;
}

bool isUsableBilateralRangeSigma(float rangeSigma) noexcept
{
    // The test is on the mapped value, so slightly negative sigmas pass: -0.05 maps to 0.0005 and
    // is accepted, -0.1 maps to -0.004 and is refused.
    const float mapped = mapBilateralRangeSigma(rangeSigma);
    return std::isfinite(rangeSigma) && std::isfinite(mapped) && mapped > 0.0f;
}

bool isUsableBilateralRadius(float radius) noexcept
{
    // Beyond any texture's side a radius only makes the loop longer.
    return std::isfinite(radius) && radius >= 0.0f && radius <= 65536.0f;
}

GPUImageBilateralFilter::~GPUImageBilateralFilter() = default;

bool GPUImageBilateralFilter::initialize()
{
    // Both stages run the same text; the programs are shared through the
    // cache by their exact source.
    useProgramCache = true;
    checkCachedSource = true;
    if (! initWithTwoStages(bilateralVertexShaderText, bilateralFragmentShaderText, bilateralVertexShaderText,
                            bilateralFragmentShaderText))
        return false;

    radiusUniform = filterProgram->uniformIndex("radius");
    secondStageRadiusUniform = secondFilterProgram->uniformIndex("radius");
    rangeSigmaUniform = filterProgram->uniformIndex("range_sigma");
    secondStageRangeSigmaUniform = secondFilterProgram->uniformIndex("range_sigma");
    blurMultiplyUniform = filterProgram->uniformIndex("blurMultiply");
    secondStageBlurMultiplyUniform = secondFilterProgram->uniformIndex("blurMultiply");

    // Until a range sigma is set the shaders would divide by the GL default 0.
    return setRadius(5.0f) && setRangeSigma(0.0f) && setBlurMultiply(1.0f);
}

bool GPUImageBilateralFilter::setRadius(float value)
{
    if (! isUsableBilateralRadius(value))
        return false;
    // The check above bounds the value to 0 .. 65536, so the cast cannot overflow. 2.9 becomes 2,
    // and anything below 1 becomes 0.
    radius = (int) value;
    setFloat((float) radius, "radius");
    setSecondStageFloat((float) radius, "radius");
    return true;
}

bool GPUImageBilateralFilter::setRangeSigma(float value)
{
    if (! isUsableBilateralRangeSigma(value))
        return false;
    // The field keeps the caller's unmapped value; the uniforms get the mapped one.
    rangeSigma = value;
    setFloat(mapBilateralRangeSigma(value), "range_sigma");
    setSecondStageFloat(mapBilateralRangeSigma(value), "range_sigma");
    return true;
}

bool GPUImageBilateralFilter::setBlurMultiply(float value)
{
    // Zero and negative multipliers pass; just infinities and NaN are refused.
    if (! std::isfinite(value))
        return false;
    blurMultiply = value;
    setFloat(value, "blurMultiply");
    setSecondStageFloat(value, "blurMultiply");
    return true;
}
