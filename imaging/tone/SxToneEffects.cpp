/*
 * Lightens shadows and tones down highlights by overlaying each pixel with grey values derived
 * from the image's lightness. The image functions check sizes, allocate their masks, copy the
 * source into the destination, build the masks from the source and then rewrite the destination
 * pixel by pixel through the packed-pixel functions. Those functions compute a full effect and mix
 * the input pixel back in, first by a weight from a mask and last by the strength. Blur radii
 * follow the longer image side, so the look does not depend on resolution. The later functions
 * chain these steps with levels, tonal range masks, blends and sharpening.
 */
#include "SxToneEffects.h"

#include "SxBrightnessContrast.h"
#include "SxLevels.h"
#include "imaging/blend/SxMaskedBlends.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/blur/SxUnsharpMask.h"
#include "imaging/colour/SxPixelColour.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int toneHueByte = 1;
    // rgbToHlsPixel rewrites a pixel in place, so lightness and saturation take the bytes that
    // held green and blue.
    constexpr int toneLightnessByte = 2;
    constexpr int toneSaturationByte = 3;

    // Full weight for bytes up to 114, none from 153 on and a straight ramp between: 128 is about
    // 0.502, which gives 1 - 0.052 / 0.15, or about 0.65.
    float toneShadowWeight(uint8_t value) noexcept
    {
        const float t = (float) value / 255.0f;
        if (t >= 0.6f)
            return 0.0f;
        if (t >= 0.45f)
            return 1.0f - (t - 0.45f) / 0.15f;
        return 1.0f;
    }

    // The factor is 1/128, so an overlay above the middle lightens and one below it darkens.
    // Lightness 64 under overlay 192 gives 64 x 192 / 128 = 96; lightness 192 under the same
    // overlay gives 255 - 63 x 63 / 128, stored as 223.
    uint8_t toneLightnessOverlay(uint8_t lightness, uint8_t overlay) noexcept
    {
        const float l = (float) lightness;
        const float m = (float) overlay;
        const float value = lightness >= 128 ? 255.0f - (255.0f - m) * (255.0f - l) * 0.0078125f
                                             : m * l * 0.0078125f;
        return (uint8_t) std::clamp((int) value, 0, 255);
    }

    uint8_t toneScaledSaturation(uint8_t saturation, float factor) noexcept
    {
        const float scaled = (float) saturation * factor;
        // Written as a negation so that a NaN product is caught together with zero and negative
        // ones.
        if (! (scaled > 0.0f))
            return 0;
        // The limit is applied as a float because converting an oversized float to int is
        // undefined; 220 x 1.25 = 275 becomes 255.
        return (uint8_t) std::min((int) std::min(scaled, 255.0f), 255);
    }

    // Lightness overlay and saturation scaling of one RGB pixel through HLS.
    void toneOverlayThroughHls(uint8_t* bytes, uint8_t overlay, float saturation) noexcept
    {
        rgbToHlsPixel(bytes);
        bytes[toneLightnessByte] = toneLightnessOverlay(bytes[toneLightnessByte], overlay);
        bytes[toneSaturationByte] = toneScaledSaturation(bytes[toneSaturationByte], saturation);
        hlsToRgbPixel(bytes);
    }

    // The weight is the input's share, not the effect's, so callers pass 1 minus the effect they
    // want. Both colours must be RGB, hence the conversions back from HLS before each call.
    void toneMixTowardInput(uint8_t* bytes, uint32_t input, float weight) noexcept
    {
        mixPixelTowardColour(bytes, input, weight);
    }

    void toneApplyStrength(uint8_t* bytes, uint32_t input, float strength) noexcept
    {
        // A strength of 0.25 mixes in 0.75 of the input; 1 or more keeps the full effect and does
        // not push it further.
        if (strength < 1.0f)
            toneMixTowardInput(bytes, input, 1.0f - strength);
    }

    bool toneSameSize(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
    {
        return a.isValid() && b.isValid() && a.width == b.width && a.height == b.height;
    }

    // A value of 142 means 142 pixels on a longer side of 1024, 71 on 512 and 284 on 2048.
    float toneScaledRadius(const SxImageRgbaBytes& image, float perThousandTwentyFour) noexcept
    {
        return perThousandTwentyFour * (float) std::max(image.width, image.height) / 1024.0f;
    }

    // The mask must already have the image's size, as the loops take their bounds from the image
    // alone.
    void toneFillLightnessMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask) noexcept
    {
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* row = image.getRow(y);
            uint8_t* out = mask.getRowPointer(y);
            for (int x = 0; x < image.width; ++x)
                out[x] = (uint8_t) pixelLightness(loadPixelWord(row + 4 * x));
        }
    }

    // Rewrites every pixel of the image through a function of the packed pixel
    // and its offset in the masks.
    template <typename PixelFunction>
    void toneEveryPixel(SxImageRgbaBytes& image, PixelFunction&& function)
    {
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* row = image.getRow(y);
            // The offset is widened before the multiplication so that large images do not overflow
            // an int.
            for (int x = 0; x < image.width; ++x)
                storePixelWord(row + 4 * x, function(loadPixelWord(row + 4 * x), (size_t) y * image.width + x));
        }
    }

    uint8_t toneMaskAt(const SxImageAlphaByte& mask, size_t offset) noexcept
    {
        // Indexes the whole mask from its first row, which relies on rows that follow one another
        // without padding and on a mask exactly as wide as the image.
        return mask.getRowPointer(0)[offset];
    }

    // Coverage of a grey mean: 255 within [low, high], falling in a straight line to 0 at a
    // distance of softness. For 125..175 with softness 55, a mean of 100 gives 1 - 25 / 55, stored
    // as 139. With softness 0 neither ramp condition can hold, so nothing is divided by zero.
    uint8_t toneRangeValue(int mean, int low, int high, float softness) noexcept
    {
        if (mean >= low && mean <= high)
            return 255;
        float ramp = 0.0f;
        if ((float) mean > (float) low - softness && mean < low)
            ramp = 1.0f - (float) (low - mean) / softness;
        else if (mean > high && (float) mean < (float) high + softness)
            ramp = 1.0f - (float) (mean - high) / softness;
        return (uint8_t) (255.0f * std::clamp(ramp, 0.0f, 1.0f));
    }
}

