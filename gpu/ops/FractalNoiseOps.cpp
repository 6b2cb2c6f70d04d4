/*
 * Draws seven-octave fractal noise on the GPU, either blended into an image or as a mask of its
 * own. planFractalNoise turns scale and roughness into octave weights, uniforms and a tile margin;
 * drawNoise sends them to the shader and runs the tiles. The two image forms share applyNoise and
 * differ just in their shader text. The mask form draws on a temporary colour raster and copies
 * one channel back. The refusal functions run the same plan on a 1 x 1 size, so settings are
 * judged alike everywhere.
 */
#include "gpu/ops/FractalNoiseOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTextureSamplingFilter.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/NoisePermutationTexture.h"
#include "gpu/filters/PeripheryShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/PositionedTileInputs.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The last number is the strength for the image forms and the seed for the mask form, hence
    // the wording of the message.
    juce::String refusal(float scale, float roughness, float extra)
    {
        return "fractal noise refused: scale " + juce::String(scale) + ", roughness " + juce::String(roughness)
               + ", seed or strength " + juce::String(extra);
    }

    // Draws the noise text over the image in place, tile by tile. Needs the
    // shared context current.
    bool drawNoise(SxImageRgbaBytes& image, const juce::String& scrambledText, const SxFractalNoisePlan& plan,
                   float seed, const float* strength)
    {
        // The margin is taken into account in the tile side, so a large scale on a large image can
        // leave no room for a tile.
        const int side = computeTileSide(queryMaxTextureSize(), maxTileSide, plan.margin);
        if (side < 1)
        {
            logGpuFailure("fractal noise: a margin of " + juce::String(plan.margin) + " leaves no tile");
            return false;
        }

        OwnedGpuNode<GPUImageTextureSamplingFilter> filter(new GPUImageTextureSamplingFilter());
        filter->useProgramCache = true;
        filter->checkCachedSource = true;
        filter->name = "fractalNoise";
        if (! filter->initWithTexts(defaultVertexShaderText, peripheryFragmentText(scrambledText)))
            return false;

        // The mask form passes null, and the strength uniform is then not sent.
        if (strength != nullptr)
            filter->setFloat(*strength, "strength");
        filter->setFloat(seed, "seed");
        filter->setFloat(plan.scaleUniform, "scale");
        // The uniforms are numbered from one, so weights[0] goes to weight1 and weights[6] to
        // weight7.
        for (size_t i = 0; i < plan.weights.size(); ++i)
            filter->setFloat(plan.weights[i], "weight" + juce::String((int) i + 1));
        filter->setFloat(plan.imageWidth, "imageWidth");
        filter->setFloat(plan.imageHeight, "imageHeight");
        // Must match the unit on which positions keeps the permutation texture, set through
        // unit4Texture below.
        filter->setInteger(4, "permTexture");

        PositionedTileInputs positions(*filter);
        positions.unit4Texture = bindNoisePermutationTexture();
        // Unit 0 is made active again before the result is tested, so the failing path leaves it
        // active as well.
        glActiveTexture(GL_TEXTURE0);
        if (positions.unit4Texture == 0)
            return false;
        return runTiledChain(image, image, filter.get(), filter.get(), side, plan.margin, &positions);
    }

    bool applyNoise(SxImageRgbaBytes& image, const juce::String& scrambledText, float scale, float strength,
                    float roughness, float seed)
    {
        return runGpuImageOperation(
            image, fractalNoiseRefusal(scale, strength, roughness, seed),
            [&]
            {
                // Planned again at the image's real size, since the refusal above used 1 x 1 and
                // its margin does not fit.
                SxFractalNoisePlan plan;
                return planFractalNoise(image.width, image.height, scale, roughness, plan)
                       && drawNoise(image, scrambledText, plan, seed, &strength);
            },
            GpuImageNeeds::pixels);
    }
}

