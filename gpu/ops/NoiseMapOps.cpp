/*
 * Breaks up the soft edges of a mask with noise, either by one blur and noise pass or by two such
 * pairs in a row. Each operation asks its refusal function first, derives a margin, and gives
 * runOnMask a lambda that builds and links the filters. runOnMask expands the mask to grey, enters
 * the GPU operation and works out the tile side before it calls that lambda. MaskCropTileInputs
 * then supplies the noise for each tile on unit 4.
 */
#include "gpu/ops/NoiseMapOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTextureSamplingFilter.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "gpu/filters/PeripheryShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/GreyMaskRun.h"
#include "gpu/ops/MaskCropTileInputs.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>

namespace
{
    // What the approximate Gaussian of the radius reads on either side.
    double blurReach(float radius) { return radius > 0.0f ? std::ceil(3.0 * (double) radius) + 2.0 : 0.0; }

    // Capped before the cast to int, since a huge radius could give a margin that does not fit
    // one: 300 on a 100 x 50 image becomes 100.
    int boundedMargin(double margin, int width, int height)
    {
        return (int) std::min(margin, (double) std::max(std::max(width, height), 0));
    }

    bool usableRadius(float radius) { return std::isfinite(radius) && radius >= 0.0f; }

    // Returns null when the shader does not build. Setting noiseMapSize is left to the caller,
    // since the two operations give it different sizes.
    OwnedGpuNode<GPUImageTextureSamplingFilter> makeNoisePass(const juce::String& scrambledText, float seed)
    {
        OwnedGpuNode<GPUImageTextureSamplingFilter> pass(new GPUImageTextureSamplingFilter());
        pass->useProgramCache = true;
        pass->checkCachedSource = true;
        pass->name = "noiseMapPass";
        if (! pass->initWithTexts(defaultVertexShaderText, peripheryFragmentText(scrambledText)))
            return nullptr;
        // 4 is a texture unit and must match the GL_TEXTURE4 that both operations give to
        // MaskCropTileInputs.
        pass->setInteger(4, "noiseMapSource");
        pass->setFloat(seed + 1.0f, "seed");
        pass->setFloat(1.0f, "scale");
        return pass;
    }

    OwnedGpuNode<GPUImageGaussianBlur> makeBlur(float radius, int iterations)
    {
        OwnedGpuNode<GPUImageGaussianBlur> blur(new GPUImageGaussianBlur());
        if (! blur->setParameters(radius, iterations, false))
            return nullptr;
        return blur;
    }

    // The tiled run over the grey image: side from the margin and the limit.
    template <typename Work>
    bool runOnMask(SxImageAlphaByte& mask, const juce::String& refusal, int margin, Work&& work)
    {
        // Tested before the grey expansion, so refused settings cost no image copy. The operation
        // below can therefore be given an empty refusal.
        if (refusal.isNotEmpty())
        {
            logGpuFailure(refusal);
            return false;
        }
        return runOnGreyExpansion(mask,
                                  [&](SxImageRgbaBytes& grey)
                                  {
                                      return runGpuImageOperation(
                                          grey, {},
                                          [&]
                                          {
                                              const int side = computeTileSide(queryMaxTextureSize(), maxTileSide,
                                                                               margin);
                                              // A side below 1 means that the margin leaves no
                                              // room for a tile, and the run fails without calling
                                              // work.
                                              return side >= 1 && work(grey, side);
                                          },
                                          GpuImageNeeds::pixels);
                                  });
    }
}

int noiseMapBlurMargin(int width, int height, float radius)
{
    const double k = (double) std::max(std::max(width, height), 0) / 1024.0;
    // With radius 4 the blur reads ceil(12) + 2 = 14. On a longer side of 2048, k is 2 and the
    // share of 16 wins; on 1024 the share is 8 and 14 wins.
    return boundedMargin(std::max(std::trunc(radius * 2.0 * k), blurReach(radius)), width, height);
}

int roughenEdgesMargin(int width, int height, float firstRadius, float secondRadius)
{
    const double k = (double) std::max(std::max(width, height), 0) / 1024.0;
    // Both blurs run within one tile, so their reaches add up: radii 4 and 2 on a longer side of
    // 1024 give max(8, 14 + 8) = 22. The share uses the first radius alone.
    return boundedMargin(std::max(std::trunc(2.0 * firstRadius * k), blurReach(firstRadius) + blurReach(secondRadius)),
                         width, height);
}

