/*
 * Hands the fixed box blur base its eight-tap shader texts, with the fragment text chosen by alpha
 * or by first-colour use.
 */
#include "gpu/filters/GPUImageBox8BlurFilter.h"

#include "gpu/filters/BlurShaderTexts.h"

const juce::String& GPUImageBox8BlurFilter::getVertexText() const
{
    return box8VertexShaderText;
}

const juce::String& GPUImageBox8BlurFilter::getFragmentText(bool alpha) const
{
    return alpha ? box8AlphaFragmentShaderText : box8FragmentShaderText;
}

const juce::String& GPUImageBox8BlurFilter::getFirstColourFragmentText() const
{
    return box8FirstColourFragmentShaderText;
}
