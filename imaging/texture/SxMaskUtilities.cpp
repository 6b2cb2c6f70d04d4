/*
 * Fills a mask from a repeated texture, takes an image's alpha channel into a mask, and blends one
 * packed colour over one pixel. Tiling has two paths: small scales shrink the texture once and
 * copy bytes by index, larger ones interpolate the texture for each mask byte, and both wrap
 * positions through the same remainder helper. The three public functions share no state and can
 * be called in any order.
 */
#include "SxMaskUtilities.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "core/SxPixelOps.h"
#include "core/SxResampling.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
    // fmod wrapped into 0..size (a negative offset wraps round instead of
    // reading before the texture).
    float wrappedRemainder(float v, float size) noexcept
    {
        const float r = std::fmod(v, size);
        return r < 0.0f ? r + size : r;
    }

    // The clamp is needed because a tiny negative remainder can round up to the size itself: -1e-9
    // + 64 is 64.0f, one past the last index, and is held to 63.
    int wrappedIndex(float v, int size) noexcept
    {
        const int i = (int) wrappedRemainder(v, (float) size);
        return std::clamp(i, 0, size - 1);
    }

    void repeatSmallTexture(SxImageAlphaByte& mask, const SxImageAlphaByte& texture, float scale,
                            const SxPoint& offset)
    {
        // A 100 pixel side at scale 0.25 becomes 25; at 0.001 the product truncates to 0 and is
        // raised to 1, so the wrap below has a size to divide by.
        const int smallWidth = std::max((int) ((float) texture.width * scale), 1);
        const int smallHeight = std::max((int) ((float) texture.height * scale), 1);
        SxImageAlphaByte small(smallWidth, smallHeight);
        if (! small.isValid())
            return;
        SxRect from { 0.0f, 0.0f, (float) texture.width, (float) texture.height };
        SxRect into { 0.0f, 0.0f, (float) smallWidth, (float) smallHeight };
        small.drawScaled(texture, from, into, SxMaskResample::bilinear);

        forEachBand(mask.height, 8.0 * mask.width,
                    [&](int begin, int end)
                    {
                        for (int y = begin; y < end; ++y)
                        {
                            // The offset counts in mask pixels and is added unscaled, since small
                            // already has the final scale.
                            const uint8_t* source = small.getRowPointer(wrappedIndex((float) y + offset.y, smallHeight));
                            uint8_t* row = mask.getRowPointer(y);
                            for (int x = 0; x < mask.width; ++x)
                                row[x] = source[wrappedIndex((float) x + offset.x, smallWidth)];
                        }
                    });
    }

    void sampleTexture(SxImageAlphaByte& mask, const SxImageAlphaByte& texture, float scale, const SxPoint& offset)
    {
        const float width = (float) texture.width, height = (float) texture.height;
        forEachBand(mask.height, 30.0 * mask.width,
                    [&](int begin, int end)
                    {
                        for (int y = begin; y < end; ++y)
                        {
                            // Divided by the scale before wrapping: with scale 2, offset 0 and a
                            // texture 2 high, row 5 gives 2.5 and wraps to 0.5. It depends on the
                            // row alone, so it is worked out outside the column loop.
                            const float ty = wrappedRemainder(((float) y + offset.y) / scale, height);
                            uint8_t* row = mask.getRowPointer(y);
                            for (int x = 0; x < mask.width; ++x)
                                texture.sample(row + x, wrappedRemainder(((float) x + offset.x) / scale, width), ty,
                                               SxMaskSample::bilinear);
                        }
                    });
    }
}

bool tileTexture(SxImageAlphaByte& mask, const SxImageAlphaByte& texture, float scale, const SxPoint& offset)
{
    if (! mask.isValid() || ! texture.isValid())
        return sxRefuse("texture tiling refused: the mask or the texture has no pixels");
    // Filling would overwrite texels that later rows still have to read.
    if (&mask == &texture)
        return sxRefuse("texture tiling refused: the texture is the mask it fills");
    // Written as a negated comparison so that NaN fails it too; infinity is caught by the second
    // test.
    if (! (scale > 0.0f) || ! std::isfinite(scale))
        scale = 1.0f;
    if (scale < 0.5f)
        repeatSmallTexture(mask, texture, scale, offset);
    else
        sampleTexture(mask, texture, scale, offset);
    return true;
}

void copyAlphaFromRgba(SxImageAlphaByte& mask, const SxImageRgbaBytes& image)
{
    // The new mask is built aside and swapped in at the end, so the old bytes stay in place until
    // the copy is complete.
    SxImageAlphaByte copy(std::max(image.width, 0), std::max(image.height, 0));
    if (copy.isValid() && image.isValid())
    {
        const cv::Mat pixels(image.height, image.width, CV_8UC4, image.getPixels());
        // Both Mats only wrap existing memory, with rows taken to follow each other without
        // padding. As alpha already has the size and type extractChannel needs, OpenCV writes
        // straight into copy's buffer.
        cv::Mat alpha(copy.height, copy.width, CV_8UC1, copy.pixels);
        cv::extractChannel(pixels, alpha, 0);
    }
    // The old bytes leave with the copy.
    std::swap(mask.pixels, copy.pixels);
    std::swap(mask.width, copy.width);
    std::swap(mask.height, copy.height);
}

void compositePixelOverWeighted(uint8_t* pixel, uint32_t colour, float weight) noexcept
{
    if (pixel == nullptr)
        return;
    uint8_t source[4];
    unpackColour(colour, source);
    const float scaled = (float) source[0] * weight;
    // Held to 0..255: a weight above 1 would otherwise run the arithmetic
    // below past a whole alpha.
    const int a = scaled > 0.0f ? (int) std::min(scaled, 255.0f) : 0;
    // A NaN weight also ends here, as it fails the comparison above and gives 0.
    if (a <= 0)
        return;
    if (a >= 255)
    {
        std::copy(source, source + 4, pixel);
        // The colour's own alpha may be below 255 here: 128 with weight 2 is held to 255, so the
        // copied alpha byte has to be replaced.
        pixel[0] = 255;
        return;
    }
    // Rounded division by 255 without a divide. With a = 128 over an opaque pixel, 127 x 255 + 128
    // = 32513, and the shifts give c = 127, so out = 255.
    int c = (255 - a) * pixel[0] + 128;
    c = (c + (c >> 8)) >> 8;
    const int out = a + c;
    pixel[0] = (uint8_t) out;
    // Divides by out, which is at least a and so above 0. Continuing with a = 128 and c = 127, a
    // channel of 100 under a colour of 200 becomes 38300 / 255 = 150.
    for (int ch = 1; ch < 4; ++ch)
        pixel[ch] = (uint8_t) (((int) pixel[ch] * c + a * (int) source[ch]) / out);
}
