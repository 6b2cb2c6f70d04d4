/*
 * Builds 8-bit masks of paper, paint, grain and pencil lines, and presses some of them into a
 * picture as relief. The archive embosses share one path: a seed picks two numbered textures and a
 * mixing amount, both textures are brought to the picture's size and inverted, and their mixture
 * becomes the height for one common light. The pencil functions chain from picture to grey to
 * mask, and the last turns the mask back into a grey picture. Two things outlive a call: the
 * shared random generator, reseeded by each pick, and a grain mask kept for reuse. The embosses
 * leave the picture untouched when a texture cannot be had.
 */
#include "SxPaperTextures.h"

#include "SxEmbossLighting.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "core/SxPixelOps.h"
#include "core/SxResampling.h"
#include "core/SxResourceArchive.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/blur/SxOilPaint.h"
#include "imaging/blur/SxUnsharpMask.h"
#include "imaging/mask/SxEdgeOutline.h"
#include "imaging/mask/SxMaskThresholds.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/raster/SxMaskMixing.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/texture/SxGrain.h"
#include "imaging/texture/SxMaskUtilities.h"
#include "imaging/texture/SxNoiseMask.h"
#include "imaging/texture/SxScatterPixels.h"
#include "imaging/tone/SxBrightnessContrast.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // Every emboss lights from here.
    constexpr float paperLightAzimuth = -45.0f;
    constexpr float paperLightElevation = 55.0f;
    constexpr uint32_t paperMidGrey = 0x7f7f7fffu;
    constexpr int paperWorkingSide = 1500;

    using PaperOwnedMask = SxOwned<SxImageAlphaByte>;

    int pickPaperTextureNumber()
    {
        // The 1 is added before truncation, so a draw of 0 gives texture 1 and draws just below 1
        // give the highest number.
        return (int) (sharedRandomFloat() * (float) SxPaperTextureNames::variants + 1.0f);
    }

    juce::String paperTextureItem(const juce::String& prefix, int number) { return prefix + juce::String(number); }

    bool isUsablePaperAmount(float v) noexcept { return std::isfinite(v); }

    void embossPaperMask(SxImageRgbaBytes& image, const SxImageAlphaByte& height, float depth, float highlight)
    {
        embossWithLight(image, height, nullptr, 1.0f, paperLightAzimuth, paperLightElevation, depth, 0.0f, highlight,
                        nullptr);
    }

    // The two picked textures of the group mixed, or null when one is missing.
    PaperOwnedMask mixedArchiveTextures(const juce::String& group, const juce::String& prefix, int32_t seed, int width,
                                   int height, float textureScale)
    {
        const SxTexturePicks picks = pickArchiveTextures(seed);
        PaperOwnedMask first = archiveTextureMask(group, paperTextureItem(prefix, picks.first), width, height, textureScale);
        PaperOwnedMask second = archiveTextureMask(group, paperTextureItem(prefix, picks.second), width, height, textureScale);
        if (first == nullptr || second == nullptr)
            return nullptr;
        // The mixture is written into the first texture, which passes to the caller; the second is
        // released on return.
        mixWith(*first, *second, picks.mix);
        return first;
    }

    // The archive item resized whole to width x height and inverted.
    PaperOwnedMask resizedArchiveTexture(const juce::String& group, const juce::String& item, int width, int height)
    {
        // Unlike archiveTextureMask, which can take just a corner of the texture, this squeezes or
        // stretches all of it to the given size. The owner takes charge of the loaded image at
        // once, so the early return frees it too.
        PaperOwnedMask texture(loadResourceArchiveAlphaImage(group, item));
        if (texture == nullptr || ! texture->isValid() || ! texture->resize(width, height, SxMaskResample::bilinear))
            return nullptr;
        texture->invertInRect();
        return texture;
    }
}