juce::String fractalNoiseRefusal(float scale, float strength, float roughness, float seed)
{
    SxFractalNoisePlan plan;
    // The size affects the margin and the size uniforms but not whether the plan succeeds, so 1 x
    // 1 is enough to test scale and roughness.
    if (std::isfinite(strength) && std::isfinite(seed) && planFractalNoise(1, 1, scale, roughness, plan))
        return {};
    return refusal(scale, roughness, strength);
}

juce::String fractalNoiseMaskRefusal(float scale, float roughness, float seed)
{
    SxFractalNoisePlan plan;
    if (std::isfinite(seed) && planFractalNoise(1, 1, scale, roughness, plan))
        return {};
    return refusal(scale, roughness, seed);
}

bool planFractalNoise(int width, int height, float scale, float roughness, SxFractalNoisePlan& plan)
{
    if (! std::isfinite(scale) || ! std::isfinite(roughness) || scale < 0.0f)
        return false;

    SxFractalNoisePlan made;
    made.persistence = 0.3f * roughness + 0.55f;
    float power = 1.0f, sum = 0.0f;
    for (float& weight : made.weights)
    {
        weight = power;
        sum += power;
        power *= made.persistence;
    }
    // A huge roughness can overflow the powers, so the sum is tested before it is used as a
    // divisor.
    if (! std::isfinite(sum) || ! (sum > 0.0f))
        return false;
    for (float& weight : made.weights)
        weight /= sum;

    const double k = (double) std::max(std::max(width, height), 0) / 1024.0;
    made.scaleUniform = scale * 0.325f;
    // For 2048 x 1024 and scale 10, k is 2 and the margin 40. Capping it at the longer side also
    // keeps the cast to int in range.
    made.margin = (int) std::min(2.0 * (double) scale * k, (double) std::max(std::max(width, height), 0));
    made.imageWidth = (float) width;
    made.imageHeight = (float) height;
    plan = made;
    return true;
}

bool generateFractalNoiseMaskGpu(SxImageAlphaByte& mask, float scale, float roughness, float seed)
{
    const juce::String refused = fractalNoiseMaskRefusal(scale, roughness, seed);
    if (refused.isNotEmpty())
    {
        logGpuFailure(refused);
        return false;
    }
    // Settings are judged before the size, so bad ones fail even for an empty mask, while an empty
    // mask with good ones succeeds with nothing to do.
    if (mask.width <= 0 || mask.height <= 0)
        return true;
    SxFractalNoisePlan plan;
    if (! mask.isValid() || ! planFractalNoise(mask.width, mask.height, scale, roughness, plan))
        return false;

    // Drawing goes to a separate raster, so a failure on the GPU leaves the mask as it was.
    SxOwned<SxImageRgbaBytes> working(new SxImageRgbaBytes(mask.width, mask.height));
    if (! working->isValid())
        return false;
    // The refusal is empty because the settings were checked at the top of this function.
    const bool drawn = runGpuImageOperation(
        *working, {},
        [&] { return drawNoise(*working, fractalNoiseFragmentShaderText, plan, seed, nullptr); },
        GpuImageNeeds::pixels);
    if (! drawn)
        return false;

    for (int y = 0; y < mask.height; ++y)
    {
        // Starts at the second byte of the row and steps by four, so the mask takes the green
        // value of each pixel.
        const uint8_t* from = working->getRow(y) + 1;
        uint8_t* to = mask.getRowPointer(y);
        for (int x = 0; x < mask.width; ++x, from += 4)
            to[x] = *from;
    }
    return true;
}

bool applyFractalNoiseGpu(SxImageRgbaBytes& image, float scale, float strength, float roughness, float seed)
{
    return applyNoise(image, fractalNoiseApplyFragmentShaderText, scale, strength, roughness, seed);
}

bool applyFractalNoise2Gpu(SxImageRgbaBytes& image, float scale, float strength, float roughness, float seed)
{
    return applyNoise(image, fractalNoiseApply2FragmentShaderText, scale, strength, roughness, seed);
}
