/*
 * Wires a Gaussian blur and a two-input filter into a group that sharpens its input.
 * buildUnsharpMembers does the wiring for both sharpening groups and returns the two filters
 * through its reference parameters; the caller then sets the intensities its own fragment text
 * needs.
 */
#include "gpu/filters/GPUImageUnsharpMaskFilter.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTwoInputFilter.h"
#include "gpu/filters/BlurShaderTexts.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "imaging/blur/SxUnsharpMaskSettings.h"

#include <cmath>

bool buildUnsharpMembers(GPUImageFilterGroup& group, float radius, BlurChannels blurChannels,
                         const juce::String& filterName, const juce::String& fragmentText,
                         GPUImageGaussianBlur*& blur, GPUImageTwoInputFilter*& unsharp)
{
    // A group that already has an output texture keeps it.
    if (group.outputTexture == 0 && ! group.initializeOutputTexture())
        return false;

    blur = new GPUImageGaussianBlur();
    if (group.name.isNotEmpty())
        blur->name = group.name + "GPUImageGaussianBlur";
    blur->channels = blurChannels;
    // The blur joins the group before the first step that can fail, so after a false return the
    // group already knows it.
    group.addMember(blur);
    if (! blur->setParameters(radius, 2, false))
        return false;

    unsharp = new GPUImageTwoInputFilter();
    unsharp->useProgramCache = true;
    unsharp->name = filterName;
    group.addMember(unsharp);
    if (! unsharp->initWithFragmentText(fragmentText))
        return false;

    // Index 1 is the blurred image; the group's own input goes to index 0.
    blur->addTargetAtIndex(unsharp, 1);

    group.addInitialFilter(blur);
    group.addInitialFilter(unsharp);
    // Both filters take the group's input, but the sharpening filter has to wait for the blur, so
    // the input alone must not draw it.
    group.ignoredInputFilter = unsharp;
    group.setTerminalFilter(unsharp);
    return true;
}

bool GPUImageUnsharpMaskFilter::setParameters(float radius, float intensityAmount)
{
    if (! std::isfinite(radius) || ! std::isfinite(intensityAmount))
    {
        logGpuFailure("unsharp mask refused a radius or intensity that is not a number");
        return false;
    }

    // Kept for pixelReach, which works from this radius.
    blurRadius = radius;
    intensity = intensityAmount;
    if (! buildUnsharpMembers(*this, radius, BlurChannels::all, "UnsharpMaskFilter", unsharpMaskFragmentShaderText,
                              blurFilter, unsharpFilter))
        return false;

    unsharpFilter->setFloat(intensity, "intensity");
    return true;
}

float GPUImageUnsharpMaskFilter::pixelReach() const
{
    return unsharpMaskReach(blurRadius);
}