// Works in a mask of its own and writes the destination only at the very end. A refusal therefore
// leaves the destination as it was, and source and destination may be the same image.
bool pencilLineMask(SxImageAlphaByte& destination, const SxImageAlphaByte& source, const SxImageAlphaByte* limit,
                    float radius, float darkness, float softening)
{
    if (! source.isValid() || ! destination.isValid())
        return sxRefuse("pencil lines refused: the source or the destination has no pixels");
    if (! isUsablePaperAmount(radius) || ! isUsablePaperAmount(darkness) || ! isUsablePaperAmount(softening))
        return sxRefuse("pencil lines refused: radius " + juce::String(radius) + ", darkness " + juce::String(darkness)
                        + ", softening " + juce::String(softening));
    SxImageAlphaByte lines(destination.width, destination.height);
    if (! lines.isValid())
        return false;
    // Darkness 0 still passes 0.35, and darkness 1 passes 1, so the lines never fade out
    // altogether at the low end of the setting.
    divideByBlur(lines, source, radius, 0.65f * darkness + 0.35f);
    lines.invertInRect();
    adjustBrightnessContrast(lines, lines, 0.4f, 0.985f);
    if (softening > 0.0f)
        blurAlphaSmooth(lines, lines, softening);
    // Multiplying after the inversion makes the mask 0, meaning no line, wherever the limit is 0.
    // A missing or empty limit leaves the lines unrestricted and is not treated as an error.
    if (limit != nullptr && limit->isValid())
        multiplyBy(lines, *limit);
    destination.copyPixelsFrom(lines);
    return true;
}

bool pencilLineMaskFromImage(SxImageAlphaByte& destination, const SxImageRgbaBytes& image,
                             const SxImageAlphaByte* limit, float radius, float darkness, float softening)
{
    if (! image.isValid())
        return sxRefuse("pencil lines refused: the source or the destination has no pixels");
    SxImageAlphaByte grey;
    // If no grey copy can be made, the mask stays without pixels and pencilLineMask refuses it as
    // its source.
    grey.setFromGrey(image);
    return pencilLineMask(destination, grey, limit, radius, darkness, softening);
}

bool pencilLineImage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image, const SxImageAlphaByte* limit,
                     float radius, float darkness, float softening)
{
    if (! image.isValid() || ! destination.isValid())
        return sxRefuse("pencil lines refused: the source or the destination has no pixels");
    // The mask takes the picture's size, not the destination's, and the destination is written
    // only after the lines have succeeded.
    SxImageAlphaByte lines(image.width, image.height);
    if (! lines.isValid() || ! pencilLineMaskFromImage(lines, image, limit, radius, darkness, softening))
        return false;
    setGreyFromAlpha(destination, lines);
    return true;
}

SxTexturePicks pickArchiveTextures(int32_t seed)
{
    // Reseeding makes the picks repeatable, since the same seed gives the same pair and mix. The
    // order and number of draws are part of that result: an extra draw before the mix would change
    // the paper of existing seeds.
    seedSharedRandom(seed);
    SxTexturePicks picks;
    picks.first = pickPaperTextureNumber();
    picks.second = pickPaperTextureNumber();
    // A repeated number is redrawn only once, so the two can still be equal; the mixture is then
    // of a texture with itself.
    if (picks.second == picks.first)
        picks.second = pickPaperTextureNumber();
    picks.mix = sharedRandomFloat();
    return picks;
}

SxOwned<SxImageAlphaByte> archiveTextureMask(const juce::String& group, const juce::String& item, int width,
                                                    int height, float textureScale)
{
    // The negated comparison also rejects a NaN scale.
    if (! (textureScale > 0.0f) || width <= 0 || height <= 0)
        return nullptr;
    PaperOwnedMask texture(loadResourceArchiveAlphaImage(group, item));
    if (texture == nullptr || ! texture->isValid())
        return nullptr;
    PaperOwnedMask mask(new SxImageAlphaByte(width, height));
    if (! mask->isValid())
        return nullptr;
    // A scale below 1 takes only the top-left part of the texture and spreads it over the whole
    // mask, which makes the grain coarser. For a texture 1000 wide, 0.5 puts the right edge at
    // 499. Scales above 1 count as 1, so the source never reaches past the texture.
    const float t = std::min(1.0f, textureScale);
    SxRect from(0.0f, 0.0f, (float) texture->width * t - 1.0f, (float) texture->height * t - 1.0f);
    SxRect into = SxRect::forImage(width, height);
    mask->drawScaled(*texture, from, into, SxMaskResample::automatic);
    mask->invertInRect();
    return mask;
}

