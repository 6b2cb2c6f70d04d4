// The drawing operations of SxTransform: every pixel of the item's bounds
// (plus 2) is mapped back into the item's unit square.

#include "SxTransform.h"

#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"
#include "SxPixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Methods that skip pixels outside the square only pay for extra tests here, but
    // drawBorderMask writes every pixel of its span, margin included, so a larger value widens the
    // area it overwrites.
    constexpr int drawingMargin = 2;

    bool isInsideUnitSquare(float u, float v) noexcept
    {
        // Half-open on both axes, so u = 0 is inside and u = 1 is not. NaN fails the comparisons,
        // so an invalid mapping lets no pixel through.
        return u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f;
    }

    // The corners' own pixel bounds. Unlike getBoundingRect these do not
    // reach back to 0 for an item wholly left of or above the origin, so such
    // an item visits no pixel of the destination.
    SxRect cornerPixelBounds(const SxPoint* corners) noexcept
    {
        float left = corners[0].x, top = corners[0].y, right = corners[0].x, bottom = corners[0].y;
        for (int i = 1; i < 4; ++i)
        {
            left = std::min(left, corners[i].x);
            top = std::min(top, corners[i].y);
            right = std::max(right, corners[i].x);
            bottom = std::max(bottom, corners[i].y);
        }
        // The right and bottom are inclusive, hence the minus 1: corners from 10 to 20 give pixels
        // 10..19. Truncation goes towards zero, so a left edge at -0.5 becomes 0.
        return { std::trunc(left), std::trunc(top), std::trunc(right) - 1.0f, std::trunc(bottom) - 1.0f };
    }

    // value x factor, truncated into 0..255 (NaN gives 0).
    int scaledByte(int value, float factor) noexcept
    {
        return SxOverRule::truncToByte((float) value * factor);
    }

    // SxImageRgbaBytes::sample in modes 0 and 1, inlined for the per-pixel
    // loops: the same clamping and the same float arithmetic, so the same bytes.
    inline float clampToRaster(float v, int size) noexcept
    {
        // Written so that NaN fails the comparison and becomes 0; the callers cast the result to
        // int, which is undefined for NaN.
        v = v > 0.0f ? v : 0.0f;
        const float last = (float) (size - 1);
        return v < last ? v : last;
    }

    inline const uint8_t* pixelAt(const SxImageRgbaBytes& image, int x, int y) noexcept
    {
        return image.getRow(y) + (size_t) x * 4;
    }

    inline void sampleNearest(const SxImageRgbaBytes& src, uint8_t* out, float x, float y) noexcept
    {
        // The cast drops the fraction: x = 2.9 reads column 2, not 3.
        std::memcpy(out, pixelAt(src, (int) clampToRaster(x, src.width), (int) clampToRaster(y, src.height)), 4);
    }

    // weight is in [0, 1) here, so each mix lies in 0..255 and a plain
    // truncation gives the bytes the raster's clamping one does.
    inline void mixToward(uint8_t* pixel, const uint8_t* target, float weight) noexcept
    {
        // With weight 0.25, a target byte of 200 and a pixel byte of 100 give 50 + 75 = 125.
        // Weight 0 leaves the pixel as it was.
        const float keep = 1.0f - weight;
        for (int c = 0; c < 4; ++c)
            pixel[c] = (uint8_t) (int) ((float) target[c] * weight + (float) pixel[c] * keep);
    }

    inline void sampleBilinear(const SxImageRgbaBytes& src, uint8_t* out, float x, float y) noexcept
    {
        x = clampToRaster(x, src.width);
        y = clampToRaster(y, src.height);
        const int c0 = (int) x, r0 = (int) y;
        // In the last column or row the neighbour is the pixel itself, which keeps the read inside
        // the raster; the clamp has already made the fraction 0 there.
        const int c1 = c0 < src.width - 1 ? c0 + 1 : c0;
        const int r1 = r0 < src.height - 1 ? r0 + 1 : r0;
        const float fx = x - (float) c0, fy = y - (float) r0;
        uint8_t bottom[4];
        std::memcpy(out, pixelAt(src, c0, r0), 4);
        // Mixes along x in both rows first, then between the rows. Each mix truncates to bytes, so
        // another order could change the result by a step.
        mixToward(out, pixelAt(src, c1, r0), fx);
        std::memcpy(bottom, pixelAt(src, c0, r1), 4);
        mixToward(bottom, pixelAt(src, c1, r1), fx);
        mixToward(out, bottom, fy);
    }

    uint8_t addCover(uint8_t dst, int m) noexcept
    {
        // Moves dst towards 255 by the share m / 255, so repeated drawing accumulates and never
        // darkens or overflows for m in 0..255. With dst 100 and m 128, 155 * 128 / 255 truncates
        // to 77, giving 177.
        return (uint8_t) (dst + (255 - dst) * m / 255);
    }

    // Calls visit(rowPointer, x, u, v) for every pixel of the span whose
    // centre maps inside the item's unit square.
    template <typename RowOf, typename Visit>
    void forEachPixelInside(const SxUnitMapping& mapping, const SxPixelSpan& span, RowOf rowOf, Visit visit) noexcept
    {
        for (int y = span.top; y <= span.bottom; ++y)
        {
            auto* row = rowOf(y);
            for (int x = span.left; x <= span.right; ++x)
            {
                float u, v;
                // The integer pixel coordinates are mapped as they are, with no half-pixel offset
                // added.
                mapping.toUnit((float) x, (float) y, u, v);
                if (isInsideUnitSquare(u, v))
                    visit(row, x, u, v);
            }
        }
    }

    // A mask's value at (u, v), scaled by the soft edge's coverage and the opacity.
    template <typename SoftCoverage>
    int maskCover(const SxImageAlphaByte& mask, float u, float v, SxMaskSample mode, bool soft, float opacity,
                  SoftCoverage coverage) noexcept
    {
        // With a hard edge and full opacity the sampled byte is returned untouched, without a trip
        // through float.
        const bool scalesValue = soft || opacity != 1.0f;
        uint8_t sampled;
        mask.sample(&sampled, u * (float) mask.width, v * (float) mask.height, mode);
        int m = sampled;
        // The coverage callable runs only for a soft edge. A sample of 200 with coverage 0.5 and
        // opacity 0.5 gives 50.
        if (scalesValue)
            m = scaledByte(m, (soft ? coverage(u, v) : 1.0f) * opacity);
        return m;
    }
}