// Applies the overlay and the saturation factor twice, the second time on top of the first result.
// The weight mask is high where the surroundings are bright, which makes d small there.
uint32_t toneShadowsPixel(uint32_t pixel, uint8_t overlay, uint8_t weight, float strength, float saturation) noexcept
{
    const float d = toneShadowWeight(weight);
    uint8_t bytes[4];
    unpackColour(pixel, bytes);

    rgbToHlsPixel(bytes);
    bytes[toneLightnessByte] = toneLightnessOverlay(bytes[toneLightnessByte], overlay);
    bytes[toneSaturationByte] = toneScaledSaturation(bytes[toneSaturationByte], saturation);
    // Mixing needs RGB, so the pixel leaves HLS and returns to it; at full weight the round trip
    // is skipped and the second pass goes on from the HLS bytes.
    if (d < 1.0f)
    {
        hlsToRgbPixel(bytes);
        toneMixTowardInput(bytes, pixel, 1.0f - d);
        rgbToHlsPixel(bytes);
    }
    bytes[toneLightnessByte] = toneLightnessOverlay(bytes[toneLightnessByte], overlay);
    bytes[toneSaturationByte] = toneScaledSaturation(bytes[toneSaturationByte], saturation);
    hlsToRgbPixel(bytes);

    // Even at d = 1 half of the input comes back, so a strength of 0.5 then leaves a quarter of
    // the full effect. At d = 0 the weight is 1 and the input is restored.
    toneMixTowardInput(bytes, pixel, 1.0f - d * 0.5f);
    toneApplyStrength(bytes, pixel, strength);
    return loadPixelWord(bytes);
}

uint32_t toneHighlightsPixel(uint32_t pixel, uint8_t lightness, uint8_t blurredLightness, float strength,
                             float saturation) noexcept
{
    uint8_t bytes[4];
    unpackColour(pixel, bytes);
    const float blurred = (float) blurredLightness / 255.0f;
    const float aboveHalf = blurred < 0.5f ? 0.0f : (blurred - 0.5f) * 2.0f;
    // Taken from the input before the passes overwrite the bytes. A colour sum of 612 gives 0.8
    // and a blurred lightness of 204 gives 0.6, so g is 0.48; surroundings below half give 0 and
    // cancel the effect.
    const float g = (float) (bytes[1] + bytes[2] + bytes[3]) / 765.0f * aboveHalf;
    // Inverting the pixel's own lightness makes the overlay darker the brighter the pixel is: 200
    // gives 55.
    const auto inverted = (uint8_t) (255 - lightness);

    for (int pass = 0; pass < 2; ++pass)
    {
        toneOverlayThroughHls(bytes, inverted, saturation);
        toneMixTowardInput(bytes, pixel, 1.0f - g);
    }
    toneApplyStrength(bytes, pixel, strength);
    return loadPixelWord(bytes);
}