void embossArchivePaper(SxImageRgbaBytes& image, int32_t seed, float depth, const juce::String& group,
                        const juce::String& prefix, float textureScale)
{
    if (! image.isValid() || ! isUsablePaperAmount(depth))
        return;
    PaperOwnedMask paper = mixedArchiveTextures(group, prefix, seed, image.width, image.height, textureScale);
    // Depth 0 still embosses at 10 and depth 1 at 55, so the paper never vanishes through depth
    // alone.
    if (paper != nullptr)
        embossPaperMask(image, *paper, depth * 45.0f + 10.0f, 0.0f);
}

void embossGouacheTexture(SxImageRgbaBytes& image, int32_t seed, float depth, float strength,
                          const juce::String& group, bool lighter, float textureScale)
{
    if (! image.isValid() || ! isUsablePaperAmount(depth) || ! isUsablePaperAmount(strength))
        return;
    // The relief is made from the picture itself, inverted and sharpened, then mixed with the
    // paint textures, so that the strokes follow the picture's content.
    SxImageAlphaByte detail(image);
    if (! detail.isValid())
        return;
    detail.invertInRect();
    // The last argument follows the longer side so that large and small pictures get comparable
    // detail: 1024 pixels give 0.8 and 2048 give 1.6.
    unsharpMaskAlphaFractional(detail, detail, 2.2f, (float) std::max(image.width, image.height) / 1024.0f * 0.8f);

    PaperOwnedMask paint = mixedArchiveTextures(group, SxPaperTextureNames::gouachePrefix, seed, image.width,
                                           image.height, textureScale);
    if (paint == nullptr)
        return;
    mixWith(detail, *paint, lighter ? 0.35f : 0.65f);
    // Strength multiplies the base depth as well: depth 1 at strength 0.5 gives 30, and strength 0
    // gives 0 whatever the depth.
    embossPaperMask(image, detail, (depth * 45.0f + 15.0f) * strength, 0.35f);
}

void embossRealismTexture(SxImageRgbaBytes& image, int32_t seed, float depth, float strength,
                          const juce::String& group)
{
    if (! image.isValid() || ! isUsablePaperAmount(depth) || ! isUsablePaperAmount(strength))
        return;
    const SxTexturePicks picks = pickArchiveTextures(seed);
    const juce::String prefix = SxPaperTextureNames::realismPrefix;
    PaperOwnedMask first = resizedArchiveTexture(group, paperTextureItem(prefix, picks.first), image.width, image.height);
    PaperOwnedMask second = resizedArchiveTexture(group, paperTextureItem(prefix, picks.second), image.width, image.height);
    if (first == nullptr || second == nullptr)
        return;
    mixWith(*first, *second, picks.mix);
    // There is no base depth here, unlike the other two embosses: depth 0 or strength 0 passes a
    // depth of 0.
    embossPaperMask(image, *first, depth * 50.0f * strength, 0.35f);
}

SxWorkingSize paintedEdgeWorkingSize(int width, int height, bool largeWorkingSize) noexcept
{
    if (width <= 0 || height <= 0)
        return {};
    const long long target = largeWorkingSize ? paperWorkingSide : width;
    // Finds the width at which the longer side fits the target. For 3000 x 2000 at target 1500,
    // the height would be 1000, so k is 1500; for 2000 x 4000 it would be 3000, so k becomes 1500
    // x 2000 / 4000 = 750. The products are taken in 64 bits so that large sides do not overflow.
    const long long k = (long long) height * target / width <= target ? target : target * width / height;
    const float scale = (float) (k + 1) / (float) width;
    // Both sides use the same scale to keep the proportions. The minimum of 1 saves very thin
    // pictures from ending up with an empty side.
    return { std::max((int) ((float) width * scale), 1), std::max((int) ((float) height * scale), 1) };
}

