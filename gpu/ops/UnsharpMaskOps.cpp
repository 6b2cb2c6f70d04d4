/*
 * Sharpens an image in place on the GPU, either all colours with one amount or the Lab channels
 * with an amount each. Both entry points hand runGpuImageOperation a refusal text and a lambda;
 * the lambda sets up its filter nodes, wraps the first and last in SxLinkedFilters and passes them
 * to runTiledFilterChain. The nodes are locals of the lambda, so they outlive the tiled run.
 */
#include "gpu/ops/UnsharpMaskOps.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageColorConversion.h"
#include "gpu/filters/GPUImageUnsharpMaskChannelFilter.h"
#include "gpu/filters/GPUImageUnsharpMaskFilter.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/SxFilterChain.h"
#include "gpu/ops/TiledFilterChain.h"

#include <cmath>
#include <memory>

namespace
{
    // Tiles kept to memory for an image that is tiled anyway.
    int tileLimit(const SxImageRgbaBytes& image, float radius)
    {
        // The reach is truncated just as runTiledFilterChain truncates the chain's margin: 6.6
        // counts as 6.
        return limitTileSideForMemory(image.width, image.height, maxTileSide, (int) unsharpMaskReach(radius));
    }
}

bool applyUnsharpMaskGpu(SxImageRgbaBytes& image, float radius, float amount)
{
    return runGpuImageOperation(
        image, unsharpMaskRefusal(radius, amount),
        [&]
        {
            OwnedGpuNode<GPUImageUnsharpMaskFilter> unsharp(new GPUImageUnsharpMaskFilter());
            // The parameters must be set before the run, and a failure there skips it. The single
            // filter is both the node that receives the tile and the one read back.
            return unsharp->setParameters(radius, amount)
                   && runTiledFilterChain(image, SxLinkedFilters(unsharp.get(), unsharp.get()),
                                          tileLimit(image, radius));
        });
}

bool applyUnsharpMaskChannelGpu(SxImageRgbaBytes& image, float radius, float amountL, float amountA, float amountB)
{
    return runGpuImageOperation(
        image, unsharpMaskChannelRefusal(radius, amountL, amountA, amountB),
        [&]
        {
            OwnedGpuNode<GPUImageRGBToLabColorConversion> toLab(new GPUImageRGBToLabColorConversion());
            OwnedGpuNode<GPUImageUnsharpMaskChannelFilter> unsharp(new GPUImageUnsharpMaskChannelFilter());
            OwnedGpuNode<GPUImageLabToRGBColorConversion> toRgb(new GPUImageLabToRGBColorConversion());
            if (! toLab->initialize() || ! unsharp->setParameters(radius, amountL, amountA, amountB)
                || ! toRgb->initialize())
                return false;
            // Linked only once all three nodes are ready. Tiles enter at toLab and are read back
            // from toRgb, so the image itself never holds Lab values.
            toLab->addTarget(unsharp.get());
            unsharp->addTarget(toRgb.get());
            return runTiledFilterChain(image, SxLinkedFilters(toLab.get(), toRgb.get()), tileLimit(image, radius));
        });
}