juce::String noiseMapBlurRefusal(const SxImageAlphaByte& mask, const SxImageAlphaByte& noiseMap, float seed,
                                 float radius)
{
    // An empty mask needs no noise map, so a size of 0 is accepted as long as the numbers are
    // usable.
    if (std::isfinite(seed) && usableRadius(radius) && (mask.width <= 0 || mask.height <= 0 || noiseMap.isValid()))
        return {};
    return "noise-map blur refused: seed " + juce::String(seed) + ", radius " + juce::String(radius)
           + (noiseMap.isValid() ? "" : ", no noise map");
}

juce::String roughenEdgesRefusal(const SxImageAlphaByte& mask, const SxImageAlphaByte& firstNoiseMap,
                                 const SxImageAlphaByte& secondNoiseMap, float seed, float firstRadius,
                                 float secondRadius)
{
    if (std::isfinite(seed) && usableRadius(firstRadius) && usableRadius(secondRadius)
        && (mask.width <= 0 || mask.height <= 0 || (firstNoiseMap.isValid() && secondNoiseMap.isValid())))
        return {};
    return "edge roughening refused: seed " + juce::String(seed) + ", radii " + juce::String(firstRadius) + " / "
           + juce::String(secondRadius);
}

bool blurMaskWithNoiseMapGpu(SxImageAlphaByte& mask, const SxImageAlphaByte& noiseMap, float seed, float radius,
                             bool variant)
{
    const juce::String refusal = noiseMapBlurRefusal(mask, noiseMap, seed, radius);
    // Computed only for accepted settings, because a NaN radius would end in an undefined cast to
    // int.
    const int margin = refusal.isEmpty() ? noiseMapBlurMargin(mask.width, mask.height, radius) : 0;
    return runOnMask(mask, refusal, margin,
                     [&](SxImageRgbaBytes& grey, int side)
                     {
                         auto blur = makeBlur(radius, 2);
                         auto pass = makeNoisePass(variant ? noiseMapBlur2FragmentShaderText
                                                           : noiseMapBlurFragmentShaderText,
                                                   seed);
                         if (blur == nullptr || pass == nullptr)
                             return false;
                         // This is the size of the whole map and the same for every tile, so it is
                         // set once here and not through sizedFilters.
                         pass->setSize(SxPoint((float) noiseMap.width, (float) noiseMap.height), "noiseMapSize");
                         blur->addTarget(pass.get());
                         // Local to the lambda, so its destructor deletes a leftover texture
                         // before the GPU operation ends.
                         MaskCropTileInputs noise(GL_TEXTURE4, noiseMap, nullptr);
                         return runTiledChain(grey, grey, blur.get(), pass.get(), side, margin, &noise);
                     });
}

bool roughenMaskEdgesGpu(SxImageAlphaByte& mask, const SxImageAlphaByte& firstNoiseMap,
                         const SxImageAlphaByte& secondNoiseMap, float seed, float firstRadius, float secondRadius)
{
    const juce::String refusal = roughenEdgesRefusal(mask, firstNoiseMap, secondNoiseMap, seed, firstRadius, secondRadius);
    const int margin = refusal.isEmpty() ? roughenEdgesMargin(mask.width, mask.height, firstRadius, secondRadius) : 0;
    return runOnMask(mask, refusal, margin,
                     [&](SxImageRgbaBytes& grey, int side)
                     {
                         auto firstBlur = makeBlur(firstRadius, 1);
                         auto firstPass = makeNoisePass(noiseMapBlurFragmentShaderText, seed);
                         auto secondBlur = makeBlur(secondRadius, 1);
                         auto secondPass = makeNoisePass(roughenEdgeFragmentShaderText, seed);
                         if (firstBlur == nullptr || firstPass == nullptr || secondBlur == nullptr
                             || secondPass == nullptr)
                             return false;
                         // These links fix the order blur, noise pass, blur, edge pass.
                         // runTiledChain is given only the two ends and depends on the links for
                         // the nodes between.
                         firstBlur->addTarget(firstPass.get());
                         firstPass->addTarget(secondBlur.get());
                         secondBlur->addTarget(secondPass.get());
                         MaskCropTileInputs noise(GL_TEXTURE4, firstNoiseMap, &secondNoiseMap);
                         // Both passes sample the tile's cut, whose size can differ from tile to
                         // tile, so the uniform is set anew for each one.
                         noise.sizedFilters = { firstPass.get(), secondPass.get() };
                         noise.sizeUniformName = "noiseMapSize";
                         return runTiledChain(grey, grey, firstBlur.get(), secondPass.get(), side, margin, &noise);
                     });
}