// Finds the pixels worth visiting: the grown corner bounds, cut to the clip and then to the image.
// It reads mapping and corners as they stand, so the drawing methods call updateCorners before it.
SxPixelSpan SxTransform::drawingSpan(int width, int height, const SxRect* clip) const noexcept
{
    if (! mapping.isValid() || width <= 0 || height <= 0)
        return {};

    // Grown whatever it is: an all-zero rect (an item under 2 pixels at the
    // origin) is that item's own pixels here, never "the whole image".
    const SxRect bounds = cornerPixelBounds(corners);
    // Corners from 10 to 20 have bounds 10..19 and so an area of 8..21.
    SxRect area(bounds.left - drawingMargin, bounds.top - drawingMargin,
                bounds.right + drawingMargin, bounds.bottom + drawingMargin);
    if (! area.overlaps(SxRect::forImage(width, height)))
        return {};
    // A null clip rectangle counts as no clip, just like a null pointer, and does not mean that
    // nothing is drawn.
    if (clip != nullptr && ! clip->isNull())
    {
        // Tested before intersecting, since the max and min of two separate rectangles would give
        // one with its edges crossed.
        if (! area.overlaps(*clip))
            return {};
        area = { std::max(area.left, clip->left), std::max(area.top, clip->top),
                 std::min(area.right, clip->right), std::min(area.bottom, clip->bottom) };
    }
    return clipRectToImage(area, width, height);
}

