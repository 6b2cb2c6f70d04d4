/*
 * Blends a base image with a top image, a colour or a mask into a destination, pixel by pixel.
 * Each blend first reduces its rasters to sizes and clips them to one common region, then walks
 * that region in bands of rows. For a pixel it works out a colour and an alpha as ints held within
 * 0..255, and in most blends lays them over the destination or base pixel through
 * putBlendColourOver. The multiply and texture blends write their channels directly instead.
 * Nothing is kept between calls, and bands run in parallel, so a visit writes only its own
 * destination pixel.
 */
#include "SxMaskedBlends.h"

#include "SxBlendModes.h"
#include "imaging/blend/detail/SxMaskedBlendLanes.h"
#include "imaging/colour/SxPixelColour.h"
#include "imaging/raster/SxParallelBands.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace
{
    // Size of one raster taking part in a blend. The default 0 x 0 stands for an invalid raster
    // and leads to an empty region, so the blends need no validity test for a raster they list
    // here.
    struct MaskedBlendSize
    {
        int width = 0;
        int height = 0;
    };

    MaskedBlendSize sizeOfBlendImage(const SxImageRgbaBytes& image) noexcept
    {
        return image.isValid() ? MaskedBlendSize { image.width, image.height } : MaskedBlendSize {};
    }

    MaskedBlendSize sizeOfBlendMask(const SxImageAlphaByte& mask) noexcept
    {
        return mask.isValid() ? MaskedBlendSize { mask.width, mask.height } : MaskedBlendSize {};
    }

    // The region on the base (the first size), clipped to every raster.
    SxPixelSpan maskedBlendRegion(SxRect rect, std::initializer_list<MaskedBlendSize> sizes) noexcept
    {
        // The list must not be empty. Its first size is the one the rectangle is clipped to; the
        // others can only shrink the result.
        const MaskedBlendSize& base = *sizes.begin();
        SxPixelSpan span = clipRectToImage(rect, base.width, base.height);
        for (const MaskedBlendSize& size : sizes)
        {
            // The bounds are inclusive, hence the - 1: a base 100 wide with a mask 60 wide ends at
            // column 59, and a 0 x 0 raster pulls the end to -1. Only right and bottom move,
            // because all rasters share the origin at their top left.
            span.right = std::min(span.right, size.width - 1);
            span.bottom = std::min(span.bottom, size.height - 1);
        }
        // Callers use the width and height without testing for emptiness, so a span with crossed
        // bounds must not leave here.
        return span.isEmpty() ? SxPixelSpan() : span;
    }

    // Visits every pixel of the region with its column and row, in bands of
    // rows on the thread pool: every pixel depends only on its own position.
    template <typename Visit>
    void forEachBlendPixel(const SxPixelSpan& span, Visit&& visit)
    {
        // The band bounds count from 0 at the top of the region, so span.top is added to get image
        // rows.
        forEachBand(span.height(), (double) span.width() * 4.0, [&](int begin, int end) {
            for (int y = span.top + begin; y < span.top + end; ++y)
                for (int x = span.left; x <= span.right; ++x)
                    visit(x, y);
        });
    }

    // Gives a writable pointer even from a const image; callers hold base and top pixels as const
    // pointers. The position must lie inside the image, which the clipped region ensures.
    uint8_t* blendPixelAt(const SxImageRgbaBytes& image, int x, int y) noexcept
    {
        return image.getRow(y) + (size_t) x * 4;
    }

    uint8_t blendMaskAt(const SxImageAlphaByte& mask, int x, int y) noexcept
    {
        return mask.getRowPointer(y)[x];
    }

    int clampBlendByte(int v) noexcept { return std::clamp(v, 0, 255); }

    // NaN is tested first because clamp would let it through and its conversion to int is
    // undefined. Clamping before the cast also covers infinities. The fraction is dropped, so
    // 254.9 gives 254.
    int truncBlendByte(float v) noexcept { return std::isnan(v) ? 0 : (int) std::clamp(v, 0.0f, 255.0f); }

    // Divides a product of two bytes by 255 with rounding, without a division. x is the product
    // itself, 0..65025: 128 x 128 = 16384 gives (16384 + 64 + 128) >> 8 = 64, and 255 x 255 gives
    // 255, so full weight loses nothing.
    int exactByteProduct(int x) noexcept { return (x + ((x + 128) >> 8) + 128) >> 8; }

    // The division comes after the multiplication and truncates. With c = 128, b = 64 gives 16384
    // / 255 = 64, while b = 192 gives 255 - 16002 / 255 = 255 - 62 = 193.
    int overlayByte255(int b, int c) noexcept
    {
        return clampBlendByte(b < 128 ? 2 * b * c / 255 : 255 - 2 * (255 - b) * (255 - c) / 255);
    }

    // Dividing by 128 makes c = 128 neutral for dark bases: b = 64 stays 64. The upper half
    // truncates the part taken away, so b = 200 gives 255 - 6985 / 128 = 201. This differs from
    // overlayByte255 by small steps, so the two cannot be swapped without changing results.
    int overlayByte128(int b, int c) noexcept
    {
        return b <= 127 ? std::min(255, (b * c) >> 7) : std::max(0, 255 - (255 - b) * (255 - c) / 128);
    }

    // Each value must be within 0..255, or it spills into the next channel. The casts come before
    // the shifts because an int of 128 or more shifted by 24 would reach the sign bit.
    uint32_t packBlendPixel(int a, int r, int g, int b) noexcept
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // rgb holds three values without alpha, so its index is one less than the channel's byte index
    // in a pixel. That is the reason for the c + 1 seen throughout the blends.
    uint32_t packBlendPixel(int a, const int* rgb) noexcept { return packBlendPixel(a, rgb[0], rgb[1], rgb[2]); }

    // Puts the colour with alpha a over the lower pixel and writes the result.
    void putBlendColourOver(uint8_t* written, const uint8_t* lower, int a, const int* rgb) noexcept
    {
        // The composite is built in a local copy because compositePixelOver works in place: lower
        // stays untouched when it is another image's pixel, and written may be the same pixel as
        // lower.
        uint8_t result[4];
        std::copy(lower, lower + 4, result);
        compositePixelOver(result, packBlendPixel(a, rgb));
        std::copy(result, result + 4, written);
    }

    // The mean is truncated, so (10, 20, 31) gives 20. All three channels hold the same value,
    // which lets burnDodgeByGrey read the grey from any one of them.
    uint32_t greyOfBlendPixel(const uint8_t* p) noexcept
    {
        const int g = (p[1] + p[2] + p[3]) / 3;
        return packBlendPixel(p[0], g, g, g);
    }

    // Channel 0 is the alpha, 1 to 3 are R, G and B, matching the byte order of a pixel.
    int blendChannel(uint32_t packed, int c) noexcept { return (int) ((packed >> (8 * c)) & 0xff); }

    // burn x (1 - t / 255) + dodge x t / 255 for channel c (1..3).
    int mixBurnDodge(uint32_t burn, uint32_t dodge, int c, int t) noexcept
    {
        // t = 0 gives the burn value alone and t = 255 the dodge value alone, so dark tops burn
        // and bright tops dodge.
        return truncBlendByte((float) blendChannel(burn, c) * (1.0f - (float) t / 255.0f)
                              + (float) blendChannel(dodge, c) * ((float) t / 255.0f));
    }

    // v x (top alpha / 255) + destination x (1 - top alpha / 255), in place.
    void mixWithDestinationByTopAlpha(int* rgb, const uint8_t* destination, int topAlpha) noexcept
    {
        // Top alpha 0 brings back the destination's own colour, 255 keeps the blended one. This
        // has to run before the destination pixel is written, as its old colour is needed here.
        const float k = (float) topAlpha / 255.0f;
        for (int c = 0; c < 3; ++c)
            rgb[c] = truncBlendByte((float) rgb[c] * k + (float) destination[c + 1] * (1.0f - k));
    }

    // A transparent destination pixel or a zero mask gives 0, and the blends that use this then
    // write the plain base pixel. It reads the destination's old alpha, so it too must run before
    // the write.
    int maskedDestinationAlpha(int maskValue, const uint8_t* destination, float opacity) noexcept
    {
        return truncBlendByte((float) maskValue / 255.0f * opacity * (float) destination[0]);
    }

    enum class GreyTone
    {
        burn,
        dodge
    };

    // Shared body of blendBurnGrey and blendDodgeGrey. The old destination pixel only supplies
    // colour for the mix and alpha for the weight; the result is composed on the base pixel and
    // replaces the destination.
    void blendGreyTone(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                       const SxImageAlphaByte& mask, GreyTone tone)
    {
        const SxPixelSpan span = maskedBlendRegion({}, { sizeOfBlendImage(base), sizeOfBlendImage(destination),
                                                         sizeOfBlendImage(top), sizeOfBlendMask(mask) });
        forEachBlendPixel(span, [&](int x, int y) {
            uint8_t* d = blendPixelAt(destination, x, y);
            const uint8_t* b = blendPixelAt(base, x, y);
            const uint8_t* t = blendPixelAt(top, x, y);
            const uint32_t basePixel = loadPixelWord(b);
            const uint32_t grey = greyOfBlendPixel(t);
            const uint32_t toned = tone == GreyTone::burn ? blendPixelColorBurn(basePixel, grey)
                                                          : blendPixelColorDodge(basePixel, grey);
            // The alpha of the toned pixel is dropped, since the weight comes from the mask and
            // the destination's alpha.
            int rgb[3] = { blendChannel(toned, 1), blendChannel(toned, 2), blendChannel(toned, 3) };
            mixWithDestinationByTopAlpha(rgb, d, t[0]);
            putBlendColourOver(d, b, maskedDestinationAlpha(blendMaskAt(mask, x, y), d, 1.0f), rgb);
        });
    }

    // The burn-dodge mix of the base by the top's grey, per channel.
    void burnDodgeByGrey(int* rgb, const uint8_t* b, const uint8_t* t) noexcept
    {
        const uint32_t basePixel = loadPixelWord(b);
        const uint32_t grey = greyOfBlendPixel(t);
        // One grey value weights all three channels, unlike blendDodgeBurnColour, where each
        // channel of the top weights its own.
        const int g = blendChannel(grey, 1);
        const uint32_t burn = blendPixelColorBurn(basePixel, grey);
        const uint32_t dodge = blendPixelColorDodge(basePixel, grey);
        for (int c = 0; c < 3; ++c)
            rgb[c] = mixBurnDodge(burn, dodge, c + 1, g);
    }

    // Pairs the scalar rule with the tag that selects the rule in multiplyMaskedLanes. Both must
    // give the same values, or the last pixels of a row would differ from the rest. The shift
    // divides by 256, so white times white gives 65025 >> 8 = 254.
    struct MultiplyOnce
    {
        static constexpr SxMultiplyRule lanes = SxMultiplyRule::once;
        static int of(int base, int top) noexcept { return (base * top) >> 8; }
    };

    // The product is shifted down to a byte before squaring and again after it: 255 x 255 gives
    // 254, then 64516 >> 8 = 252, and 128 x 255 gives 127, then 16129 >> 8 = 63.
    struct MultiplySquared
    {
        static constexpr SxMultiplyRule lanes = SxMultiplyRule::squared;
        static int of(int base, int top) noexcept
        {
            const int p = (base * top) >> 8;
            return (p * p) >> 8;
        }
    };

    // Row by row with the rule inlined, so the compiler can vectorise a row.
    template <typename Rule>
    void blendMultiplyBy(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                         const SxImageAlphaByte& mask, float opacity, SxRect rect)
    {
        // Without this test a NaN weight would reach truncBlendByte, which turns it into 0 and
        // would blacken the region.
        if (! std::isfinite(opacity))
            return;
        const SxPixelSpan span = maskedBlendRegion(rect, { sizeOfBlendImage(base), sizeOfBlendImage(destination),
                                                           sizeOfBlendImage(top), sizeOfBlendMask(mask) });
        forEachBand(span.height(), (double) span.width() * 4.0, [&](int begin, int end) {
            for (int y = span.top + begin; y < span.top + end; ++y)
            {
                uint8_t* d = blendPixelAt(destination, span.left, y);
                const uint8_t* b = blendPixelAt(base, span.left, y);
                const uint8_t* t = blendPixelAt(top, span.left, y);
                const uint8_t* m = mask.getRowPointer(y) + span.left;
                // The lanes call returns how many pixels it finished from the left end of the row.
                // The loop below does the remainder, or the whole row when the count is 0.
                const int done = multiplyMaskedLanes(d, b, t, m, span.width(), opacity, Rule::lanes);
                d += (size_t) done * 4;
                b += (size_t) done * 4;
                t += (size_t) done * 4;
                // m is indexed by i from the start of the region's row, so it was not advanced
                // with the three pixel pointers.
                for (int i = done; i < span.width(); ++i, d += 4, b += 4, t += 4)
                {
                    // With mask and alpha at 255 and opacity 1, w is 65025 / 65535 = 0.992, so a
                    // trace of the destination remains: 200 mixed with a product of 0 gives 1.
                    const float w = (float) m[i] * ((float) t[0] * opacity) / 65535.0f;
                    // Equal alphas stay as they are: the float mix can land a
                    // hair below, and the truncation a whole step (255 to 254).
                    if (d[0] != b[0])
                        d[0] = (uint8_t) truncBlendByte((float) d[0] * (1.0f - w) + (float) b[0] * w);
                    // b[c] is read before d[c] is written, which keeps the rule right when the
                    // destination is the base image.
                    for (int c = 1; c < 4; ++c)
                        d[c] = (uint8_t) truncBlendByte((float) d[c] * (1.0f - w) + (float) Rule::of(b[c], t[c]) * w);
                }
            }
        });
    }

    // g is the texture value (0..1), h the channel (0..255). Above half the channel grows in
    // proportion to itself, so black stays black; otherwise it falls in proportion to its distance
    // from white, so white stays white. g = 0.25 with h = 200 gives 200 - 55 x 0.5 = 172.5, cut to
    // 172; g = 0.5 changes nothing.
    int lightenDarkenStage(float g, float h, float lightGain) noexcept
    {
        const float v = g > 0.5f ? lightGain * h + h : h - (1.0f - h / 255.0f) * 255.0f * (1.0f - 2.0f * g);
        return truncBlendByte(v);
    }
}