// Simplifies the picture at working size under the oil mask, draws the outline of the result into
// outMask, and then puts the simplified picture back at full size. The picture is replaced last,
// so every early return leaves it as it was, although outMask may already have changed.
void paintedEdgeOutline(SxImageRgbaBytes& image, SxImageAlphaByte& outMask, const SxImageAlphaByte& oilMask,
                        float detail, float edgeGain, float simplify, float scatter, bool largeWorkingSize)
{
    for (const float v : { detail, edgeGain, simplify, scatter })
        if (! isUsablePaperAmount(v))
            return;
    if (! image.isValid() || ! oilMask.isValid())
        return;
    const SxWorkingSize size = paintedEdgeWorkingSize(image.width, image.height, largeWorkingSize);
    SxImageRgbaBytes scaled(size.width, size.height);
    SxImageRgbaBytes working(size.width, size.height);
    if (! scaled.isValid() || ! working.isValid())
        return;
    scaled.drawScaled(image, SxRect::forImage(image.width, image.height), SxRect::forImage(size.width, size.height),
                      SxRgbaResample::bilinear);
    // The picture is laid over opaque grey so that its transparent parts reach the filter as a
    // neutral tone and don't pull neighbouring colours towards black.
    working.fill(paperMidGrey);
    working.compositeOver(scaled);

    const float target = largeWorkingSize ? (float) paperWorkingSide : (float) image.width;
    const float workingScale = (float) std::max(size.width, size.height) / target;
    const float keep = 1.0f - simplify;
    // Simplify 0 gives 19 and simplify 1 gives 9, before workingScale, which is close to 1 because
    // the working size is fitted to the same target.
    weightedMaskFilter(working, oilMask, (keep * 10.0f + 9.0f) * workingScale);

    // The outline is built from a separate grey copy, since outMask is being written at the same
    // time. Detail 1 passes 0.1 and detail 0 passes 1.
    SxImageAlphaByte grey(working);
    outMask.setFromGrey(working);
    if (! grey.isValid() || ! outMask.isValid())
        return;
    buildEdgeOutline(outMask, grey, edgeGain * 0.45f + 0.1f, (1.0f - detail) * 0.9f + 0.1f, 0.0f, true,
                     workingScale);
    if (! outMask.resize(image.width, image.height, SxMaskResample::bilinear))
        return;
    // Scattering comes after the resize so that it moves pixels of the final size. It fades as
    // simplify rises and is 0 when simplify is 1.
    scatterPixels(outMask, keep * scatter, 0);

    image.drawScaled(working, SxRect::forImage(size.width, size.height), SxRect::forImage(image.width, image.height),
                     SxRgbaResample::bilinear);
}

void watercolourGrainMask(SxImageAlphaByte& mask, int32_t seed, float scale)
{
    // Survives between calls and is rebuilt only when the size changes. While the size stays the
    // same, the kept grain is returned whatever seed and scale are passed.
    static PaperOwnedMask kept;
    if (! mask.isValid())
        return;
    if (kept == nullptr || kept->width != mask.width || kept->height != mask.height)
    {
        // The old mask is freed before new ones are allocated, which lowers the peak memory. If
        // allocation fails, nothing is kept and the next call starts afresh.
        kept.reset();
        SxImageAlphaByte noise(mask.width, mask.height);
        PaperOwnedMask grain(new SxImageAlphaByte(mask.width, mask.height));
        if (! noise.isValid() || ! grain->isValid())
            return;
        fillFractalNoise(noise, 6.0f, scale, seed);
        adjustBrightnessContrast(noise, noise, -0.06f, 1.0f);
        generateGrain(*grain, 60.0f, scale, seed);
        adjustBrightnessContrast(*grain, *grain, -0.06f, 0.45f);
        forEachBand(mask.height, (double) mask.width, [&](int begin, int end)
        {
            for (int y = begin; y < end; ++y)
            {
                uint8_t* g = grain->getRowPointer(y);
                const uint8_t* n = noise.getRowPointer(y);
                for (int x = 0; x < mask.width; ++x)
                    g[x] = (uint8_t) std::max((int) g[x] - (int) n[x], 0);
            }
        });
        adjustBrightnessContrast(*grain, *grain, 0.04f, 0.0f);
        kept = std::move(grain);
    }
    // The caller gets a copy and can alter its mask without touching the kept one.
    mask.copyPixelsFrom(*kept);
}

