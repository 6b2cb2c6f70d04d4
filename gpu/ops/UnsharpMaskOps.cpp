#include "gpu/ops/UnsharpMaskOps.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageUnsharpMaskFilter.h"
#include "gpu/ops/TiledFilterChain.h"

#include <cmath>
#include <memory>

namespace
{
    struct NodeCleaner
    {
        void operator()(GPUImageOutput* node) const
        {
            node->cleanup();
            delete node;
        }
    };

    constexpr float largestRadius = 50000.0f;

    bool acceptableSettings(float radius, float amount)
    {
        return std::isfinite(radius) && std::isfinite(amount) && radius >= 0.0f && radius <= largestRadius;
    }
}

bool applyUnsharpMaskGpu(SxImageRgbaBytes& image, float radius, float amount)
{
    if (! acceptableSettings(radius, amount))
    {
        logGpuFailure("unsharp mask refused: radius " + juce::String(radius) + ", amount " + juce::String(amount));
        return false;
    }
    if (image.width <= 0 || image.height <= 0)
        return true;

    const juce::ScopedLock renderLock(gpuRenderLock);
    if (! makeSharedGLContextCurrent())
        return false;

    bool ok = false;
    {
        std::unique_ptr<GPUImageUnsharpMaskFilter, NodeCleaner> unsharp(new GPUImageUnsharpMaskFilter());
        ok = unsharp->setParameters(radius, amount)
             && runTiledFilterChain(image, unsharp.get(), unsharp.get(), 2.0f * radius, maxTileSide);
    }
    releaseSharedGLContext();
    return ok;
}