uint32_t overlayShadowsPixel(uint32_t pixel, uint8_t grey, uint8_t weight, float strength) noexcept
{
    const float d = toneShadowWeight(weight);
    uint8_t bytes[4];
    unpackColour(pixel, bytes);
    if (d > 0.0f)
    {
        overlayGrayOnPixel(bytes, pixel, grey);
        if (d < 1.0f)
            toneMixTowardInput(bytes, pixel, 1.0f - d);
    }
    // Runs on the result of the first overlay, or on the plain pixel when d is 0; in that case the
    // next mix has weight 1 and takes it back.
    overlayGrayOnPixel(bytes, loadPixelWord(bytes), grey);
    toneMixTowardInput(bytes, pixel, 1.0f - d * 0.5f);
    toneApplyStrength(bytes, pixel, strength);
    return loadPixelWord(bytes);
}

uint32_t contrastTonalEndsPixel(uint32_t pixel, uint8_t value, float strength) noexcept
{
    const float b = (float) value / 255.0f;
    const float c = 2.0f * b;
    const float d = 2.0f - 2.0f * b;
    // A smooth bell over the tone: 0 at both ends, 1 in the middle and 0.5 at b = 0.25 or 0.75.
    // Its complement weights the contrast change, so middle tones keep the input.
    const float bell = b <= 0.5f ? (3.0f - 2.0f * c) * c * c : (3.0f - 2.0f * d) * d * d;
    const float ends = 1.0f - bell;

    // The adjustment works in place, so it gets a copy; the untouched pixel is still needed for
    // the mixes below.
    uint32_t adjusted = pixel;
    adjustPixelBrightnessContrast(adjusted, -0.05f, 0.55f);
    uint8_t bytes[4];
    unpackColour(adjusted, bytes);
    toneMixTowardInput(bytes, pixel, 1.0f - ends);
    toneApplyStrength(bytes, pixel, strength);
    return loadPixelWord(bytes);
}

bool toneShadowsHighlights(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float shadowStrength,
                           float highlightStrength, float saturation)
{
    if (! toneSameSize(destination, source))
        return false;
    SxImageAlphaByte lightness(source.width, source.height);
    SxImageAlphaByte blurredLightness(source.width, source.height);
    SxImageAlphaByte overlay(source.width, source.height);
    SxImageAlphaByte weight(source.width, source.height);
    // Checked before the copy, so a failed allocation leaves the destination as it was.
    if (! lightness.isValid() || ! blurredLightness.isValid() || ! overlay.isValid() || ! weight.isValid())
        return false;
    destination.copyPixelsFrom(source);

    toneFillLightnessMask(source, lightness);
    blurAlphaSmoother(blurredLightness, lightness, toneScaledRadius(source, 142.0f));
    SxImageAlphaByte inverted(lightness);
    inverted.invertInRect();
    blurAlphaSmoother(overlay, inverted, toneScaledRadius(source, 12.0f));
    // The weight is the inverted overlay blurred a little more and then inverted back, so it
    // follows local lightness: dark areas get a low value, which toneShadowWeight turns into the
    // full effect.
    blurAlphaSmoother(weight, overlay, toneScaledRadius(source, 2.0f));
    weight.invertInRect();

    toneEveryPixel(destination, [&](uint32_t pixel, size_t at) {
        // Highlights go first and shadows work on their result, yet all the masks still describe
        // the source.
        const uint32_t lit = toneHighlightsPixel(pixel, toneMaskAt(lightness, at), toneMaskAt(blurredLightness, at),
                                                 highlightStrength, saturation);
        return toneShadowsPixel(lit, toneMaskAt(overlay, at), toneMaskAt(weight, at), shadowStrength, saturation);
    });
    return true;
}

// The highlight half of toneShadowsHighlights at full strength, with the same blur radius but
// without the shadow masks.
bool toneHighlights(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float saturation)
{
    if (! toneSameSize(destination, source))
        return false;
    SxImageAlphaByte lightness(source.width, source.height);
    SxImageAlphaByte blurredLightness(source.width, source.height);
    if (! lightness.isValid() || ! blurredLightness.isValid())
        return false;
    destination.copyPixelsFrom(source);

    toneFillLightnessMask(source, lightness);
    blurAlphaSmoother(blurredLightness, lightness, toneScaledRadius(source, 142.0f));
    toneEveryPixel(destination, [&](uint32_t pixel, size_t at) {
        return toneHighlightsPixel(pixel, toneMaskAt(lightness, at), toneMaskAt(blurredLightness, at), 1.0f,
                                   saturation);
    });
    return true;
}

