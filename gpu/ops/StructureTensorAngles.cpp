/*
 * Turns an image into its orientation image by running a linked chain of GPU filters over it tile
 * by tile. The operation checks the settings, plans, takes the render lock and the shared context,
 * builds the chain from the plan and hands it to the tile runner, which gets the first node, last
 * node and reach from it. A resized run works on a copy that reaches the caller's image at the
 * very end.
 */
#include "gpu/ops/StructureTensorAngles.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageBlurTensors.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "gpu/filters/GPUImageGetTensors.h"
#include "gpu/filters/GPUImageGetTensorsAngle.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace
{
    // Takes the pointer by reference and nulls it, so a second release finds nothing left to clean
    // up.
    template <typename Filter>
    void cleanUpAndDelete(Filter*& filter)
    {
        if (filter == nullptr)
            return;
        filter->cleanup();
        delete filter;
        filter = nullptr;
    }
}

// Chain ------------------------------------------------------------------------

SxStructureTensorChain::~SxStructureTensorChain()
{
    release();
}

bool SxStructureTensorChain::build(const SxStructureTensorPlan& plan)
{
    // Building again first drops the filters of the earlier build. After a failed build the
    // filters made so far stay in the members until the next build, release or destruction.
    release();
    reach = plan.margin;

    if (plan.preBlur)
    {
        preBlur = new GPUImageGaussianBlur();
        if (! preBlur->setParameters(plan.preBlurRadius, 2, false))
            return false;
    }

    tensors = new GPUImageGetTensors();
    tensors->useProgramCache = true;
    if (! tensors->initialize())
        return false;

    tensorBlur = new GPUImageBlurTensors();
    tensorBlur->useProgramCache = true;
    if (! tensorBlur->initialize() || ! tensorBlur->setBlurSpread(plan.tensorSpread))
        return false;
    tensorBlur->setIterations(plan.tensorRuns);

    angle = new GPUImageGetTensorsAngle();
    if (! angle->initialize())
        return false;

    // Linking waits until each filter has initialised, so a failed build leaves no links between
    // them.
    if (preBlur != nullptr)
        preBlur->addTarget(tensors);
    tensors->addTarget(tensorBlur);
    tensorBlur->addTarget(angle);
    return true;
}

void SxStructureTensorChain::release()
{
    // Runs against the link order, so a filter is deleted after the one it feeds and no target is
    // reached through a dangling pointer.
    cleanUpAndDelete(angle);
    cleanUpAndDelete(tensorBlur);
    cleanUpAndDelete(tensors);
    cleanUpAndDelete(preBlur);
}

GPUImageInput* SxStructureTensorChain::firstNode() const noexcept
{
    // Without a pre-blur the tensors filter takes the tile itself.
    if (preBlur != nullptr)
        return preBlur;
    return tensors;
}

GPUImageOutput* SxStructureTensorChain::lastNode() const noexcept
{
    return angle;
}

// Operation --------------------------------------------------------------------

bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur, bool fullSize)
{
    const juce::String refusal = structureTensorAnglesRefusal(image, preBlurRadius, tensorBlur, fullSize);
    if (refusal.isNotEmpty())
    {
        logGpuFailure(refusal);
        return false;
    }
    SxStructureTensorPlan plan;
    if (! planStructureTensorAngles(image.width, image.height, preBlurRadius, tensorBlur, fullSize, plan))
        return false;

    // A juce::CriticalSection is re-entrant, so a caller already holding gpuRenderLock on this
    // thread does not block here.
    const juce::ScopedLock renderLock(gpuRenderLock);
    if (! makeSharedGLContextCurrent())
        return false;

    // Without full size the work happens on a resampled copy, so that a
    // failure leaves the caller's image as it was.
    std::unique_ptr<SxImageRgbaBytes> working;
    if (plan.resizes)
    {
        working = std::make_unique<SxImageRgbaBytes>(plan.workingWidth, plan.workingHeight);
        if (! working->isValid())
        {
            logGpuFailure("structure tensor angles: no memory for the working image");
            releaseSharedGLContext();
            return false;
        }
        working->drawScaled(image, SxRect::forImage(image.width, image.height),
                            SxRect::forImage(plan.workingWidth, plan.workingHeight), SxRgbaResample::bilinear);
    }
    SxImageRgbaBytes& target = working != nullptr ? *working : image;

    bool ok = false;
    {
        // The inner scope destroys the chain, and with it the filters, before the shared context
        // is released below.
        SxStructureTensorChain chain;
        ok = chain.build(plan)
             && runTiledFilterChain(target, chain, structureTensorTileLimit);
    }
    releaseSharedGLContext();

    if (! ok || working == nullptr)
        return ok;

    // The caller's image changes size here, after the GPU work has succeeded. Its old pixels are
    // not needed, as the copy below replaces them.
    if (! image.resize(plan.workingWidth, plan.workingHeight, SxRgbaResample::blank))
    {
        logGpuFailure("structure tensor angles: no memory for the orientation image");
        return false;
    }
    image.copyPixelsFrom(*working);
    return true;
}
