/*
 * Byte-level building blocks for image filters: a stretched difference of two mask blurs, a
 * mask-driven blend of four images, a multiply through a mask, a colour adjustment and a soft
 * glow. The operations do not call each other and share only small helpers that make bytes and
 * tables from floats. Each one checks its inputs first, returns without writing if that check
 * fails, and leaves its result in its first argument.
 */
#include "SxFilterBlocks.h"

#include "SxBrightnessContrast.h"
#include "imaging/blend/SxLuminanceTints.h"
#include "imaging/blend/SxSoftLight.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/blur/SxMaskGaussianBlur.h"
#include "imaging/colour/SxPixelColour.h"
#include "imaging/detail/SxKeptScratch.h"
#include "imaging/raster/SxParallelBands.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    // Radii are whole numbers from 1 to 20. A radius of 5.7 blurs with 5 and, for its wide
    // partner, 7; from 20 up both come to 20, so no difference is left.
    double blurRadiusForDifference(double r) noexcept { return std::clamp(std::trunc(r), 1.0, 20.0); }

    bool allFinite(std::initializer_list<float> values) noexcept
    {
        return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    }

    // Cuts the fraction off, so 177.5 gives 177. std::clamp hands a NaN through, so the value must
    // not be one; adjustColour tests its settings with allFinite for that reason.
    int clampFilterByte(float v) noexcept { return (int) std::clamp(v, 0.0f, 255.0f); }

    using FilterByteTable = std::array<uint8_t, 256>;

    // The brightness is not limited beforehand, so the clamp does real work: at b = 2 the value
    // 100 comes to about 410 and is stored as 255.
    FilterByteTable brightnessTableFor(float b) noexcept
    {
        FilterByteTable table {};
        for (int i = 0; i < 256; ++i)
            table[(size_t) i] = (uint8_t) (b < 0.0f ? clampFilterByte((float) i * (1.0f + b))
                                                    : clampFilterByte((1.0f - (float) i / 255.0f) * b * 255.0f
                                                                      + (float) i));
        return table;
    }

    struct ContrastTables
    {
        FilterByteTable upper {};
        FilterByteTable lower {};
    };

    // c must be below 1; adjustColour holds it within 0.99 either way, so k reaches about 100 at
    // most. The half of a table that is not read can go far past the byte range, yet it still fits
    // a float until clampFilterByte brings it back.
    ContrastTables contrastTablesFor(float c) noexcept
    {
        const double k = c < 0.0f ? 1.0 + (double) c : 1.0 / (1.0 - (double) c);
        ContrastTables tables;
        for (int i = 0; i < 256; ++i)
        {
            const double x = i / 255.0;
            tables.upper[(size_t) i] = (uint8_t) clampFilterByte((float) ((1.0 - std::pow(2.0 * (1.0 - x), k) / 2.0) * 255.0));
            tables.lower[(size_t) i] = (uint8_t) clampFilterByte((float) (std::pow(2.0 * x, k) / 2.0 * 255.0));
        }
        return tables;
    }
}

namespace
{
    // Used only as a type argument of sxKeptRaster, never as an object, so it needs no definition.
    struct WideBlurScratch;
}

