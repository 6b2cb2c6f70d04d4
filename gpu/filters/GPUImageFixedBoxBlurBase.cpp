#include "gpu/filters/GPUImageFixedBoxBlurBase.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include <cmath>

namespace
{
    const juce::String alphaKeySuffix { "Alpha" };
}

bool GPUImageFixedBoxBlurBase::initWithAlphaMode(bool alpha)
{
    alphaWeighted = alpha;

    const juce::String baseKey = getCacheKey().endsWith(alphaKeySuffix)
                                     ? getCacheKey().dropLastCharacters(alphaKeySuffix.length())
                                     : getCacheKey();
    name = alpha ? baseKey + alphaKeySuffix : baseKey;

    const juce::String& vertexText = getVertexText();
    const juce::String& fragmentText = getFragmentText(alpha);
    if (! initWithTwoStages(vertexText, fragmentText, vertexText, fragmentText))
        return false;

    firstStageSizeUniform = filterProgram->uniformIndex(getSizeUniformName());
    secondStageSizeUniform = secondFilterProgram->uniformIndex(getSizeUniformName());
    return applySize(1.0f);
}

bool GPUImageFixedBoxBlurBase::applySize(float value)
{
    if (! std::isfinite(value))
    {
        logGpuFailure("filter " + getCacheKey() + " refused a " + getSizeUniformName() + " that is not a number");
        return false;
    }
    storeSize(value);
    setFloat(value, getSizeUniformName());
    setSecondStageFloat(value, getSizeUniformName());
    return true;
}
