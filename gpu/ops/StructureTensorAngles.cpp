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
    void computeWorkingSize(int width, int height, int& workingWidth, int& workingHeight)
    {
        // 64-bit: a tall image's h x 999 passes 32 bits well within the pixel limit.
        const int64_t w = width, h = height;
        const int64_t r = h * 999 / w;
        if (r <= 999)
        {
            workingWidth = 1000;
            workingHeight = (int) r + 1;
        }
        else
        {
            workingWidth = (int) (w * 999 / h) + 1;
            workingHeight = 1000;
        }
    }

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

bool planStructureTensorAngles(int width, int height, float preBlurRadius, float tensorBlur, bool fullSize,
                               SxStructureTensorPlan& plan)
{
    plan = {};
    if (width <= 0 || height <= 0)
        return false;
    if (! std::isfinite(preBlurRadius) || ! std::isfinite(tensorBlur) || tensorBlur < 0.0f
        || tensorBlur > maxStructureTensorBlur)
        return false;

    plan.workingWidth = width;
    plan.workingHeight = height;
    if (! fullSize)
        computeWorkingSize(width, height, plan.workingWidth, plan.workingHeight);
    plan.resizes = plan.workingWidth != width || plan.workingHeight != height;

    plan.scale = (float) std::max(plan.workingWidth, plan.workingHeight) / 1024.0f;
    plan.preBlur = preBlurRadius > 0.0f;
    plan.preBlurRadius = preBlurRadius;

    if (tensorBlur <= 12.0f)
    {
        plan.tensorSpread = tensorBlur * 0.125f;
        plan.tensorRuns = 1;
    }
    else
    {
        plan.tensorSpread = tensorBlur / 20.0f;
        plan.tensorRuns = (int) (tensorBlur / 10.0f + 1.0f);
    }

    // Each run of the separable tensor blur reaches three taps of the spread
    // on every side, and the runs add up; the tensors read one pixel more.
    const float tensorBlurReach = 3.0f * plan.tensorSpread * (float) plan.tensorRuns + 1.0f;
    plan.margin = std::max((2.0f * tensorBlur + 5.0f) * plan.scale, tensorBlurReach + 5.0f);
    return true;
}

// Chain ------------------------------------------------------------------------

SxStructureTensorChain::~SxStructureTensorChain()
{
    release();
}

bool SxStructureTensorChain::build(const SxStructureTensorPlan& plan)
{
    release();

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

    if (preBlur != nullptr)
        preBlur->addTarget(tensors);
    tensors->addTarget(tensorBlur);
    tensorBlur->addTarget(angle);
    return true;
}

void SxStructureTensorChain::release()
{
    cleanUpAndDelete(angle);
    cleanUpAndDelete(tensorBlur);
    cleanUpAndDelete(tensors);
    cleanUpAndDelete(preBlur);
}

GPUImageInput* SxStructureTensorChain::firstNode() const noexcept
{
    if (preBlur != nullptr)
        return preBlur;
    return tensors;
}

GPUImageOutput* SxStructureTensorChain::lastNode() const noexcept
{
    return angle;
}

// Operation --------------------------------------------------------------------

juce::String structureTensorAnglesRefusal(const SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                          bool fullSize)
{
    SxStructureTensorPlan plan;
    if (! planStructureTensorAngles(image.width, image.height, preBlurRadius, tensorBlur, fullSize, plan))
        return "structure tensor angles refused: empty image or settings that are not numbers";
    if (! image.isValid())
        return "structure tensor angles refused: the image has no pixels";
    return {};
}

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
                            SxRect::forImage(plan.workingWidth, plan.workingHeight), 1);
    }
    SxImageRgbaBytes& target = working != nullptr ? *working : image;

    bool ok = false;
    {
        SxStructureTensorChain chain;
        ok = chain.build(plan)
             && runTiledFilterChain(target, chain.firstNode(), chain.lastNode(), plan.margin,
                                    structureTensorTileLimit);
    }
    releaseSharedGLContext();

    if (! ok || working == nullptr)
        return ok;

    if (! image.resize(plan.workingWidth, plan.workingHeight, 50))
    {
        logGpuFailure("structure tensor angles: no memory for the orientation image");
        return false;
    }
    image.copyPixelsFrom(*working);
    return true;
}