// Blurs the mask narrowly and widely, keeps where the narrow blur is brighter and stretches that
// so its largest value becomes 255. Masks of unequal size are left alone.
void differenceOfGaussians(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius)
{
    if (! std::isfinite(radius) || ! source.isValid() || ! destination.isValid()
        || source.width != destination.width || source.height != destination.height)
        return;
    // The wide blur's mask is kept from call to call: a fresh one costs more
    // than the blur.
    SxImageAlphaByte* wide = sxKeptRaster<SxImageAlphaByte, WideBlurScratch>(source.width, source.height);
    if (wide == nullptr)
        return;
    // This copy must come before the destination is blurred: when source and destination are the
    // same mask, the original values would be gone afterwards.
    wide->copyPixelsFrom(source);
    // The narrow blur is made in the destination: one fresh mask fewer.
    if (&destination != &source)
        destination.copyPixelsFrom(source);
    gaussianBlur(*wide, blurRadiusForDifference((double) radius + 2.0));
    gaussianBlur(destination, blurRadiusForDifference((double) radius));

    const int width = destination.width;
    std::atomic<int> largest { 0 };
    forEachBand(destination.height, (double) width * 2.0, [&](int begin, int end) {
        int bandLargest = 0;
        for (int y = begin; y < end; ++y)
        {
            uint8_t* out = destination.getRowPointer(y);
            const uint8_t* subtracted = wide->getRowPointer(y);
            for (int x = 0; x < width; ++x)
            {
                // Where the wide blur is brighter the result is cut to 0, so only the positive
                // side of the difference survives.
                const int v = std::max((int) out[x] - (int) subtracted[x], 0);
                out[x] = (uint8_t) v;
                bandLargest = std::max(bandLargest, v);
            }
        }
        // Each band keeps its own maximum and merges it once at its end. A failed exchange reloads
        // seen with the current value, so the loop stops as soon as another band has stored as
        // much or more.
        int seen = largest.load();
        while (bandLargest > seen && ! largest.compare_exchange_weak(seen, bandLargest))
        {
        }
    });
    // With no difference anywhere the mask is already all zero, and the stretch would divide by
    // zero.
    if (largest.load() == 0)
        return;
    // The stretch as a table: each byte's product, as it was computed.
    const float factor = 255.0f / (float) largest.load();
    std::array<uint8_t, 256> stretched {};
    // With a largest value of 51 the factor is 5, so 10 becomes 50 and 51 becomes 255. The min
    // catches a product that float rounding lifts above 255.
    for (int v = 0; v < 256; ++v)
        stretched[(size_t) v] = (uint8_t) std::min(255.0, (double) v * (double) factor);
    forEachBand(destination.height, (double) width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* out = destination.getRowPointer(y);
            for (int x = 0; x < width; ++x)
                out[x] = stretched[out[x]];
        }
    });
}

void blendFourByMask(SxImageRgbaBytes& levelZero, const SxImageRgbaBytes& levelOne,
                     const SxImageRgbaBytes& levelHalf, const SxImageRgbaBytes& levelQuarter,
                     const SxImageAlphaByte& mask)
{
    if (! levelZero.isValid() || ! levelOne.isValid() || ! levelHalf.isValid() || ! levelQuarter.isValid()
        || ! mask.isValid())
        return;
    // Only the area shared by all five images is blended; levelZero keeps its pixels beyond it.
    const int w = std::min({ levelZero.width, levelOne.width, levelHalf.width, levelQuarter.width, mask.width });
    const int h = std::min({ levelZero.height, levelOne.height, levelHalf.height, levelQuarter.height, mask.height });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The mask picks two neighbouring levels and the weight between them, in steps at 0,
            // 0.25, 0.5 and 1. A mask of 96 gives t = 0.376, so levelHalf goes over levelQuarter
            // at weight 0.506; the upper span is twice as long, hence its factor 2 where the
            // others have 4.
            const float t = (float) mask.getRowPointer(y)[x] / 255.0f;
            const SxImageRgbaBytes* base = &levelZero;
            const SxImageRgbaBytes* top = &levelQuarter;
            float weight = 4.0f * t;
            if (t >= 0.5f)
            {
                base = &levelHalf;
                top = &levelOne;
                weight = 2.0f * (t - 0.5f);
            }
            else if (t >= 0.25f)
            {
                base = &levelQuarter;
                top = &levelHalf;
                weight = 4.0f * (t - 0.25f);
            }
            uint8_t pixel[4];
            // The base pixel is copied aside because levelZero is both an input and the target.
            std::memcpy(pixel, base->getRow(y) + (size_t) x * 4, 4);
            const uint8_t* topPixel = top->getRow(y) + (size_t) x * 4;
            // The weight scales the top pixel's own alpha, so 200 at weight 0.506 covers with 101.
            // Full coverage replaces the base pixel, and 0 leaves it as it is.
            const int coverage = (int) ((float) topPixel[0] * weight);
            if (coverage >= 255)
                std::memcpy(pixel, topPixel, 4);
            else if (coverage > 0)
                compositePixelOver(pixel, (loadPixelWord(topPixel) & 0xffffff00u) | (uint32_t) coverage);
            std::memcpy(levelZero.getRow(y) + (size_t) x * 4, pixel, 4);
        }
}

void multiplyColourByMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour)
{
    if (! image.isValid() || ! mask.isValid())
        return;
    uint8_t c[4];
    unpackColour(colour, c);
    const int w = std::min(image.width, mask.width);
    const int h = std::min(image.height, mask.height);
    for (int y = 0; y < h; ++y)
    {
        uint8_t* p = image.getRow(y);
        const uint8_t* m = mask.getRowPointer(y);
        for (int x = 0; x < w; ++x, p += 4)
        {
            // The shift divides by 256, so k is at most 254 and a trace of the old channel remains
            // even at full mask and alpha. A channel of 200 under a colour channel of 128 then
            // mixes 200 and 100 to 100.
            const uint8_t k = (uint8_t) ((c[0] * m[x]) >> 8);
            const float f = 1.0f - (float) k / 255.0f;
            for (int ch = 1; ch < 4; ++ch)
                p[ch] = (uint8_t) clampFilterByte((float) p[ch] * f + (float) ((p[ch] * c[ch]) >> 8) * (1.0f - f));
        }
    }
}

// Runs brightness, contrast, hue shift and tint in that order on each pixel; each step works on
// the result of the one before, so reordering them changes the picture. A setting of 0 skips its
// step.
void adjustColour(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness, float contrast,
                  uint32_t tint, float tintStrength, float hueShift)
{
    if (! allFinite({ brightness, contrast, tintStrength, hueShift }) || ! destination.isValid())
        return;
    const float c = std::clamp(contrast, -0.99f, 0.99f);
    const FilterByteTable brightnessTable = brightnessTableFor(brightness);
    const ContrastTables contrastTables = contrastTablesFor(c);
    // The strength scales the tint's alpha, 200 at 0.5 giving 100; a strength within 0 .. 1 keeps
    // the product inside a byte.
    const uint8_t tintAlpha = (uint8_t) ((int) ((float) (tint & 0xffu) * tintStrength) & 0xff);
    const uint32_t tintColour = (tint & 0xffffff00u) | tintAlpha;

    std::unique_ptr<SxImageRgbaBytes> copy;
    if (&source == &destination)
        copy.reset(source.clone());
    const SxImageRgbaBytes& input = copy ? *copy : source;
    for (int y = 0; y < destination.height; ++y)
        for (int x = 0; x < destination.width; ++x)
        {
            // Starts at zero so that the pixel has defined bytes even where the destination
            // reaches beyond the source.
            uint8_t p[4] = { 0, 0, 0, 0 };
            input.readPixelIfInside(p, x, y);
            if (brightness != 0.0f)
                for (int ch = 1; ch < 4; ++ch)
                    p[ch] = brightnessTable[p[ch]];
            if (c != 0.0f)
                for (int ch = 1; ch < 4; ++ch)
                    p[ch] = p[ch] > 127 ? contrastTables.upper[p[ch]] : contrastTables.lower[p[ch]];
            if (hueShift != 0.0f)
            {
                rgbToHlsPixel(p);
                // The sum wraps within the byte and does not stop at its ends: a shift of 0.5 adds
                // 50, taking 230 to 24, and -0.5 takes 20 to 226.
                p[1] = (uint8_t) ((int) (hueShift * 100.0f + (float) p[1]) & 0xff);
                hlsToRgbPixel(p);
            }
            if (tintAlpha != 0)
                tintPixelByLuminanceTable(p, tintColour);
            std::memcpy(destination.getRow(y) + (size_t) x * 4, p, 4);
        }
}

void applySoftGlow(SxImageRgbaBytes& image, uint32_t tint, float tintStrength, float blurRadius, float glowAmount,
                   float brightness)
{
    if (! allFinite({ tintStrength, blurRadius, glowAmount, brightness }) || ! image.isValid())
        return;
    // This runs before the clone, so the sharp copy and the blur both start from the adjusted
    // image. If the clone fails, the image keeps this adjustment and gets no glow.
    adjustBrightnessContrast(image, image, brightness * 0.25f, brightness * 0.45f);
    std::unique_ptr<SxImageRgbaBytes> sharp(image.clone());
    if (sharp == nullptr || ! sharp->isValid())
        return;
    // The blur overwrites the image and reads the sharp copy, which must stay unblurred for the
    // blend that follows.
    boxBlur(image, *sharp, blurRadius);
    // The soft-light rule leaves its result in the sharp image it reads.
    blendWithBlurAndTint(*sharp, image, 1.0f - glowAmount, tint, tintStrength);
    image.copyPixelsFrom(*sharp);
}
