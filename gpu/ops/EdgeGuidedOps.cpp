/*
 * Runs the two edge-guided effects, jitter and diffuse, on colour images and on masks. Each public
 * function describes its effect in an EdgePass, and runEdgePasses does the shared work: check the
 * settings, plan the margin, build the multi-pass filter and draw the tiles with the edge map
 * bound beside the image. The mask forms expand the mask to a grey image and go through the image
 * forms. The refusal functions use the same check as the run, so a caller can ask in advance and
 * get the same answer.
 */
#include "gpu/ops/EdgeGuidedOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageMultiPassTextureSamplingFilter.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/PeripheryShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/GreyMaskRun.h"
#include "gpu/ops/MaskCropTileInputs.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace
{
    // What differs between the two effects. The text is held by reference and the uniform setters
    // capture their caller's arguments by reference, so an EdgePass must not outlive the call that
    // made it.
    struct EdgePass
    {
        const juce::String& scrambledText;
        const char* name;
        float radius;
        // Sends the pass's own uniforms.
        std::function<void(GPUImageFilter&)> setUniforms;
    };

    constexpr const char* jitterName = "edgeJitter";
    constexpr const char* diffuseName = "edgeDiffuse";

    // Shared by the public refusal functions and the run itself. An edge map that is not valid is
    // accepted when the raster has no pixels, as there is nothing to guide. The pass count is
    // limited to the int range because it is later cast to int for the filter. The margin is
    // worked out just to test the radius and is then dropped.
    juce::String edgePassRefusal(const char* name, int width, int height, const SxImageAlphaByte& edgeMap,
                                 float radius, float seed, uint32_t passes, float edgeDifference)
    {
        int margin = 0;
        if (std::isfinite(seed) && std::isfinite(edgeDifference) && passes <= (uint32_t) INT_MAX
            && planEdgeGuidedMargin(width, height, radius, passes, margin)
            && (width <= 0 || height <= 0 || edgeMap.isValid()))
            return {};
        return juce::String(name) + " refused: radius " + juce::String(radius) + ", seed " + juce::String(seed)
               + ", passes " + juce::String((juce::int64) passes) + (edgeMap.isValid() ? "" : ", no edge map");
    }

    bool runEdgePasses(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, const EdgePass& pass, float seed,
                       uint32_t passes, float edgeDifference)
    {
        return runGpuImageOperation(
            image, edgePassRefusal(pass.name, image.width, image.height, edgeMap, pass.radius, seed, passes, edgeDifference),
            [&]
            {
                int margin = 0;
                if (! planEdgeGuidedMargin(image.width, image.height, pass.radius, passes, margin))
                    return false;
                // The margin is taken into account in the tile side, so a large radius or many
                // passes can leave no usable tile; the operation then fails before any drawing.
                const int side = computeTileSide(queryMaxTextureSize(), maxTileSide, margin);
                if (side < 1)
                    return false;
                OwnedGpuNode<GPUImageMultiPassTextureSamplingFilter> filter(
                    new GPUImageMultiPassTextureSamplingFilter());
                filter->useProgramCache = true;
                filter->checkCachedSource = true;
                filter->name = pass.name;
                if (! filter->initWithTextsAndPasses(defaultVertexShaderText, peripheryFragmentText(pass.scrambledText),
                                                     (int) passes))
                    return false;
                // The number 3 has to agree with GL_TEXTURE3 below, the unit on which the edge
                // map's crop is bound.
                filter->setInteger(3, "edgeMap");
                // The shader receives the seed plus one, so a seed of 0 arrives as 1.
                filter->setFloat(seed + 1.0f, "seed");
                pass.setUniforms(*filter);
                MaskCropTileInputs guide(GL_TEXTURE3, edgeMap, nullptr);
                guide.placedFilters.push_back(filter.get());
                return runTiledChain(image, image, filter.get(), filter.get(), side, margin, &guide);
            },
            GpuImageNeeds::pixels);
    }
}

// Takes the larger of two reaches, one that grows with the image and one that grows with the
// passes. Radius 5 with 3 passes on 4096 x 2048 has k = 4, so trunc(2 x 5 x 4) = 40 beats 3 x 5 =
// 15 and the margin is 40. On 512 x 512 k is 0.5, so 5 loses to 15.
bool planEdgeGuidedMargin(int width, int height, float radius, uint32_t passes, int& margin)
{
    if (! std::isfinite(radius) || radius < 0.0f)
        return false;
    const int longest = std::max(std::max(width, height), 0);
    const double k = (double) longest / 1024.0;
    // A pass count of 0 is counted as one pass.
    const double passReach = (double) std::max(passes, 1u) * std::floor((double) radius + 0.5);
    // Limiting the value to the longer side while it is still a double keeps the cast to int in
    // range, even for a huge radius.
    margin = (int) std::min(std::max(std::trunc(2.0 * radius * k), passReach), (double) longest);
    return true;
}

juce::String edgeJitterRefusal(int width, int height, const SxImageAlphaByte& edgeMap, float jitterRadius,
                               float edgeDifference, float seed, uint32_t passes)
{
    return edgePassRefusal(jitterName, width, height, edgeMap, jitterRadius, seed, passes, edgeDifference);
}

juce::String edgeDiffuseRefusal(int width, int height, const SxImageAlphaByte& edgeMap, float diffuseRadius, float seed,
                                uint32_t passes)
{
    // Diffuse has no edge difference; the 0 simply passes the finite test.
    return edgePassRefusal(diffuseName, width, height, edgeMap, diffuseRadius, seed, passes, 0.0f);
}

bool applyEdgeJitterGpu(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, float jitterRadius,
                        float edgeDifference, float seed, uint32_t passes)
{
    // The radius goes in twice: as a field for the margin and the refusal, and as a uniform for
    // the shader.
    const EdgePass pass { edgeJitterFragmentShaderText, jitterName, jitterRadius, [&](GPUImageFilter& filter)
                          {
                              filter.setFloat(jitterRadius, "jitterRadius");
                              filter.setFloat(edgeDifference, "edgeDifference");
                          } };
    return runEdgePasses(image, edgeMap, pass, seed, passes, edgeDifference);
}

bool applyEdgeDiffuseGpu(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, float diffuseRadius, float seed,
                         uint32_t passes)
{
    const EdgePass pass { edgeDiffuseFragmentShaderText, diffuseName, diffuseRadius,
                          [&](GPUImageFilter& filter) { filter.setFloat(diffuseRadius, "diffuseRadius"); } };
    return runEdgePasses(image, edgeMap, pass, seed, passes, 0.0f);
}

bool applyEdgeJitterGpu(SxImageAlphaByte& mask, const SxImageAlphaByte& edgeMap, float jitterRadius,
                        float edgeDifference, float seed, uint32_t passes)
{
    // The grey raster's type selects the image overload, so this does not call itself.
    return runOnGreyExpansion(mask, [&](SxImageRgbaBytes& grey)
                              { return applyEdgeJitterGpu(grey, edgeMap, jitterRadius, edgeDifference, seed, passes); });
}

bool applyEdgeDiffuseGpu(SxImageAlphaByte& mask, const SxImageAlphaByte& edgeMap, float diffuseRadius, float seed,
                         uint32_t passes)
{
    return runOnGreyExpansion(mask, [&](SxImageRgbaBytes& grey)
                              { return applyEdgeDiffuseGpu(grey, edgeMap, diffuseRadius, seed, passes); });
}
