/*
 * Supplies the fractional box blur's shader texts: one vertex text for all forms, and a fragment
 * text each for plain, alpha-weighted and first-colour averaging.
 */
#include "gpu/filters/GPUImageFractionalBoxBlurFilter.h"

#include "gpu/filters/BlurShaderTexts.h"

const juce::String& GPUImageFractionalBoxBlurFilter::getVertexText() const
{
    return fractionalBoxVertexShaderText;
}

const juce::String& GPUImageFractionalBoxBlurFilter::getFragmentText(bool alpha) const
{
    return alpha ? fractionalBoxAlphaFragmentShaderText : fractionalBoxFragmentShaderText;
}

const juce::String& GPUImageFractionalBoxBlurFilter::getFirstColourFragmentText() const
{
    return fractionalBoxFirstColourFragmentShaderText;
}
