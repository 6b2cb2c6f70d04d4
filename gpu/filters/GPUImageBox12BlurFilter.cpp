/*
 * Hands the fixed box blur base its twelve-tap shader texts: one vertex text, and fragment texts
 * for plain, alpha and first-colour blurring.
 */
#include "gpu/filters/GPUImageBox12BlurFilter.h"

#include "gpu/filters/BlurShaderTexts.h"

const juce::String& GPUImageBox12BlurFilter::getVertexText() const
{
    return box12VertexShaderText;
}

const juce::String& GPUImageBox12BlurFilter::getFragmentText(bool alpha) const
{
    return alpha ? box12AlphaFragmentShaderText : box12FragmentShaderText;
}

const juce::String& GPUImageBox12BlurFilter::getFirstColourFragmentText() const
{
    return box12FirstColourFragmentShaderText;
}