void blendOverlayImages(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                        float opacity, SxRect rect)
{
    // The top is left out of the size list below because it may have any size, so its validity has
    // to be tested here.
    if (! std::isfinite(opacity) || ! top.isValid())
        return;
    const SxPixelSpan span = maskedBlendRegion(rect, { sizeOfBlendImage(base), sizeOfBlendImage(destination) });
    const bool scaled = top.width != base.width || top.height != base.height;
    forEachBlendPixel(span, [&](int x, int y) {
        // The product is taken in 64 bits so that large sizes cannot overflow. Since x is below
        // base.width, the truncated quotient stays below top.width: with a base 100 wide and a top
        // 50 wide, column 99 reads column 49. The top must not be the destination when scaled, as
        // it is read at other positions than those written.
        const int tx = scaled ? (int) ((int64_t) x * top.width / base.width) : x;
        const int ty = scaled ? (int) ((int64_t) y * top.height / base.height) : y;
        uint8_t* d = blendPixelAt(destination, x, y);
        const uint8_t* b = blendPixelAt(base, x, y);
        const uint8_t* t = blendPixelAt(top, tx, ty);
        const int rgb[3] = { overlayByte255(b[1], t[1]), overlayByte255(b[2], t[2]), overlayByte255(b[3], t[3]) };
        // Truncated twice: alphas 200 and 100 give 78.4, cut to 78, and opacity 0.5 then gives 39.
        // An opacity above 1 is held at alpha 255.
        const int a = truncBlendByte((float) (int) ((float) (b[0] * t[0]) / 255.0f) * opacity);
        putBlendColourOver(d, d, a, rgb);
    });
}

