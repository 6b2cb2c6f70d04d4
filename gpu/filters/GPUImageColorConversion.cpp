/*
 * Picks the fragment text for a plain copy or for either direction of the Lab conversion; the two
 * Lab texts are descrambled when initialize runs and follow the swizzle helpers.
 */
#include "gpu/filters/GPUImageColorConversion.h"

#include "gpu/ShaderTexts.h"
#include "gpu/filters/StrokeShaderTexts.h"

GPUImageColorConversion::GPUImageColorConversion()
{
    // Set here because the subclasses' initialize does not call this class's own.
    useProgramCache = true;
}

GPUImageColorConversion::~GPUImageColorConversion() = default;

bool GPUImageColorConversion::initialize()
{
    return initWithFragmentText(colorConversionFragmentShaderText);
}

bool GPUImageRGBToLabColorConversion::initialize()
{
    return initWithFragmentText(swizzleHelpersText + descrambleShaderText(shaderTextKey, rgbToLabFragmentShaderText));
}

bool GPUImageLabToRGBColorConversion::initialize()
{
    return initWithFragmentText(swizzleHelpersText + descrambleShaderText(shaderTextKey, labToRgbFragmentShaderText));
}
