/*
 * Sets up a two-stage box blur from texts that the subclass supplies. initWithAlphaMode picks the
 * cache name and fragment text, builds both stages from the same pair and sends the first size
 * through applySize, which later size changes also use.
 */
#include "gpu/filters/GPUImageFixedBoxBlurBase.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include <cmath>

namespace
{
    const juce::String alphaKeySuffix { "Alpha" };
    const juce::String firstColourKeySuffix { "FirstColour" };

    juce::String withoutSuffix(const juce::String& key, const juce::String& suffix)
    {
        return key.endsWith(suffix) ? key.dropLastCharacters(suffix.length()) : key;
    }
}

bool GPUImageFixedBoxBlurBase::initWithAlphaMode(bool alpha)
{
    alphaWeighted = alpha;
    // Alpha weighting wins: when it is asked for, the channels setting has no effect.
    const bool firstColour = ! alpha && channels == BlurChannels::firstColour;

    // Old suffixes come off first, so that a repeated setup does not pile them up: "BoxAlpha" set
    // up with alpha again stays "BoxAlpha", and set up plain becomes "Box".
    const juce::String baseKey = withoutSuffix(withoutSuffix(getCacheKey(), alphaKeySuffix), firstColourKeySuffix);
    name = alpha ? baseKey + alphaKeySuffix : firstColour ? baseKey + firstColourKeySuffix : baseKey;

    const juce::String& vertexText = getVertexText();
    const juce::String& fragmentText = firstColour ? getFirstColourFragmentText() : getFragmentText(alpha);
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