bool overlayShadows(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float strength)
{
    if (! toneSameSize(destination, source))
        return false;
    SxImageAlphaByte inverted(source.width, source.height);
    SxImageAlphaByte weight(source.width, source.height);
    if (! inverted.isValid() || ! weight.isValid())
        return false;
    destination.copyPixelsFrom(source);

    // The mask holds plain lightness until the next line inverts it. Unlike in
    // toneShadowsHighlights the overlay itself stays unblurred, and just the weight is smoothed.
    toneFillLightnessMask(source, inverted);
    inverted.invertInRect();
    blurAlphaSmooth(weight, inverted, toneScaledRadius(source, 17.0f));
    weight.invertInRect();
    toneEveryPixel(destination, [&](uint32_t pixel, size_t at) {
        return overlayShadowsPixel(pixel, toneMaskAt(inverted, at), toneMaskAt(weight, at), strength);
    });
    return true;
}

bool tonalRangeMask(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, int low, int high, float softness)
{
    if (! image.isValid() || ! mask.isValid() || mask.width != image.width || mask.height != image.height)
        return false;
    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t* row = image.getRow(y);
        uint8_t* out = mask.getRowPointer(y);
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = row + 4 * x;
            // Alpha, byte 0, is left out; the mean is truncated, so a sum of 299 gives 99.
            const int mean = (int) ((float) (p[1] + p[2] + p[3]) / 3.0f);
            out[x] = toneRangeValue(mean, low, high, softness);
        }
    }
    return true;
}

bool toneAfterLevels(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float shadowStrength,
                     float highlightStrength, float saturation)
{
    if (! toneSameSize(destination, source))
        return false;
    // Levels work in place, so they run on a copy and the caller's source stays unchanged.
    SxImageRgbaBytes brightened(source);
    if (! brightened.isValid())
        return false;
    applyLevels(brightened, 0, 255, 0.4f, 1.0f);
    return toneShadowsHighlights(destination, brightened, shadowStrength, highlightStrength, saturation);
}

bool toneAndBlendMidtones(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float shadowStrength,
                          float highlightStrength, float saturation)
{
    if (! toneAfterLevels(destination, source, shadowStrength, highlightStrength, saturation))
        return false;
    // Both range masks and both blends read this snapshot, so the first blend does not shift the
    // tones that the second one selects. If an allocation fails here, the destination already
    // holds the toned image although the answer is false.
    const SxImageRgbaBytes toned(destination);
    SxImageAlphaByte range(destination.width, destination.height);
    if (! toned.isValid() || ! range.isValid())
        return false;

    // Covers the middle tones and fades to nothing at 70 and 230; the second mask covers the dark
    // tones up to 75 and fades out at 100.
    tonalRangeMask(range, toned, 125, 175, 55.0f);
    blendDodgeBurn(destination, destination, toned, range, 0.45f);
    tonalRangeMask(range, toned, 0, 75, 25.0f);
    blendMultiplySquared(destination, destination, toned, range, 1.0f);
    return true;
}

bool toneAndSharpen(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float shadowStrength,
                    float highlightStrength, float sharpenAmount, float colourAmount)
{
    if (! toneSameSize(destination, source))
        return false;
    SxImageRgbaBytes grey(source);
    SxImageAlphaByte range(source.width, source.height);
    if (! grey.isValid() || ! range.isValid())
        return false;
    // The channel weights add up to 1; a larger colourAmount passes a smaller last argument to the
    // grey mix.
    mixChannelsToGray(grey, source, 0.33f, 0.34f, 0.33f, 1.0f - colourAmount);

    SxImageRgbaBytes brightened(grey);
    if (! brightened.isValid())
        return false;
    applyLevels(brightened, 0, 255, 0.4f, 1.0f);
    toneShadowsHighlights(destination, brightened, shadowStrength, highlightStrength, 1.25f);

    SxImageRgbaBytes sharpened(destination);
    if (! sharpened.isValid())
        return false;
    unsharpMaskRgba(sharpened, sharpened, toneScaledRadius(destination, 50.0f), sharpenAmount);
    // Measured on the image after levels but before the shadow and highlight step. Means from 25
    // up take the sharpened pixel in full, and the share falls to none at 0, which leaves the
    // darkest tones unsharpened.
    tonalRangeMask(range, brightened, 25, 255, 25.0f);
    destination.compositeOverMasked(sharpened, range);
    return true;
}
