/*
 * Approximates a Gaussian blur with box blurs, chosen by half the given radius: a fractional blur
 * up to 1.5, a single box blur up to 12, and a chain of two beyond. setParameters makes sure of an
 * output texture, then buildBlurFilters drops the old members and builds new ones. The channels
 * are read while building, so they must be set before.
 */
#include "gpu/filters/GPUImageGaussianBlur.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageBox12BlurFilter.h"
#include "gpu/filters/GPUImageBox8BlurFilter.h"
#include "gpu/filters/GPUImageBoxBlur.h"
#include "gpu/filters/GPUImageFractionalBoxBlurFilter.h"

#include <cmath>

bool GPUImageGaussianBlur::setParameters(float radius, int iterations, bool alpha)
{
    if (! std::isfinite(radius))
    {
        logGpuFailure("Gaussian blur refused a radius that is not a number");
        return false;
    }
    if (outputTexture == 0 && ! initializeOutputTexture())
        return false;

    alphaWeighted = alpha;
    givenRadius = radius;
    return buildBlurFilters(radius, iterations);
}

bool GPUImageGaussianBlur::buildBlurFilters(float radius, int iterations)
{
    if (! std::isfinite(radius))
        return false;

    halfRadius = radius * 0.5f;
    // From here on the old chain is gone, so a false return leaves the group unfinished.
    deleteAllFilters();

    // A lone filter is both the entry and the end of the group.
    auto useAlone = [this](GPUImageOutput* filter) {
        addMember(filter);
        addInitialFilter(filter);
        setTerminalFilter(filter);
    };

    // A radius of 3 still lands here, as do zero and negative ones.
    if (halfRadius <= 1.5f)
    {
        auto* fractional = new GPUImageFractionalBoxBlurFilter();
        fractional->useProgramCache = true;
        fractional->channels = channels;
        useAlone(fractional);
        if (! fractional->initWithAlphaMode(alphaWeighted) || ! fractional->setBlurSize(halfRadius))
            return false;
        fractional->setIterations(iterations);
        return true;
    }

    if (halfRadius <= 12.0f)
    {
        auto* box = new GPUImageBoxBlur();
        box->useProgramCache = true;
        box->checkCachedSource = true;
        box->channels = channels;
        if (name.isNotEmpty())
            box->name = name + "GPUImageBoxBlur";
        useAlone(box);
        return box->initWithBlurSize(halfRadius, 1.0f, iterations, alphaWeighted);
    }

    auto* first = new GPUImageBox8BlurFilter();
    first->channels = channels;
    addMember(first);
    addInitialFilter(first);
    if (! first->initWithAlphaMode(alphaWeighted))
        return false;

    // Twice the half radius is the radius itself, so this form serves radii above 24 and up to
    // 175. A radius of 100 gives the first blur a spread of 5.
    if (2.0f * halfRadius <= 175.0f)
    {
        first->setIterations(iterations);
        if (! first->setBlurSpread(halfRadius / 10.0f))
            return false;

        auto* second = new GPUImageBox8BlurFilter();
        second->channels = channels;
        addMember(second);
        setTerminalFilter(second);
        if (! second->initWithAlphaMode(alphaWeighted))
            return false;
        second->setIterations(iterations);
        first->addTarget(second);
        return true;
    }

    // Above 175 the caller's iterations are not used: the counts are fixed at 4 and 3. A radius of
    // 200 gives a spread of 100 / 10 x 0.7 = 7.
    first->setIterations(4);
    if (! first->setBlurSpread(halfRadius / 10.0f * 0.7f))
        return false;

    auto* last = new GPUImageBox12BlurFilter();
    last->channels = channels;
    addMember(last);
    setTerminalFilter(last);
    if (! last->initWithAlphaMode(alphaWeighted))
        return false;
    last->setIterations(3);
    first->addTarget(last);
    return true;
}
