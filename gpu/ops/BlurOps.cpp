/*
 * Blurs rasters in place on the GPU. Each RGBA blur passes a refusal text and a lambda to
 * runGpuImageOperation; the lambda configures one filter node and sends the image through
 * runTiledFilterChain with that node as the whole chain. The mask overload has no filter of its
 * own: it copies the mask into an RGBA carrier, calls the RGBA overload and copies the result
 * back. No state is kept here between calls.
 */
#include "gpu/ops/BlurOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageBoxBlur.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "gpu/filters/GPUImageMotionBlur.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/SxFilterChain.h"
#include "gpu/ops/TiledFilterChain.h"
#include "imaging/blur/SxMotionBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
    // Selects the smaller tile side in the blurs below: 768 for Gaussian and box, 1000 for motion.
    bool fewCpus() { return getCachedCpuCount() < 2; }

    // The margin must stay representable; beyond the image it reads nothing more.
    constexpr float largestReach = 100000.0f;

    // Bytes are A, R, G, B in memory.
    constexpr size_t redOffset = 1;
}

juce::String gaussianBlurRefusal(float radius)
{
    // NaN and infinity fail isfinite, so they get a refusal text like a negative radius does.
    if (std::isfinite(radius) && radius >= 0.0f && radius <= largestReach)
        return {};
    return "gaussian blur refused: radius " + juce::String(radius);
}

bool gaussianBlurGpu(SxImageRgbaBytes& image, float radius, bool alphaWeighted)
{
    return runGpuImageOperation(
        image, gaussianBlurRefusal(radius),
        [&]
        {
            OwnedGpuNode<GPUImageGaussianBlur> blur(new GPUImageGaussianBlur());
            // The chain runs only if the node took its parameters. The node is passed twice
            // because it is both the first and the last of the chain.
            return blur->setParameters(radius, 2, alphaWeighted)
                   && runTiledFilterChain(image, SxLinkedFilters(blur.get(), blur.get()),
                                          fewCpus() ? 768 : maxTileSide);
        });
}

float boxBlurSizeFor(float boxSize, float blurSpread)
{
    // Size 0.5 with spread 4 gives 2, while size 1 stays 1 whatever the spread.
    return boxSize < 1.0f ? boxSize * blurSpread : boxSize;
}

int boxBlurMarginFor(float boxSize, float blurSpread, int iterations)
{
    // Computed in double and capped before the cast: the largest accepted settings multiply to
    // 100000 x 100000 x 1000, far beyond what an int holds.
    const double reach = GPUImageBoxBlur::reachFor(boxBlurSizeFor(boxSize, blurSpread), blurSpread, iterations);
    return (int) std::min(reach, (double) largestReach);
}

juce::String boxBlurRefusal(float boxSize, float blurSpread, int iterations)
{
    // The limits on spread and runs matter as much as the one on size, since all three multiply
    // into the margin.
    if (std::isfinite(boxSize) && std::isfinite(blurSpread) && boxSize >= 0.0f && blurSpread >= 0.0f
        && boxSize <= largestReach && blurSpread <= largestReach && iterations >= 1 && iterations <= 1000)
        return {};
    return "box blur refused: size " + juce::String(boxSize) + ", spread " + juce::String(blurSpread) + ", runs "
           + juce::String(iterations);
}

bool boxBlurGpu(SxImageRgbaBytes& image, float boxSize, float blurSpread, int iterations)
{
    return runGpuImageOperation(
        image, boxBlurRefusal(boxSize, blurSpread, iterations),
        [&]
        {
            OwnedGpuNode<GPUImageBoxBlur> blur(new GPUImageBoxBlur());
            // The texts depend on the size, so the cache is keyed by the exact source.
            blur->useProgramCache = true;
            blur->checkCachedSource = true;
            return blur->initWithBlurSize(boxBlurSizeFor(boxSize, blurSpread), blurSpread, iterations, false)
                   && runTiledFilterChain(image, SxLinkedFilters(blur.get(), blur.get()),
                                          fewCpus() ? 768 : maxTileSide);
        });
}

juce::String motionBlurGpuRefusal(float motionLength, float motionAngle)
{
    return motionBlurRefusal(motionLength, motionAngle, largestReach);
}

bool motionBlurGpu(SxImageRgbaBytes& image, float motionLength, float motionAngle, GpuMotionBlurWeights weights)
{
    return runGpuImageOperation(
        image, motionBlurGpuRefusal(motionLength, motionAngle),
        [&]
        {
            OwnedGpuNode<GPUImageMotionBlur> blur(new GPUImageMotionBlur());
            blur->useProgramCache = true;
            blur->checkCachedSource = true;
            // Either setup step can fail, and both come before the chain, so a failure here
            // returns with the image not yet drawn.
            if (! blur->initWithLength(motionLength, weights) || ! blur->setAngle(motionAngle))
                return false;
            blur->setIterations(1);
            return runTiledFilterChain(image, SxLinkedFilters(blur.get(), blur.get()),
                                       fewCpus() ? 1000 : maxTileSide);
        });
}

juce::String maskGaussianBlurRefusal(float radius)
{
    // No upper limit here; the RGBA overload applies largestReach when the carrier is blurred.
    if (std::isfinite(radius) && radius >= 0.0f)
        return {};
    return "mask gaussian blur refused: radius " + juce::String(radius);
}

bool gaussianBlurGpu(SxImageAlphaByte& mask, float radius, bool alphaWeighted)
{
    // Settings come first, so a radius that is NaN or negative fails even for an empty mask.
    const juce::String refusal = maskGaussianBlurRefusal(radius);
    if (refusal.isNotEmpty())
    {
        logGpuFailure(refusal);
        return false;
    }
    // Tested before isValid, so a mask without area counts as done rather than as a failure.
    if (mask.width <= 0 || mask.height <= 0)
        return true;
    if (! mask.isValid())
        return false;

    // The mask travels in the red bytes of a transparent RGBA image.
    SxImageRgbaBytes carrier(mask.width, mask.height);
    if (! carrier.isValid())
    {
        logGpuFailure("mask gaussian blur: no memory for the carrier image");
        return false;
    }
    for (int y = 0; y < mask.height; ++y)
    {
        const uint8_t* from = mask.getRowPointer(y);
        uint8_t* to = carrier.getRow(y);
        // Clears alpha, green and blue as well, so that only the red bytes written next carry
        // data.
        std::memset(to, 0, (size_t) mask.width * 4);
        for (int x = 0; x < mask.width; ++x)
            to[(size_t) x * 4 + redOffset] = from[x];
    }

    // The mask has only been read up to here, so returning now leaves it unchanged.
    if (! gaussianBlurGpu(carrier, radius, alphaWeighted))
        return false;

    // Reads the same byte the first loop wrote: pixel 3 of a row sits at byte 3 x 4 + 1 = 13.
    for (int y = 0; y < mask.height; ++y)
    {
        const uint8_t* from = carrier.getRow(y);
        uint8_t* to = mask.getRowPointer(y);
        for (int x = 0; x < mask.width; ++x)
            to[x] = from[(size_t) x * 4 + redOffset];
    }
    return true;
}
