/*
 * Sets up an unsharp mask with a separate intensity for each colour. setParameters checks its
 * input, has buildUnsharpMembers make the blur and the sharpening filter, then gives the latter
 * its three intensities; pixelReach answers from the stored radius.
 */
#include "gpu/filters/GPUImageUnsharpMaskChannelFilter.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTwoInputFilter.h"
#include "gpu/filters/BlurShaderTexts.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "gpu/filters/GPUImageUnsharpMaskFilter.h"
#include "imaging/blur/SxUnsharpMaskSettings.h"

#include <cmath>

bool GPUImageUnsharpMaskChannelFilter::setParameters(float radius, float redIntensity, float greenIntensity,
                                                     float blueIntensity)
{
    // Checked before anything is stored or built, so a refused call leaves the group as it was.
    if (! std::isfinite(radius) || ! std::isfinite(redIntensity) || ! std::isfinite(greenIntensity)
        || ! std::isfinite(blueIntensity))
    {
        logGpuFailure("channel unsharp mask refused a value that is not a number");
        return false;
    }

    blurRadius = radius;
    // Only the channels with an amount read the blur.
    const bool firstOnly = greenIntensity == 0.0f && blueIntensity == 0.0f;
    // The test is for exactly 0: a green intensity of 0.001 already blurs all channels.
    if (! buildUnsharpMembers(*this, radius, firstOnly ? BlurChannels::firstColour : BlurChannels::all,
                              "UnsharpMaskChannelFilter", unsharpMaskChannelFragmentShaderText, blurFilter,
                              unsharpFilter))
        return false;

    // The intensities follow the build because unsharpFilter is assigned there.
    unsharpFilter->setFloat(redIntensity, "intensityRed");
    unsharpFilter->setFloat(greenIntensity, "intensityGreen");
    unsharpFilter->setFloat(blueIntensity, "intensityBlue");
    return true;
}

float GPUImageUnsharpMaskChannelFilter::pixelReach() const
{
    return unsharpMaskReach(blurRadius);
}
