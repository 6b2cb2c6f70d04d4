/*
 * Converts images between RGB and Lab on the GPU, and builds tone masks from the lightness that
 * conversion yields. Both conversions share one tiled run that differs only in the converter type.
 * A tone mask converts a copy of the image, then maps each lightness byte through a 256-entry
 * table on the CPU.
 */
#include "gpu/ops/LabOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageColorConversion.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TileRunner.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // Per pixel, so tiles need no margin.
    template <typename Converter>
    bool convertInTiles(SxImageRgbaBytes& image, const char* what)
    {
        // The refusal is empty because a conversion has no settings to check.
        return runGpuImageOperation(
            image, {},
            [&]
            {
                const int side = labConversionTileSide(getCachedCpuCount(), queryMaxTextureSize());
                OwnedGpuNode<Converter> converter(new Converter());
                converter->useProgramCache = true;
                converter->checkCachedSource = true;
                if (! converter->initialize())
                {
                    logGpuFailure(juce::String(what) + ": the converter did not build");
                    return false;
                }
                return runTiledChain(image, image, converter.get(), converter.get(), side, 0, nullptr);
            },
            GpuImageNeeds::pixels);
    }

    // Clamps before the cast to a byte, since converting a float outside the byte range is
    // undefined.
    float toneValue(float value) { return std::max(0.0f, std::min(255.0f, value)); }
}

int labConversionTileSide(int cpuCount, int glTextureLimit)
{
    return std::min(cpuCount < 2 ? 2000 : 4000, glTextureLimit);
}

bool convertRgbToLabGpu(SxImageRgbaBytes& image)
{
    return convertInTiles<GPUImageRGBToLabColorConversion>(image, "RGB to Lab");
}

bool convertLabToRgbGpu(SxImageRgbaBytes& image)
{
    return convertInTiles<GPUImageLabToRGBColorConversion>(image, "Lab to RGB");
}

bool buildToneRangeTable(int range, float amount, std::array<uint8_t, 256>& table)
{
    if (! std::isfinite(amount))
        return false;

    // Filled locally and copied out at the end, so an unknown range leaves the caller's table as
    // it was.
    std::array<uint8_t, 256> built {};
    switch (range)
    {
        case (int) SxToneRange::dark:
        {
            // Amount 0.5 gives t = 70.125: lightness 0 maps to 255, 35 to 191, and 71 or more to
            // 0.
            const float t = (0.35f * amount + 0.1f) * 255.0f;
            for (int v = 0; v < 256; ++v)
            {
                const float ratio = (float) v / t;
                built[(size_t) v] = (float) v < t ? (uint8_t) toneValue((1.0f - ratio * ratio) * 255.0f) : 0;
            }
            break;
        }
        case (int) SxToneRange::middle:
        {
            // Amount 0.5 gives t = 90: lightness 128 maps to 255, and 83 or 173, at distance 45,
            // to 63. The cut at d > t is needed because the squared falloff would rise again
            // beyond it.
            const float t = std::ceil((0.5f * amount + 0.1f) * 255.0f);
            for (int v = 0; v < 256; ++v)
            {
                const float d = (float) std::abs(v - 128);
                const float falloff = 1.0f - d / t;
                built[(size_t) v] = d > t ? 0 : (uint8_t) toneValue(falloff * falloff * 255.0f);
            }
            break;
        }
        case (int) SxToneRange::light:
        {
            // Amount 0.5 gives t = 197.625: lightness up to 197 maps to 0, 226 to 189 and 255 to
            // 255.
            const float t = (1.0f - (0.25f * amount + 0.1f)) * 255.0f;
            for (int v = 0; v < 256; ++v)
            {
                const float rest = 1.0f - ((float) v - t) / (255.0f - t);
                built[(size_t) v] = (float) v < t ? 0 : (uint8_t) toneValue((1.0f - rest * rest) * 255.0f);
            }
            break;
        }
        default:
            return false;
    }
    table = built;
    return true;
}

juce::String toneRangeMaskRefusal(const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float amount)
{
    if (! std::isfinite(amount))
        return "tone mask refused: amount is not a number";
    if (mask.width != image.width || mask.height != image.height)
        return "tone mask refused: mask " + juce::String(mask.width) + " x " + juce::String(mask.height)
               + " for an image of " + juce::String(image.width) + " x " + juce::String(image.height);
    return {};
}

bool makeToneRangeMaskGpu(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, float amount, int range)
{
    const juce::String refusal = toneRangeMaskRefusal(image, mask, amount);
    if (refusal.isNotEmpty())
    {
        logGpuFailure(refusal);
        return false;
    }
    std::array<uint8_t, 256> table {};
    // The amount is already known to be finite, so false can only mean an unknown range, which
    // counts as success with the mask unchanged.
    if (! buildToneRangeTable(range, amount, table))
        return true;
    if (image.width <= 0 || image.height <= 0)
        return true;
    if (! image.isValid() || ! mask.isValid())
        return false;

    // The conversion works in place, so it runs on a clone. The mask is first written after it has
    // succeeded, which keeps the mask intact on failure.
    SxOwned<SxImageRgbaBytes> lab(image.clone());
    if (lab == nullptr || ! lab->isValid() || ! convertRgbToLabGpu(*lab))
        return false;

    for (int y = 0; y < mask.height; ++y)
    {
        // Pixels are A, R, G, B bytes, so offset 1 is the red byte that holds the lightness.
        const uint8_t* from = lab->getRow(y) + 1;
        uint8_t* to = mask.getRowPointer(y);
        for (int x = 0; x < mask.width; ++x, from += 4)
            to[x] = table[*from];
    }
    return true;
}

float perceivedDarkness(const uint8_t* pixel) noexcept
{
    // Alpha at index 0 is ignored. The weights add up to 1, so black gives 1, white about 0 and
    // pure red about 0.51.
    const float r = pixel[1] / 255.0f, g = pixel[2] / 255.0f, b = pixel[3] / 255.0f;
    const double sum = 0.241 * (double) (r * r) + 0.691 * (double) (g * g) + 0.068 * (double) (b * b);
    return (float) (1.0 - std::sqrt(sum));
}