// Walks the destination and pulls one source sample for each pixel inside the square, so turning
// or enlarging the item leaves no holes. Smooth picks bilinear sampling, otherwise the nearest
// pixel is taken.
void SxTransform::drawImageThroughTransform(SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, const SxRect* clip,
                                            bool soft, bool smooth, float opacity) noexcept
{
    updateCorners();
    if (! src.isValid() || ! dst.isValid())
        return;
    const SxPixelSpan span = drawingSpan(dst.width, dst.height, clip);
    const float sw = (float) src.width, sh = (float) src.height;
    // Soft coverage is 1 on every pixel inside the square, the only ones drawn.
    (void) soft;
    const bool scalesAlpha = opacity != 1.0f;

    forEachPixelInside(mapping, span, [&dst](int y) { return dst.getRow(y); },
                       [&](uint8_t* row, int x, float u, float v)
                       {
                           uint8_t pixel[4];
                           if (smooth)
                               sampleBilinear(src, pixel, u * sw, v * sh);
                           else
                               sampleNearest(src, pixel, u * sw, v * sh);
                           // Alpha is byte 0 of a pixel. Opacity scales only the alpha handed to
                           // blendPixel; the sampled bytes are passed on unchanged.
                           int alpha = pixel[0];
                           if (scalesAlpha)
                               alpha = scaledByte(alpha, opacity);
                           SxOverRule::blendPixel(row + (size_t) x * 4, pixel, alpha);
                       });
}

// Draws only where the two squares overlap: this transform decides which pixels may be touched,
// sourceTransform which part of src they show. The latter is taken by value, so refreshing its
// corners leaves the caller's object alone.
void SxTransform::drawImageThroughTwoTransforms(SxImageRgbaBytes& dst, const SxImageRgbaBytes& src,
                                                SxTransform sourceTransform, const SxRect* clip, bool soft) noexcept
{
    updateCorners();
    sourceTransform.updateCorners();
    if (! src.isValid() || ! dst.isValid())
        return;
    // The span comes from this transform alone; the test on su and sv in the loop confines it to
    // the source's square.
    const SxPixelSpan span = drawingSpan(dst.width, dst.height, clip);
    const float sw = (float) src.width, sh = (float) src.height;

    for (int y = span.top; y <= span.bottom; ++y)
    {
        uint8_t* row = dst.getRow(y);
        for (int x = span.left; x <= span.right; ++x)
        {
            float u, v, su, sv;
            mapping.toUnit((float) x, (float) y, u, v);
            if (! isInsideUnitSquare(u, v))
                continue;
            sourceTransform.mapping.toUnit((float) x, (float) y, su, sv);
            if (! isInsideUnitSquare(su, sv))
                continue;
            uint8_t pixel[4];
            src.sample(pixel, su * sw, sv * sh, SxRgbaSample::nearest);
            int alpha = pixel[0];
            // The soft edge follows this transform's square, not the source's, hence u and v.
            if (soft)
                alpha = scaledByte(alpha, coverageOfUnit(u, v, true));
            SxOverRule::blendPixel(row + (size_t) x * 4, pixel, alpha);
        }
    }
}

void SxTransform::drawMaskThroughTransform(SxImageAlphaByte& dst, const SxImageAlphaByte& src, const SxRect* clip,
                                           bool soft, bool smooth, float opacity) noexcept
{
    updateCorners();
    if (! src.isValid() || ! dst.isValid())
        return;
    const SxMaskSample mode = smooth ? SxMaskSample::bilinear : SxMaskSample::nearest;
    const auto softCoverage = [this](float u, float v) { return coverageOfUnit(u, v, true); };

    forEachPixelInside(mapping, drawingSpan(dst.width, dst.height, clip),
                       [&dst](int y) { return dst.getRowPointer(y); },
                       [&](uint8_t* row, int x, float u, float v)
                       {
                           // Adds to what the mask already holds, so several items can be drawn
                           // into one mask and overlaps keep at least the stronger value.
                           row[x] = addCover(row[x], maskCover(src, u, v, mode, soft, opacity, softCoverage));
                       });
}