void blendOverlayImagesMasked(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                              const SxImageRgbaBytes& top, const SxImageAlphaByte& mask, SxRect rect)
{
    const SxPixelSpan span = maskedBlendRegion(rect, { sizeOfBlendImage(base), sizeOfBlendImage(destination),
                                                       sizeOfBlendImage(top), sizeOfBlendMask(mask) });
    forEachBand(span.height(), (double) span.width() * 8.0, [&](int begin, int end) {
        for (int y = span.top + begin; y < span.top + end; ++y)
        {
            const int done = overlayMaskedLanes(blendPixelAt(destination, span.left, y), blendPixelAt(base, span.left, y),
                                                blendPixelAt(top, span.left, y), mask.getRowPointer(y) + span.left,
                                                span.width());
            // Finishes the pixels the lanes left. The colour and alpha arithmetic here has to
            // agree with overlayMaskedLanes, or a seam would show near the right edge of the
            // region.
            for (int x = span.left + done; x <= span.right; ++x)
            {
                uint8_t* d = blendPixelAt(destination, x, y);
                const uint8_t* b = blendPixelAt(base, x, y);
                const uint8_t* t = blendPixelAt(top, x, y);
                const int rgb[3] = { overlayByte255(b[1], t[1]), overlayByte255(b[2], t[2]), overlayByte255(b[3], t[3]) };
                // Each factor is applied with rounding, so a mask of 255 passes the alpha on
                // unchanged: 128 x 128 gives 64, and 64 x 255 gives 64 again.
                const int a = exactByteProduct(exactByteProduct(b[0] * t[0]) * blendMaskAt(mask, x, y));
                putBlendColourOver(d, d, a, rgb);
            }
        }
    });
}

