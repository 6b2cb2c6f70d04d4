/*
 * Applies soft light to images and colours, and blends an image with its blurred copy under a
 * tint. The two soft light functions run softLightBytes three times on each colour channel, with
 * the blend value taken from a second image or from a colour faded by a mask. blendWithBlurAndTint
 * uses overlay rules of its own and changes both of its images. All three walk the area common to
 * the rasters that set their limits, starting at the top left.
 */
#include "imaging/blend/SxSoftLight.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <algorithm>

namespace
{
    // Product of two bytes divided by 255 with rounding, so 255 acts as exactly one: 255 x 255
    // gives 255.
    int softLightProduct(int x, int y)
    {
        const int t = x * y + 128;
        return (t + (t >> 8)) >> 8;
    }

    // Each pass takes the last result as its base while b stays the same, which strengthens the
    // effect: with b = 0, a = 128 falls to 64, 16 and then 1.
    uint8_t threeSoftLightPasses(int a, int b)
    {
        const uint8_t x1 = softLightBytes(a, b);
        const uint8_t x2 = softLightBytes(x1, b);
        return softLightBytes(x2, b);
    }

    uint8_t softClampedByte(float v)
    {
        // Written as a negated test so that NaN also gives 0; with the upper limit below, the cast
        // only sees values that fit a byte.
        if (! (v > 0.0f))
            return 0;
        return v >= 255.0f ? 255 : (uint8_t) v;
    }

    // The overlay rule of the blur blend: the channel u lifted or lowered by s.
    uint8_t overlayOnBlurred(float s, float u)
    {
        if (s > 0.5f)
            return softClampedByte(u + (s - 0.5f) * u);
        return softClampedByte(u - (1.0f - u / 255.0f) * 255.0f * (1.0f - 2.0f * s));
    }

    // The blur overlay's rule with the value in both roles, which raises contrast: 100 falls to 66
    // and 150 rises to 163.
    uint8_t overlayOnItself(float g)
    {
        const float w = g / 255.0f;
        if (w > 0.5f)
            return softClampedByte(g + (w - 0.5f) * g);
        return softClampedByte(g - (1.0f - 2.0f * w) * (255.0f - g));
    }

    void blendOneWithBlur(uint8_t* top, uint8_t* blurred, float amount, const uint8_t* colour, float tintAmount)
    {
        // The loop below overwrites the blurred pixel, and the later mix needs its old value.
        const uint8_t original[4] = { blurred[0], blurred[1], blurred[2], blurred[3] };
        const float topAlpha = top[0];
        // The overlay result gets at most half the weight, and none where the top pixel is
        // transparent.
        const float n = topAlpha / 255.0f * 0.5f;
        for (int c = 1; c < 4; ++c)
        {
            const uint8_t g = overlayOnBlurred((float) top[c] / 255.0f, (float) blurred[c]);
            const uint8_t h = overlayOnItself((float) g);
            blurred[c] = softClampedByte((float) h * n + (float) blurred[c] * (1.0f - n));
        }
        blurred[0] = softClampedByte((float) blurred[0] * (1.0f - n) + topAlpha * n);
        uint8_t mixed[4];
        // Amount 1 gives back the old blurred pixel, 0 the overlaid one. The top's own colour
        // enters only through the overlay above.
        for (int c = 1; c < 4; ++c)
            mixed[c] = softClampedByte((float) original[c] * amount + (float) blurred[c] * (1.0f - amount));
        mixed[0] = softClampedByte((float) original[0] * amount + topAlpha * (1.0f - amount));

        const float t = (float) (mixed[1] + mixed[2] + mixed[3]) / 765.0f;
        // Darker pixels fade the tint colour toward black, brighter ones toward white: t = 0.75
        // gives v = 0.5, halfway between the colour and white.
        const float base = t <= 0.5f ? 0.0f : 255.0f;
        const float v = t <= 0.5f ? (float) (2.0 * (double) t) : 1.0f - (t - 0.5f) * 2.0f;
        top[0] = mixed[0];
        for (int c = 1; c < 4; ++c)
        {
            const float tint = (float) softClampedByte(base * (1.0f - v) + (float) colour[c] * v);
            top[c] = softClampedByte(tint * tintAmount + (float) mixed[c] * (1.0f - tintAmount));
        }
    }
}

uint8_t softLightBytes(int a, int b)
{
    // The multiply result is weighted by 255 - a and the screen result by a. For a = b = 128 that
    // is 32 + 96 = 128, so a blend value of 128 is neutral up to rounding. The parts are rounded
    // separately, hence the limit on their sum.
    const int lower = softLightProduct(255 - a, softLightProduct(a, b));
    const int upper = softLightProduct(a, 255 - softLightProduct(255 - a, 255 - b));
    return (uint8_t) std::min(lower + upper, 255);
}

void softLightBlendImages(SxImageRgbaBytes& destination, const SxImageRgbaBytes& top, const SxImageRgbaBytes& base)
{
    if (! destination.isValid() || ! top.isValid())
        return;
    const int width = std::min(destination.width, top.width);
    const int height = std::min(destination.height, top.height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The base does not limit the loop, so a position may lie outside it; the zeros are
            // the values used where a read supplies nothing.
            uint8_t a[4] = { 0, 0, 0, 0 }, b[4] = { 0, 0, 0, 0 };
            top.readPixelIfInside(a, x, y);
            base.readPixelIfInside(b, x, y);
            uint8_t* out = destination.getRow(y) + (size_t) x * 4;
            out[0] = b[0];
            for (int c = 1; c < 4; ++c)
                out[c] = threeSoftLightPasses(a[c], b[c]);
        }
}

void softLightColourThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image,
                                const SxImageAlphaByte& mask, uint32_t colour)
{
    if (! destination.isValid() || ! image.isValid() || ! mask.isValid())
        return;
    uint8_t c[4];
    unpackColour(colour, c);
    const int width = std::min({ destination.width, image.width, mask.width });
    const int height = std::min({ destination.height, image.height, mask.height });
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = image.getRow(y);
        const uint8_t* m = mask.getRowPointer(y);
        uint8_t* out = destination.getRow(y);
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            const int e = (m[x] * c[0]) >> 8;
            const uint8_t alpha = in[0];
            for (int k = 1; k < 4; ++k)
            {
                // Fades the colour toward the neutral 128 as the mask weakens: channel 255 with e
                // = 127 gives 48769 / 255, cut to 191.
                const int blend = e == 0 ? 128 : (int) ((float) (c[k] * e + 128 * (255 - e)) / 255.0f);
                out[k] = threeSoftLightPasses(in[k], blend);
            }
            out[0] = alpha;
        }
    }
}

void blendWithBlurAndTint(SxImageRgbaBytes& image, SxImageRgbaBytes& blurred, float amount, uint32_t colour,
                          float tintAmount)
{
    // Both images are written for each pixel, so they must be two different objects.
    if (! image.isValid() || ! blurred.isValid() || &image == &blurred)
        return;
    uint8_t c[4];
    unpackColour(colour, c);
    const int width = std::min(image.width, blurred.width);
    const int height = std::min(image.height, blurred.height);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* top = image.getRow(y);
        uint8_t* under = blurred.getRow(y);
        for (int x = 0; x < width; ++x, top += 4, under += 4)
            blendOneWithBlur(top, under, amount, c, tintAmount);
    }
}