void SxTransform::fillCoverageMask(SxImageAlphaByte& dst, const SxRect* clip, bool soft) noexcept
{
    updateCorners();
    if (! dst.isValid())
        return;
    const SxPixelSpan span = drawingSpan(dst.width, dst.height, clip);

    for (int y = span.top; y <= span.bottom; ++y)
    {
        uint8_t* row = dst.getRowPointer(y);
        for (int x = span.left; x <= span.right; ++x)
        {
            float u, v;
            mapping.toUnit((float) x, (float) y, u, v);
            // There is no unit-square test here, unlike in the other mask methods: coverageOfUnit
            // alone decides, also for pixels in the margin.
            const float k = coverageOfUnit(u, v, soft);
            // Truncates, so a coverage of 0.5 adds 127.
            if (k != 0.0f)
                row[x] = addCover(row[x], (int) (k * 255.0f) & 255);
        }
    }
}

void SxTransform::paintColourThroughMask(SxImageRgbaBytes& dst, const SxImageAlphaByte& mask, uint32_t colour,
                                         const SxRect* clip, bool soft, bool smooth, float opacity) noexcept
{
    updateCorners();
    if (! mask.isValid() || ! dst.isValid())
        return;
    const SxMaskSample mode = smooth ? SxMaskSample::bilinear : SxMaskSample::nearest;
    const auto softCoverage = [this](float u, float v) { return coverageOfUnit(u, v, true); };
    const int colourAlpha = (int) (colour & 0xffu);
    // Alpha is the lowest byte and the other three follow upwards: 0x30201080 gives alpha 0x80 and
    // the bytes 0x10, 0x20, 0x30.
    const uint8_t rgb[3] = { (uint8_t) (colour >> 8), (uint8_t) (colour >> 16), (uint8_t) (colour >> 24) };

    forEachPixelInside(mapping, drawingSpan(dst.width, dst.height, clip),
                       [&dst](int y) { return dst.getRow(y); },
                       [&](uint8_t* row, int x, float u, float v)
                       {
                           const int m = maskCover(mask, u, v, mode, soft, opacity, softCoverage);
                           // Division by 255 with rounding, in integers. For 255 and 255 the
                           // product is 65153, adding 254 makes 65407, and the shift gives 255, so
                           // full alpha under a full mask stays full.
                           const int product = colourAlpha * m + 128;
                           SxOverRule::blend(row + (size_t) x * 4, rgb, (product + product / 256) >> 8);
                       });
}

// Draws a frame along the inside of the item's edges, fading over one unit at its inner side.
void SxTransform::drawBorderMask(SxImageAlphaByte& dst, float fraction, const SxRect* clip) noexcept
{
    updateCorners();
    if (! dst.isValid())
        return;
    const SxPixelSpan span = drawingSpan(dst.width, dst.height, clip);
    const float w = size.x, h = size.y;
    // The width follows the longer side: a size of 100 by 50 with fraction 0.5 gives a band of 4
    // on all four sides.
    const float band = std::max(w, h) * 20.0f * 0.004f * fraction;
    const bool drawsBand = fraction > 0.05f;

    auto borderValue = [&](float u, float v)
    {
        if (! drawsBand)
            return 0.0f;
        // Distances to the nearest edge, in the units of size. Outside the square they are
        // negative, so such a pixel counts as band and only the coverage factor lowers it.
        const float du = std::min(u, 1.0f - u) * w, dv = std::min(v, 1.0f - v) * h;
        if (du < band || dv < band)
            return 255.0f;
        const float ru = du - band, rv = dv - band;
        // Both remainders are at least 0 here, so the smaller one drives the fade. With a band of
        // 4 and du = 4.25 nearest, the value is 0.75 * 255 = 191.25.
        if ((ru >= 0.0f && ru < 1.0f) || (rv >= 0.0f && rv < 1.0f))
            return (1.0f - std::min(ru, rv)) * 255.0f;
        return 0.0f;
    };

    for (int y = span.top; y <= span.bottom; ++y)
    {
        uint8_t* row = dst.getRowPointer(y);
        for (int x = span.left; x <= span.right; ++x)
        {
            float u, v;
            mapping.toUnit((float) x, (float) y, u, v);
            // Assigns instead of adding cover: earlier mask content in the span is replaced, and a
            // fraction of 0.05 or less clears it.
            row[x] = SxOverRule::truncToByte(borderValue(u, v) * coverageOfUnit(u, v, true));
        }
    }
}