void blendOverlayColourMasked(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                              const SxImageAlphaByte& mask, uint32_t colour, SxRect rect)
{
    const SxPixelSpan span = maskedBlendRegion(rect, { sizeOfBlendImage(base), sizeOfBlendImage(destination),
                                                       sizeOfBlendMask(mask) });
    const int colourAlpha = blendChannel(colour, 0);
    forEachBlendPixel(span, [&](int x, int y) {
        uint8_t* d = blendPixelAt(destination, x, y);
        const uint8_t* b = blendPixelAt(base, x, y);
        int rgb[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = overlayByte255(b[c + 1], blendChannel(colour, c + 1));
        // Mask and colour alpha combine with rounding, then the base alpha is applied with
        // truncation: mask 128 with an opaque colour gives 128, and base alpha 128 makes it 16384
        // / 255 = 64.
        const int weight = exactByteProduct(blendMaskAt(mask, x, y) * colourAlpha);
        putBlendColourOver(d, d, truncBlendByte((float) weight * (float) b[0] / 255.0f), rgb);
    });
}

void blendOverlayMasks(SxImageAlphaByte& destination, const SxImageAlphaByte& base, const SxImageAlphaByte& top,
                       SxRect rect)
{
    const SxPixelSpan span = maskedBlendRegion(rect, { sizeOfBlendMask(base), sizeOfBlendMask(destination),
                                                       sizeOfBlendMask(top) });
    // Masks have no alpha, so the overlay value replaces the byte outright; bytes outside the
    // region stay as they are.
    forEachBlendPixel(span, [&](int x, int y) {
        destination.getRowPointer(y)[x] = (uint8_t) overlayByte128(blendMaskAt(base, x, y), blendMaskAt(top, x, y));
    });
}

void blendOverlayByLevelDistance(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageRgbaBytes& top, float opacity, int level)
{
    if (! std::isfinite(opacity))
        return;
    const SxPixelSpan span = maskedBlendRegion({}, { sizeOfBlendImage(destination), sizeOfBlendImage(base),
                                                     sizeOfBlendImage(top) });
    forEachBlendPixel(span, [&](int x, int y) {
        uint8_t* d = blendPixelAt(destination, x, y);
        const uint8_t* b = blendPixelAt(base, x, y);
        const uint8_t* t = blendPixelAt(top, x, y);
        const int rgb[3] = { overlayByte128(b[1], t[1]), overlayByte128(b[2], t[2]), overlayByte128(b[3], t[3]) };
        const int topMean = (t[1] + t[2] + t[3]) / 3;
        // The further the top's mean lies from the level on either side, the stronger the overlay:
        // mean 178 against level 128 gives about 0.196, or an alpha near 50 for opaque pixels at
        // opacity 1. A level outside 0..255 can push the distance above 1; truncBlendByte then
        // caps the alpha.
        const float distance = (float) std::abs(topMean - level) / 255.0f;
        putBlendColourOver(d, d, truncBlendByte(distance * (float) (t[0] * b[0]) * opacity / 255.0f), rgb);
    });
}

void blendOverlayLuminanceMasked(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageRgbaBytes& top, const SxImageAlphaByte& mask, SxRect rect)
{
    const SxPixelSpan span = maskedBlendRegion(rect, { sizeOfBlendImage(base), sizeOfBlendImage(destination),
                                                       sizeOfBlendImage(top), sizeOfBlendMask(mask) });
    forEachBlendPixel(span, [&](int x, int y) {
        uint8_t* d = blendPixelAt(destination, x, y);
        const uint8_t* b = blendPixelAt(base, x, y);
        const uint8_t* t = blendPixelAt(top, x, y);
        // One value serves all three channels, so the top's hue does not reach the result: (200,
        // 100, 50) gives 30 + 70 + 7.5, cut to 107.
        const int f = (int) (0.15f * (float) t[1] + 0.7f * (float) t[2] + 0.15f * (float) t[3]);
        const int rgb[3] = { overlayByte128(b[1], f), overlayByte128(b[2], f), overlayByte128(b[3], f) };
        // The composite goes to a local pixel because the mask mix below still needs the untouched
        // base pixel, which is the destination pixel itself when both are one image.
        uint8_t result[4];
        putBlendColourOver(result, d, b[0] * t[0] / 255, rgb);
        const float m = (float) blendMaskAt(mask, x, y) / 255.0f;
        for (int c = 0; c < 4; ++c)
            d[c] = (uint8_t) truncBlendByte((float) b[c] * (1.0f - m) + (float) result[c] * m);
    });
}

void blendMultiplyMasked(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                         const SxImageAlphaByte& mask, float opacity, SxRect rect)
{
    blendMultiplyBy<MultiplyOnce>(destination, base, top, mask, opacity, rect);
}

void blendMultiplySquared(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                          const SxImageAlphaByte& mask, float opacity, SxRect rect)
{
    blendMultiplyBy<MultiplySquared>(destination, base, top, mask, opacity, rect);
}

void blendDodgeBurnColour(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                          const SxImageAlphaByte& mask)
{
    const SxPixelSpan span = maskedBlendRegion({}, { sizeOfBlendImage(base), sizeOfBlendImage(destination),
                                                     sizeOfBlendImage(top), sizeOfBlendMask(mask) });
    forEachBlendPixel(span, [&](int x, int y) {
        uint8_t* d = blendPixelAt(destination, x, y);
        const uint8_t* b = blendPixelAt(base, x, y);
        const uint8_t* t = blendPixelAt(top, x, y);
        const uint32_t basePixel = loadPixelWord(b);
        const uint32_t topPixel = loadPixelWord(t);
        const uint32_t burn = blendPixelColorBurn(basePixel, topPixel);
        const uint32_t dodge = blendPixelColorDodge(basePixel, topPixel);
        int rgb[3];
        // Each channel of the top picks its own balance, so a top with high red and low blue
        // dodges red and burns blue.
        for (int c = 0; c < 3; ++c)
            rgb[c] = mixBurnDodge(burn, dodge, c + 1, t[c + 1]);
        mixWithDestinationByTopAlpha(rgb, d, t[0]);
        putBlendColourOver(d, b, maskedDestinationAlpha(blendMaskAt(mask, x, y), d, 1.0f), rgb);
    });
}

void blendDodgeBurn(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                    const SxImageAlphaByte& mask, float opacity)
{
    if (! std::isfinite(opacity))
        return;
    const SxPixelSpan span = maskedBlendRegion({}, { sizeOfBlendImage(base), sizeOfBlendImage(destination),
                                                     sizeOfBlendImage(top), sizeOfBlendMask(mask) });
    forEachBlendPixel(span, [&](int x, int y) {
        uint8_t* d = blendPixelAt(destination, x, y);
        const uint8_t* b = blendPixelAt(base, x, y);
        const uint8_t* t = blendPixelAt(top, x, y);
        int rgb[3];
        burnDodgeByGrey(rgb, b, t);
        mixWithDestinationByTopAlpha(rgb, d, t[0]);
        // The opacity enters only through this alpha, so opacity 0 writes the plain base pixel and
        // does not keep the old destination.
        putBlendColourOver(d, b, maskedDestinationAlpha(blendMaskAt(mask, x, y), d, opacity), rgb);
    });
}

void blendDodgeBurnLightness(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                             const SxImageRgbaBytes& top, const SxImageAlphaByte& mask)
{
    const SxPixelSpan span = maskedBlendRegion({}, { sizeOfBlendImage(base), sizeOfBlendImage(destination),
                                                     sizeOfBlendImage(top), sizeOfBlendMask(mask) });
    forEachBlendPixel(span, [&](int x, int y) {
        uint8_t* d = blendPixelAt(destination, x, y);
        const uint8_t* b = blendPixelAt(base, x, y);
        const uint8_t* t = blendPixelAt(top, x, y);
        int rgb[3];
        burnDodgeByGrey(rgb, b, t);
        // The converters work in place on a four-byte pixel, so the mixed colour gets a
        // placeholder alpha that is not read back.
        uint8_t hls[4] = { 255, (uint8_t) rgb[0], (uint8_t) rgb[1], (uint8_t) rgb[2] };
        rgbToHlsPixel(hls);
        // Byte 2 holds the lightness after the conversion, as the order is then alpha, hue,
        // lightness, saturation. rgb[1] is the green from before the conversion, since rgb has no
        // alpha entry.
        hls[2] = (uint8_t) rgb[1];
        hlsToRgbPixel(hls);
        for (int c = 0; c < 3; ++c)
            rgb[c] = hls[c + 1];
        mixWithDestinationByTopAlpha(rgb, d, t[0]);
        putBlendColourOver(d, b, maskedDestinationAlpha(blendMaskAt(mask, x, y), d, 1.0f), rgb);
    });
}

void blendBurnGrey(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                   const SxImageAlphaByte& mask)
{
    blendGreyTone(destination, base, top, mask, GreyTone::burn);
}

void blendDodgeGrey(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                    const SxImageAlphaByte& mask)
{
    blendGreyTone(destination, base, top, mask, GreyTone::dodge);
}

void blendLightenDarkenTexture(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                               const SxImageRgbaBytes& top, float amount)
{
    if (! std::isfinite(amount))
        return;
    const SxPixelSpan span = maskedBlendRegion({}, { sizeOfBlendImage(base), sizeOfBlendImage(destination),
                                                     sizeOfBlendImage(top) });
    forEachBlendPixel(span, [&](int x, int y) {
        uint8_t* d = blendPixelAt(destination, x, y);
        const uint8_t* b = blendPixelAt(base, x, y);
        const uint8_t* t = blendPixelAt(top, x, y);
        // Brightness of the base pixel, 0..1, taken once before the loop so that all three
        // channels share the same gain factor.
        const float s = (float) (b[1] + b[2] + b[3]) / 765.0f;
        uint8_t result[4] = { t[0], 0, 0, 0 };
        for (int c = 1; c < 4; ++c)
        {
            const float g = (float) t[c] / 255.0f;
            const float lift = (g - 0.5f) * 1.75f;
            // The first stage lightens darker bases more strongly through 2 - s. For t = 255 and a
            // base of 100 in all channels, s = 0.392 and the gain is 0.766 x 1.608 = 1.231, giving
            // 223. The gain matters only when g is above half, so squaring cannot turn a dark
            // texture value into lightening.
            const int v = lightenDarkenStage(g, (float) b[c], lift * lift * (2.0f - s));
            // The second stage starts from the first one's result, with a plain gain of at most
            // 0.5: the 223 above becomes 334.5, held at 255.
            const int w = lightenDarkenStage(g, (float) v, g - 0.5f);
            // Amount 0 gives the first stage and 1 the second, so even amount 0 changes the base
            // wherever the texture is away from mid grey.
            result[c] = (uint8_t) truncBlendByte((float) v * (1.0f - amount) + (float) w * amount);
        }
        std::copy(result, result + 4, d);
    });
}
