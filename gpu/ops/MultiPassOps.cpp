/*
 * Runs one of three sampling filters over an image a given number of times, tile by tile, and
 * serves masks by expanding them to grey first. The public operations end in runPasses, which
 * plans the margin, sizes the tile, builds the filter and hands it to runTiledChain. A tile goes
 * through its passes without seeing its neighbours' results, so the margin must cover the reach of
 * all passes together. multiPassRefusal and runPasses both rely on planMultiPass, so they apply
 * the same checks.
 */
#include "gpu/ops/MultiPassOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "gpu/GPUImageMultiPassTextureSamplingFilter.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/PeripheryShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/GreyMaskRun.h"
#include "gpu/ops/PositionedTileInputs.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
    // Keeps references to the two texts, so it must be filled from strings that outlive it; a
    // temporary would dangle.
    struct PassTexts
    {
        const juce::String& vertex;
        const juce::String& scrambledFragment;
        const char* name;
    };

    PassTexts textsFor(SxMultiPassKind kind)
    {
        switch (kind)
        {
            case SxMultiPassKind::diffuse: return { samplingVertexShaderText, diffuseFragmentShaderText, "diffusePass" };
            case SxMultiPassKind::neighbour:
                return { nearbyTexelPrecisionVertexShaderText, neighbourPassFragmentShaderText, "neighbourPass" };
            case SxMultiPassKind::repeated: break;
        }
        return { defaultVertexShaderText, repeatedPassFragmentShaderText, "repeatedPass" };
    }

    // How far one pass reads from the pixel it writes, in pixels.
    double reachPerMultiPass(SxMultiPassKind kind, float diffuse)
    {
        switch (kind)
        {
            // Rounds half up, so 2.5 gives 3, and a diffuse below 0.5 reaches no other pixel.
            case SxMultiPassKind::diffuse: return std::floor((double) diffuse + 0.5);
            case SxMultiPassKind::neighbour: return 1.0;
            case SxMultiPassKind::repeated: break;
        }
        return 2.0;
    }

    double ownMargin(SxMultiPassKind kind, float diffuse, double k)
    {
        switch (kind)
        {
            case SxMultiPassKind::diffuse: return 2.0 * (double) diffuse * k;
            case SxMultiPassKind::neighbour: return 10.0 * k;
            case SxMultiPassKind::repeated: break;
        }
        return 20.0 * k;
    }

    bool runPasses(SxImageRgbaBytes& image, SxMultiPassKind kind, float diffuse, uint32_t passes, float seed)
    {
        return runGpuImageOperation(
            image, multiPassRefusal(kind, diffuse, passes, seed),
            [&]
            {
                // Planned with the real image size to get the margin. Success also means that
                // passes fits an int, which the cast for the filter below relies on.
                SxMultiPassPlan plan;
                if (! planMultiPass(kind, image.width, image.height, diffuse, passes, plan))
                    return false;
                const int side = computeTileSide(queryMaxTextureSize(), plan.tileLimit, plan.margin);
                if (side < 1)
                {
                    logGpuFailure("multi-pass operation: a margin of " + juce::String(plan.margin) + " leaves no tile");
                    return false;
                }
                const PassTexts texts = textsFor(kind);
                OwnedGpuNode<GPUImageMultiPassTextureSamplingFilter> filter(new GPUImageMultiPassTextureSamplingFilter());
                filter->useProgramCache = true;
                filter->checkCachedSource = true;
                filter->name = texts.name;
                if (! filter->initWithTextsAndPasses(texts.vertex, peripheryFragmentText(texts.scrambledFragment),
                                                     (int) passes))
                    return false;
                if (kind == SxMultiPassKind::diffuse)
                {
                    filter->setFloat(diffuse, "diffuse");
                    filter->setFloat(seed, "seed");
                }
                PositionedTileInputs positions(*filter);
                return runTiledChain(image, image, filter.get(), filter.get(), side, plan.margin, &positions);
            },
            GpuImageNeeds::pixels);
    }
}

bool planMultiPass(SxMultiPassKind kind, int width, int height, float diffuse, uint32_t passes, SxMultiPassPlan& plan)
{
    // A NaN diffuse would slip past the < 0 test, so isfinite has to catch it.
    if (! std::isfinite(diffuse) || diffuse < 0.0f || passes > (uint32_t) INT_MAX)
        return false;
    const int longest = std::max(std::max(width, height), 0);
    const double k = (double) longest / 1024.0;
    // Zero passes count as one. With a longest side of 2048, k is 2: 30 repeated passes need
    // max(40, 60) = 60, while 5 neighbour passes need max(20, 5) = 20.
    const double passReach = (double) std::max(passes, 1u) * reachPerMultiPass(kind, diffuse);
    const double margin = std::max(std::trunc(ownMargin(kind, diffuse, k)), passReach);
    // The margin stays a double until it is capped at the longest side, as a large pass count
    // times the reach could overflow an int.
    plan.margin = (int) std::min(margin, (double) longest);
    plan.tileLimit = kind == SxMultiPassKind::neighbour ? 1024 : maxTileSide;
    return true;
}

juce::String multiPassRefusal(SxMultiPassKind kind, float diffuse, uint32_t passes, float seed)
{
    SxMultiPassPlan plan;
    // A 1 x 1 size will do here, because planMultiPass refuses nothing on account of the size.
    if (std::isfinite(seed) && planMultiPass(kind, 1, 1, diffuse, passes, plan))
        return {};
    return "multi-pass operation refused: diffuse " + juce::String(diffuse) + ", passes "
           + juce::String((juce::int64) passes) + ", seed " + juce::String(seed);
}

bool applyDiffuseGpu(SxImageRgbaBytes& image, float diffuse, uint32_t passes, float seed)
{
    return runPasses(image, SxMultiPassKind::diffuse, diffuse, passes, seed);
}

bool applyNeighbourPassesGpu(SxImageRgbaBytes& image, uint32_t passes)
{
    // Diffuse and seed are 0 because this kind sets neither uniform, and 0 passes the finite
    // checks.
    return runPasses(image, SxMultiPassKind::neighbour, 0.0f, passes, 0.0f);
}

bool applyRepeatedPassesGpu(SxImageRgbaBytes& image, uint32_t passes)
{
    return runPasses(image, SxMultiPassKind::repeated, 0.0f, passes, 0.0f);
}

bool applyDiffuseGpu(SxImageAlphaByte& mask, float diffuse, uint32_t passes, float seed)
{
    // The lambda's argument is an image, so overload resolution picks the image form and the mask
    // form does not call itself.
    return runOnGreyExpansion(mask, [&](SxImageRgbaBytes& grey) { return applyDiffuseGpu(grey, diffuse, passes, seed); });
}

bool applyNeighbourPassesGpu(SxImageAlphaByte& mask, uint32_t passes)
{
    return runOnGreyExpansion(mask, [&](SxImageRgbaBytes& grey) { return applyNeighbourPassesGpu(grey, passes); });
}

bool applyRepeatedPassesGpu(SxImageAlphaByte& mask, uint32_t passes)
{
    return runOnGreyExpansion(mask, [&](SxImageRgbaBytes& grey) { return applyRepeatedPassesGpu(grey, passes); });
}