void tileGrainTexture(SxImageAlphaByte& mask, int offsetCount, float scale)
{
    if (! mask.isValid() || ! isUsablePaperAmount(scale))
        return;
    PaperOwnedMask texture(loadResourceArchiveAlphaImage(SxPaperTextureNames::grainGroup, SxPaperTextureNames::grainItem));
    if (texture == nullptr || ! texture->isValid())
        return;
    // Dividing by the texture's width makes the tile's size independent of the stored resolution:
    // at scale 1, a 4500-wide texture gets 0.15 and a 1000-wide one 0.675, both 675 pixels across.
    const float tileScale = 4500.0f / (float) texture->width * 0.15f * scale;
    const SxPoint offset((float) offsetCount * (float) texture->width, (float) offsetCount * (float) texture->height);
    tileTexture(mask, *texture, tileScale, offset);
}

void modulateMaskByTexture(SxImageAlphaByte& mask, const SxImageAlphaByte& texture, float scale, float gain,
                           bool hard, float amount)
{
    if (! mask.isValid() || ! texture.isValid() || ! (scale > 0.0f) || ! std::isfinite(scale)
        || ! isUsablePaperAmount(gain) || ! isUsablePaperAmount(amount))
        return;
    // At least one texel; sides past the pixel limit are refused by resize.
    constexpr float sideLimit = 1 << 24;
    // Clamped in float before the cast, as an oversized product would not fit an int. The lower
    // bound of 1 also keeps the remainders by tw and th below from dividing by zero.
    const int tw = (int) std::clamp((float) texture.width * scale, 1.0f, sideLimit);
    const int th = (int) std::clamp((float) texture.height * scale, 1.0f, sideLimit);
    PaperOwnedMask tile(texture.clone());
    if (tile == nullptr || ! tile->resize(tw, th, SxMaskResample::bilinear))
        return;

    // The curve depends only on the texel's byte, so it is worked out once for the 256 values
    // instead of once per pixel. Gain matters only in the hard case: 0.25 halves each texel, and
    // 0.75 leaves it as it is.
    uint8_t darkening[256];
    for (int t = 0; t < 256; ++t)
    {
        if (hard)
        {
            darkening[t] = SxOverRule::truncToByte((gain + 0.25f) * (float) t);
            continue;
        }
        float h = adjustBrightnessContrastValue((float) t / 255.0f, -0.15f, 0.0f);
        h = adjustBrightnessContrastValue(h, 0.0f, 0.45f);
        darkening[t] = SxOverRule::truncToByte(h * 255.0f);
    }

    forEachBand(mask.height, (double) mask.width, [&](int begin, int end)
    {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* row = mask.getRowPointer(y);
            const uint8_t* t = tile->getRowPointer(y % th);
            for (int x = 0; x < mask.width; ++x)
            {
                const float v = (float) row[x];
                const float g = (float) darkening[t[x % tw]];
                // Blends the pixel with its darkened value. For v = 200 and g = 128, amount 1
                // gives 100 and amount 0.5 gives 150. Amount 0 or a texel factor of 255 keeps the
                // pixel's value.
                row[x] = SxOverRule::truncToByte(g / 255.0f * v * amount + (1.0f - amount) * v);
            }
        }
    });
}
