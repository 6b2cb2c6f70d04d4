/*
 * Blends, masks and recolours images whose pixels are four bytes: alpha first, then three colour
 * bytes that are not premultiplied. The plain channel modes look up each (top, bottom) pair in a
 * table built on first use, walk the area shared by destination and bottom, and let one common
 * pixel step weigh the result by both alphas. The other three-image blends hand a small lambda
 * copies of the bottom and top pixel plus the live destination pixel, whose old content often
 * serves as a further layer. The mask-driven, whole-image and single-pixel operations run their
 * own loops on the same byte helpers. The image operations test for missing pixels before they
 * touch a row, and the shared lookup tables do not change once built.
 */
#include "SxBlendModes.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "imaging/colour/SxPixelColour.h"
#include "imaging/blur/SxBoxBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    using SxOverRule::truncToByte;

    // Puts byte 0 in the low eight bits on any machine, so a packed colour carries its alpha
    // there. The bytes 255, 1, 2, 3 become 0x030201FF.
    uint32_t blendModePackBytes(const uint8_t* p) noexcept
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    // Exact inverse of blendModePackBytes, so index 0 is the alpha and indices 1 to 3 are the
    // colours, the same layout as a pixel in an image row.
    void blendModeUnpackBytes(uint32_t colour, uint8_t* p) noexcept
    {
        p[0] = (uint8_t) colour;
        p[1] = (uint8_t) (colour >> 8);
        p[2] = (uint8_t) (colour >> 16);
        p[3] = (uint8_t) (colour >> 24);
    }

    // Divides a product of two bytes by 255 with rounding but without a division: the added 128
    // rounds, and adding p >> 8 corrects for shifting by 256. For 200 and 255, p is 51128, then
    // 51327 >> 8 gives 200, so 255 acts as an exact one.
    int mul255(int x, int y) noexcept
    {
        const int p = x * y + 128;
        return (p + (p >> 8)) >> 8;
    }

    int blendModeClampByte(int v) noexcept { return std::clamp(v, 0, 255); }

    // Has to be true before a row pointer is formed, because the pixel accessors below do no
    // checks of their own.
    bool blendModeHasPixels(const SxImageRgbaBytes& image) noexcept
    {
        return image.pixels != nullptr && image.width > 0 && image.height > 0;
    }

    bool blendModeHasPixels(const SxImageAlphaByte& mask) noexcept
    {
        return mask.pixels != nullptr && mask.width > 0 && mask.height > 0;
    }

    // The pixels of region (null or none: everything) inside a w x h area.
    SxPixelSpan blendModeSpanOf(int w, int h, const SxRect* region) noexcept
    {
        // The loops over a span use <=, so its right and bottom are the last pixels included, not
        // one past them.
        SxRect r = region != nullptr ? *region : SxRect();
        return clipRectToImage(r, w, h);
    }

    // Does no range check. Callers keep x and y inside the image by looping over a clipped span or
    // the smallest of the sizes involved.
    uint8_t* blendModePixelAt(const SxImageRgbaBytes& image, int x, int y) noexcept
    {
        return image.getRow(y) + (size_t) x * 4;
    }

    uint8_t& blendModeByteAt(const SxImageAlphaByte& mask, int x, int y) noexcept
    {
        return mask.getRowPointer(y)[x];
    }

    // Top pixels outside the top image read as transparent black.
    void readTop(const SxImageRgbaBytes& top, int x, int y, uint8_t* out) noexcept
    {
        // The pixel test comes first, so a top without pixels reads as transparent too and callers
        // need not test for it.
        if (blendModeHasPixels(top) && top.isInside(x, y))
            std::memcpy(out, blendModePixelAt(top, x, y), 4);
        else
            std::memset(out, 0, 4);
    }

    // A mask without pixels, or a position outside it, reads as 0, so a smaller top mask behaves
    // as if it were padded with zeros.
    int readMask(const SxImageAlphaByte& mask, int x, int y) noexcept
    {
        return blendModeHasPixels(mask) && mask.isInside(x, y) ? blendModeByteAt(mask, x, y) : 0;
    }

    // --- Per-channel blend values ---------------------------------------------

    int blendModeDarkenValue(int t, int b) noexcept { return std::min(t, b); }
    // Divides by 256, not 255, so 255 x 255 gives 254. Results can therefore be one lower than
    // those of mul255, which other multiplies here use.
    int blendModeMultiplyValue(int t, int b) noexcept { return (t * b) >> 8; }

    // Computes 1 - (1 - b) / t on a 0 to 1 scale. For t = 128 and b = 200 the quotient is 55 / 128
    // = 0.43, which leaves about 145. A zero top returns early because it is the divisor, and the
    // max holds the result at 0 once 255 - b exceeds t.
    int blendModeColorBurnValue(int t, int b) noexcept
    {
        if (t == 0)
            return 0;
        const float quotient = (1.0f - (float) b / 255.0f) / ((float) t / 255.0f);
        return truncToByte(std::max(0.0, 1.0 - (double) quotient) * 255.0);
    }

    // Inverts both bytes, multiplies and inverts back, dropping the fraction. Two values of 128
    // give 255 - 63.25 = 191.75, hence 191. A top of 0 returns b unchanged.
    int blendModeScreenValue(int t, int b) noexcept
    {
        const int v = (int) (255.0f - (float) ((255 - t) * (255 - b)) / 255.0f);
        return v & 0xff;
    }

    // The divisor runs from 1 to 256 and so is never zero. A top of 128 doubles the bottom (100
    // becomes 200), and a top of 255 sends any bottom above 0 to 255 while 0 stays 0.
    int blendModeColorDodgeValue(int t, int b) noexcept { return std::min(255, b * 256 / (256 - t)); }

    // Overlay and Hard Light share the formula; they differ in who decides.
    int blendModeLightBranchValue(int decider, int t, int b) noexcept
    {
        // Below 128 this is a doubled multiply, from 128 on a doubled screen. With t = 64 deciding
        // and b = 100 it gives 12800 / 255 = 50; with t = 200 it gives 255 - 17050 / 255 = 189.
        if (decider < 128)
            return blendModeClampByte(2 * t * b / 255);
        return blendModeClampByte(255 - 2 * (255 - t) * (255 - b) / 255);
    }

    // Here the bottom decides, so a dark bottom is multiplied and a bright one screened whatever
    // the top holds. Hard Light below gives that choice to the top.
    int blendModeOverlayValue(int t, int b) noexcept { return blendModeLightBranchValue(b, t, b); }
    int blendModeHardLightValue(int t, int b) noexcept { return blendModeLightBranchValue(t, t, b); }

    // Crossfades from the multiply result to the screen result, with the bottom as the weight. For
    // t = b = 128 multiply gives 64 and screen 192, which contribute 32 and 96, so a middle top
    // leaves a middle bottom at 128.
    int blendModeSoftLightValue(int t, int b) noexcept
    {
        return mul255(mul255(b, t), 255 - b) + mul255(255 - mul255(255 - t, 255 - b), b);
    }

    // A second burn formula that subtracts instead of dividing, so a top of 0 needs no special
    // case. For t = 128 and b = 200 it takes 0.498 x 55 = 27.4 off and gives about 172, where
    // blendModeColorBurnValue gives about 145. The two are not interchangeable.
    int blendModeColorBurnPixelChannel(int t, int b) noexcept
    {
        return truncToByte((float) b - (1.0f - (float) t / 255.0f) * (float) (255 - b));
    }

    // 1 / n in single precision, n = 1..255.
    struct blendModeReciprocals
    {
        constexpr blendModeReciprocals() noexcept : values {}
        {
            // Keeps the loop from dividing by zero. The common pixel step does not look this entry
            // up, because its index is at least the top's alpha, which is non-zero by then.
            values[0] = 0.0f;
            for (int n = 1; n < 256; ++n)
                values[n] = 1.0f / (float) n;
        }
        float values[256];
    };

    // Constant-initialised, so usable from any static initialiser as well.
    constexpr blendModeReciprocals reciprocals;

    inline float blendModeReciprocalOf(int n) noexcept { return reciprocals.values[n]; }

    // p / 255 in single precision for every product p of two bytes.
    struct blendModeProductsOver255
    {
        constexpr blendModeProductsOver255() noexcept : values {}
        {
            for (int p = 0; p <= 255 * 255; ++p)
                values[p] = (float) p / 255.0f;
        }
        float values[255 * 255 + 1];
    };

    constexpr blendModeProductsOver255 productsOver255;

    // The index must not exceed 65025, the last entry. Code whose value can pass 255, such as
    // blendLighten, has to test before calling this.
    inline float blendModeProductOver255(int p) noexcept { return productsOver255.values[p]; }

    // --- The common pixel step -----------------------------------------------------
    // Mixes the blend values by the bottom's alpha, then puts them over the
    // bottom pixel with the top's alpha.
    [[gnu::always_inline]] inline void blendModeMixByBottomAndOver(const uint8_t* b, const uint8_t* t, const int* v,
                                                          uint8_t* out) noexcept
    {
        const int ta = t[0], ba = b[0];
        // Leaving here for a transparent top also guarantees that the combined alpha computed
        // further down is above zero.
        if (ta == 0)
        {
            std::memcpy(out, b, 4);
            return;
        }

        // An opaque bottom shows the blend, a transparent one the top (the
        // general formula gives exactly these).
        int m[3];
        if (ba == 255)
        {
            m[0] = v[0], m[1] = v[1], m[2] = v[2];
        }
        else if (ba == 0)
        {
            m[0] = t[1], m[1] = t[2], m[2] = t[3];
        }
        else
        {
            // In between, the bottom's alpha decides how much of the blend shows. With ba = 128, a
            // blend value of 200 and a top of 100, the mix is 100.4 + 49.8, about 150.
            const float topShare = 1.0f - (float) ba / 255.0f;
            for (int c = 0; c < 3; ++c)
                m[c] = truncToByte(blendModeProductOver255(v[c] * ba) + (float) t[c + 1] * topShare);
        }

        // With an opaque top the formula below would have u = 0 and a = 255, which gives m
        // unchanged, so the arithmetic is skipped.
        if (ta == 255)
        {
            out[0] = 255;
            for (int c = 0; c < 3; ++c)
                out[c + 1] = (uint8_t) m[c];
            return;
        }

        // u is the part of the bottom still visible through the top and a is the combined alpha.
        // Since u is at most 255 - ta, a stays within the reciprocal table. With ta = ba = 128, u
        // is 64 and a is 192; m = 200 over b = 100 then gives (25600 + 6400) / 192, about 166.
        // Dividing by a keeps the stored colour free of premultiplication.
        const int u = mul255(255 - ta, ba);
        const int a = ta + u;
        const float reciprocal = blendModeReciprocalOf(a);
        out[0] = (uint8_t) a;
        for (int c = 0; c < 3; ++c)
            out[c + 1] = truncToByte((float) (m[c] * ta + b[c + 1] * u) * reciprocal);
    }

    // Runs the common step over a span of the bottom; values(t, b, v) fills
    // the three blend values of one pixel. With scaleTop the top pixel of
    // (x, y) is (trunc(x x top width / bottom width), likewise y). Top pixels
    // outside the top, and transparent ones, leave the bottom pixel. The
    // destination may be the bottom or the top itself: every pixel is read
    // whole before it is written.
    template <typename Values>
    void blendModeOverStepRows(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                      const SxPixelSpan& span, bool scaleTop, Values values) noexcept
    {
        // The bottom's size is the divisor, so callers must have checked that it has pixels. With
        // a top 100 wide and a bottom 200 wide the factor is 0.5, and bottom column 7 reads top
        // column 3.
        const float scaleX = scaleTop ? (float) top.width / (float) bottom.width : 1.0f;
        const float scaleY = scaleTop ? (float) top.height / (float) bottom.height : 1.0f;
        for (int y = span.top; y <= span.bottom; ++y)
        {
            const int topY = scaleTop ? (int) ((float) y * scaleY) : y;
            // A null row means the top has nothing at this height, so the whole row falls back to
            // copying the bottom.
            const uint8_t* topRow = top.pixels != nullptr && topY < top.height ? top.getRow(topY) : nullptr;
            uint8_t* d = blendModePixelAt(destination, span.left, y);
            const uint8_t* b = blendModePixelAt(bottom, span.left, y);
            for (int x = span.left; x <= span.right; ++x, d += 4, b += 4)
            {
                const int topX = scaleTop ? (int) ((float) x * scaleX) : x;
                // The order of the tests matters: the column is checked before the alpha byte is
                // read, which keeps that read inside the top's row.
                if (topRow == nullptr || topX >= top.width || topRow[(size_t) topX * 4] == 0)
                {
                    // When blending in place the pixel is already there, and memcpy must not be
                    // given overlapping buffers.
                    if (d != b)
                        std::memcpy(d, b, 4);
                    continue;
                }
                uint8_t bottomPixel[4], topPixel[4];
                std::memcpy(bottomPixel, b, 4);
                std::memcpy(topPixel, topRow + (size_t) topX * 4, 4);
                int v[3];
                values(topPixel, bottomPixel, v);
                blendModeMixByBottomAndOver(bottomPixel, topPixel, v, d);
            }
        }
    }

    // Every (top, bottom) pair of a per-channel blend value, built once.
    using blendModeChannelValue = int (*)(int, int);

    struct blendModeChannelTable
    {
        explicit blendModeChannelTable(blendModeChannelValue value) noexcept
        {
            // The top is the high byte of the index and the bottom the low byte, and each lookup
            // has to build it the same way: t = 2 and b = 3 is entry 515. Swapping them would go
            // unnoticed in symmetric modes such as Multiply but would break Dodge, Burn and
            // Overlay.
            for (int t = 0; t < 256; ++t)
                for (int b = 0; b < 256; ++b)
                    values[(t << 8) | b] = (uint8_t) value(t, b);
        }

        uint8_t values[256 * 256];
    };

    template <blendModeChannelValue value>
    const uint8_t* blendModeTableOf() noexcept
    {
        // Each value function gets its own instantiation and therefore its own static table. The
        // first call fills all 65536 entries, C++ makes that initialisation thread-safe, and the
        // returned pointer stays valid while the program runs.
        static const blendModeChannelTable table(value);
        return table.values;
    }

    template <blendModeChannelValue value>
    void blendModeChannelBlend(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                      const SxRect* region) noexcept
    {
        // The top is deliberately not tested here: where it has no pixels the row step copies the
        // bottom, so the destination is still filled.
        if (! blendModeHasPixels(destination) || ! blendModeHasPixels(bottom))
            return;
        const SxPixelSpan span = blendModeSpanOf(std::min(destination.width, bottom.width),
                                        std::min(destination.height, bottom.height), region);
        if (span.isEmpty())
            return;
        // Fetched only after the empty-span test, so a region that misses the image does not cause
        // a table to be built.
        const uint8_t* table = blendModeTableOf<value>();
        blendModeOverStepRows(destination, bottom, top, span, false,
                     [table](const uint8_t* t, const uint8_t* b, int* v)
                     {
                         for (int c = 0; c < 3; ++c)
                             v[c] = table[(t[c + 1] << 8) | b[c + 1]];
                     });
    }

    // Visits every pixel of the area the images share (null masks ignored).
    struct blendModeSharedArea
    {
        int width = 0, height = 0;

        // Can only shrink the area, so it must start from a real image size as blendModeAreaOf
        // supplies. Starting from the default 0 x 0 it would stay empty.
        void include(int w, int h) noexcept
        {
            width = std::min(width, w);
            height = std::min(height, h);
        }
    };

    blendModeSharedArea blendModeAreaOf(const SxImageRgbaBytes& first) noexcept { return { first.width, first.height }; }

    // The same pixel of three images converted to HLS.
    void toHls(const uint8_t* pixel, uint8_t* hls) noexcept
    {
        // The conversion works in place, so it is given a copy and the source pixel keeps its RGB
        // values.
        std::memcpy(hls, pixel, 4);
        rgbToHlsPixel(hls);
    }

    // Bottom hue and saturation with the top's lightness, back in RGB.
    void blendModeLuminosityRecombination(const uint8_t* b, const uint8_t* t, uint8_t* rgb) noexcept
    {
        uint8_t bh[4], th[4];
        toHls(b, bh);
        toHls(t, th);
        // Only carries the bottom's alpha along. Both callers read just indices 1 to 3 and set the
        // destination's alpha by their own rule.
        rgb[0] = b[0];
        rgb[1] = bh[1];
        // In the converted pixel index 1 is the hue, 2 the lightness and 3 the saturation, so this
        // one byte is what the top contributes.
        rgb[2] = th[2];
        rgb[3] = bh[3];
        hlsToRgbPixel(rgb);
    }

    // A weight of 0 gives from and 1 gives to; 100 and 200 at 0.25 give 125. The weight is not
    // limited here, so a caller's opacity should lie between 0 and 1.
    uint8_t blendModeMixBytes(int from, int to, float weight) noexcept
    {
        return truncToByte((float) from * (1.0f - weight) + (float) to * weight);
    }

    // Loops over destination, bottom and top (top read as transparent outside).
    template <typename PixelOp>
    void blendModeThreeImageLoop(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                        PixelOp op) noexcept
    {
        if (! blendModeHasPixels(destination) || ! blendModeHasPixels(bottom))
            return;
        blendModeSharedArea area = blendModeAreaOf(destination);
        area.include(bottom.width, bottom.height);
        for (int y = 0; y < area.height; ++y)
        {
            for (int x = 0; x < area.width; ++x)
            {
                // Both inputs are copied before op runs, so the destination may be the bottom or
                // the top. op also receives the destination pixel itself, still holding its old
                // content, and may mix with that or leave it alone.
                uint8_t b[4], t[4];
                std::memcpy(b, blendModePixelAt(bottom, x, y), 4);
                readTop(top, x, y, t);
                op(blendModePixelAt(destination, x, y), b, t);
            }
        }
    }

    // One pixel of a channel rule: the bottom's alpha stays.
    template <blendModeChannelValue value>
    uint32_t blendModeBlendPixelChannels(uint32_t bottom, uint32_t top) noexcept
    {
        // The top's alpha is unpacked but plays no part. The blend applies at full strength, and
        // callers that want partial cover have to mix afterwards.
        uint8_t b[4], t[4];
        blendModeUnpackBytes(bottom, b);
        blendModeUnpackBytes(top, t);
        for (int c = 1; c <= 3; ++c)
            b[c] = (uint8_t) value(t[c], b[c]);
        return blendModePackBytes(b);
    }

    template <typename ByteOp>
    void blendModeThreeMaskLoop(SxImageAlphaByte& destination, const SxImageAlphaByte& bottom, const SxImageAlphaByte& top,
                       ByteOp op) noexcept
    {
        if (! blendModeHasPixels(destination) || ! blendModeHasPixels(bottom))
            return;
        const int w = std::min(destination.width, bottom.width);
        const int h = std::min(destination.height, bottom.height);
        // The top is passed first, matching the (t, b) order of the value functions. Each result
        // depends only on the same position in both masks and is stored after both reads, so the
        // destination may be either input.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                blendModeByteAt(destination, x, y) = (uint8_t) op(readMask(top, x, y), (int) blendModeByteAt(bottom, x, y));
    }
}

// --- The composite modes ----------------------------------------------------------

void blendDarken(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top) noexcept
{
    // A null region selects the whole area that destination and bottom share.
    blendModeChannelBlend<blendModeDarkenValue>(destination, bottom, top, nullptr);
}

void blendMultiply(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                   const SxRect* region) noexcept
{
    blendModeChannelBlend<blendModeMultiplyValue>(destination, bottom, top, region);
}

void blendColorBurn(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                    const SxImageRgbaBytes& top) noexcept
{
    blendModeChannelBlend<blendModeColorBurnValue>(destination, bottom, top, nullptr);
}

void blendLighten(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                  float factor) noexcept
{
    if (! blendModeHasPixels(destination) || ! blendModeHasPixels(bottom) || ! blendModeHasPixels(top))
        return; // transparent everywhere: nothing changes
    // The top's size counts as well, because beyond it there is nothing to lighten with and the
    // destination must stay as it is.
    const int w = std::min({ destination.width, bottom.width, top.width });
    const int h = std::min({ destination.height, bottom.height, top.height });

    // trunc(t x factor), held to a range no byte arithmetic below can overflow.
    int scaledTop[256];
    for (int t = 0; t < 256; ++t)
    {
        // Scaling each possible byte once saves a multiplication per pixel. A factor of 1.5 turns
        // 200 into 300, which is kept above 255 on purpose. The comparison with 0 sends negative
        // and NaN products to 0, and the cap keeps the conversion to int defined.
        const float scaled = (float) t * factor;
        scaledTop[t] = scaled > 0.0f ? (int) std::min(scaled, 1.0e6f) : 0;
    }

    for (int y = 0; y < h; ++y)
    {
        uint8_t* d = destination.getRow(y);
        const uint8_t* b = bottom.getRow(y);
        const uint8_t* t = top.getRow(y);
        for (int x = 0; x < w; ++x, d += 4, b += 4, t += 4)
        {
            const int ta = t[0];
            // Unlike the common pixel step, this leaves the destination's own pixel, not the
            // bottom's. A caller with a separate destination must fill it first.
            if (ta == 0)
                continue;
            const float keep = 1.0f - (float) ta / 255.0f;
            for (int c = 1; c <= 3; ++c)
            {
                // The bottom only takes part in the comparison. The result is laid over the
                // destination's old colour, and the destination's alpha is not touched.
                const int v = std::max((int) b[c], scaledTop[t[c]]);
                if (ta == 255)
                    d[c] = (uint8_t) std::min(v, 255);
                else
                    d[c] = truncToByte((v <= 255 ? blendModeProductOver255(v * ta) : (float) v * (float) ta / 255.0f)
                                       + (float) d[c] * keep);
            }
        }
    }
}

void blendScreen(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top) noexcept
{
    blendModeChannelBlend<blendModeScreenValue>(destination, bottom, top, nullptr);
}

void blendColorDodge(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                     const SxImageRgbaBytes& top) noexcept
{
    blendModeChannelBlend<blendModeColorDodgeValue>(destination, bottom, top, nullptr);
}

void blendOverlay(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                  const SxRect* region) noexcept
{
    if (! blendModeHasPixels(destination) || ! blendModeHasPixels(bottom))
        return;
    const SxPixelSpan span = blendModeSpanOf(std::min(destination.width, bottom.width),
                                    std::min(destination.height, bottom.height), region);
    if (span.isEmpty())
        return;

    // When the sizes differ the top is stretched over the bottom; when they match, pixels pair up
    // directly. The modes that go through blendModeChannelBlend do not stretch and treat the area
    // beyond the top as transparent.
    const bool sameSize = top.width == bottom.width && top.height == bottom.height;
    const uint8_t* table = blendModeTableOf<blendModeOverlayValue>();
    blendModeOverStepRows(destination, bottom, top, span, ! sameSize,
                 [table](const uint8_t* t, const uint8_t* b, int* v)
                 {
                     for (int c = 0; c < 3; ++c)
                         v[c] = table[(t[c + 1] << 8) | b[c + 1]];
                 });
}

void blendSoftLight(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                    const SxRect* region) noexcept
{
    blendModeChannelBlend<blendModeSoftLightValue>(destination, bottom, top, region);
}

void blendHardLight(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                    const SxImageRgbaBytes& top) noexcept
{
    blendModeChannelBlend<blendModeHardLightValue>(destination, bottom, top, nullptr);
}

uint32_t blendPixelColorDodge(uint32_t bottom, uint32_t top) noexcept
{
    // Returns the bottom's alpha with dodged colours; the top's alpha has no effect.
    return blendModeBlendPixelChannels<blendModeColorDodgeValue>(bottom, top);
}

uint32_t blendPixelColorBurn(uint32_t bottom, uint32_t top) noexcept
{
    // Uses the subtracting burn, so its colours differ from those blendColorBurn produces for the
    // same pair.
    return blendModeBlendPixelChannels<blendModeColorBurnPixelChannel>(bottom, top);
}

void blendLinearLight(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                      const SxImageRgbaBytes& top) noexcept
{
    if (! blendModeHasPixels(destination) || ! blendModeHasPixels(bottom))
        return;
    const SxPixelSpan span = blendModeSpanOf(std::min(destination.width, bottom.width),
                                    std::min(destination.height, bottom.height), nullptr);
    const uint8_t* dodgeTable = blendModeTableOf<blendModeColorDodgeValue>();
    // This is the subtracting burn of blendPixelColorBurn. Its table is separate from the one
    // blendColorBurn uses.
    const uint8_t* burnTable = blendModeTableOf<blendModeColorBurnPixelChannel>();
    blendModeOverStepRows(destination, bottom, top, span, false,
                 [dodgeTable, burnTable](const uint8_t* t, const uint8_t* b, int* v)
                 {
                     // The one-pixel dodge and burn, each scaled by the top's alpha
                     // as mixPixelTowardColour from transparent black scales them.
                     const float topCover = blendModeProductOver255(t[0]);
                     for (int c = 0; c < 3; ++c)
                     {
                         const int index = (t[c + 1] << 8) | b[c + 1];
                         const float dodge = truncToByte((float) dodgeTable[index] * topCover);
                         const float burn = truncToByte((float) burnTable[index] * topCover);
                         // The top's own channel picks the side: dark values lean to burn, bright
                         // ones to dodge. For an opaque top with t = 128 and b = 200, burn is
                         // about 172 and dodge 255, which crossfade to about 213. The common step
                         // weighs by the top's alpha again, so a partial alpha counts both here
                         // and there.
                         const float weight = blendModeProductOver255(t[c + 1]);
                         v[c] = ((int) (burn * (1.0f - weight) + dodge * weight)) & 0xff;
                     }
                 });
}

// --- Further blends --------------------------------------------------------------

void blendLuminosityOverTop(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                            const SxImageRgbaBytes& top) noexcept
{
    blendModeThreeImageLoop(destination, bottom, top,
                   [](uint8_t* d, const uint8_t* b, const uint8_t* t)
                   {
                       uint8_t rgb[4];
                       blendModeLuminosityRecombination(b, t, rgb);
                       // Where the bottom is opaque the recombined colour shows; where it is
                       // transparent the top's own colour remains. The destination's old content
                       // is not used, and its alpha becomes the top's.
                       const float bottomCover = (float) b[0] / 255.0f;
                       for (int c = 1; c <= 3; ++c)
                           d[c] = blendModeMixBytes(t[c], rgb[c], bottomCover);
                       d[0] = t[0];
                   });
}

void blendLuminosityIntoDestination(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                                    const SxImageRgbaBytes& top) noexcept
{
    blendModeThreeImageLoop(destination, bottom, top,
                   [](uint8_t* d, const uint8_t* b, const uint8_t* t)
                   {
                       uint8_t rgb[4];
                       blendModeLuminosityRecombination(b, t, rgb);
                       const float bottomCover = (float) b[0] / 255.0f;
                       const float topCover = (float) t[0] / 255.0f;
                       // Two mixes are nested. The inner one is the colour blendLuminosityOverTop
                       // would give, and the outer one lays it over the destination's old colour
                       // by the top's alpha, so a transparent top changes nothing.
                       for (int c = 1; c <= 3; ++c)
                           d[c] = blendModeMixBytes(d[c], blendModeMixBytes(t[c], rgb[c], bottomCover), topCover);
                       // The alpha moves toward the bottom's, not the top's; the top's alpha only
                       // says how far.
                       d[0] = blendModeMixBytes(d[0], b[0], topCover);
                   });
}

void blendColorIntoDestination(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                               const SxImageRgbaBytes& top) noexcept
{
    blendModeThreeImageLoop(destination, bottom, top,
                   [](uint8_t* d, const uint8_t* b, const uint8_t* t)
                   {
                       uint8_t bh[4], rgb[4];
                       toHls(b, bh);
                       toHls(t, rgb);
                       // rgb starts as the top in HLS and only its hue is replaced, so lightness
                       // and saturation stay the top's. The bottom's alpha does not weigh the
                       // colour here; it only feeds the destination's alpha below.
                       rgb[1] = bh[1];
                       hlsToRgbPixel(rgb);
                       const float topCover = (float) t[0] / 255.0f;
                       for (int c = 1; c <= 3; ++c)
                           d[c] = blendModeMixBytes(d[c], rgb[c], topCover);
                       d[0] = blendModeMixBytes(d[0], b[0], topCover);
                   });
}

void screenColourOnto(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, uint32_t colour) noexcept
{
    if (! blendModeHasPixels(destination) || ! blendModeHasPixels(source))
        return;
    uint8_t k[4];
    blendModeUnpackBytes(colour, k);
    // The colour's own alpha sets the strength, so an alpha of 0 leaves the destination as it was.
    const float cover = (float) k[0] / 255.0f;
    const int w = std::min(destination.width, source.width), h = std::min(destination.height, source.height);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            uint8_t* d = blendModePixelAt(destination, x, y);
            const uint8_t* s = blendModePixelAt(source, x, y);
            for (int c = 1; c <= 3; ++c)
                d[c] = blendModeMixBytes(d[c], blendModeScreenValue(k[c], s[c]), cover);
            // Pulls the alpha toward the colour's alpha by that same share. An old alpha of 100
            // with a colour alpha of 128 becomes about 114, so this can also lower an alpha.
            d[0] = blendModeMixBytes(d[0], k[0], cover);
        }
    }
}

void screenMask(SxImageAlphaByte& destination, const SxImageAlphaByte& bottom, const SxImageAlphaByte& top) noexcept
{
    // Screening with 0 returns the bottom, so outside the top mask the bottom passes through
    // unchanged.
    blendModeThreeMaskLoop(destination, bottom, top, blendModeScreenValue);
}

void hardLightMask(SxImageAlphaByte& destination, const SxImageAlphaByte& bottom,
                   const SxImageAlphaByte& top) noexcept
{
    // The top decides the branch and reads as 0 outside its bounds, which yields 0 there, so a
    // smaller top mask clears the rest of the shared area.
    blendModeThreeMaskLoop(destination, bottom, top, blendModeHardLightValue);
}

void multiplyMask(SxImageAlphaByte& destination, const SxImageAlphaByte& bottom, const SxImageAlphaByte& top) noexcept
{
    // Clears the area outside the top as hardLightMask does. Because the product is divided by
    // 256, a top of 255 still lowers each non-zero bottom value by one.
    blendModeThreeMaskLoop(destination, bottom, top, blendModeMultiplyValue);
}

void lightenMask(SxImageAlphaByte& image, const SxImageAlphaByte& bottom, const SxImageAlphaByte& top,
                 float factor) noexcept
{
    if (! blendModeHasPixels(image) || ! blendModeHasPixels(bottom))
        return;
    const int w = std::min(image.width, bottom.width), h = std::min(image.height, bottom.height);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const int t = readMask(top, x, y);
            const int v = std::max((int) blendModeByteAt(bottom, x, y), (int) truncToByte((float) t * factor));
            // Maps 0 to 255 onto 0 to 256, so the shift by 8 below can replace the old value
            // completely: for t = 255, k is 256 and the result is v. For t = 0 the old value
            // stays, which also covers positions outside the top.
            const int k = (int) ((float) t / 255.0f * 256.0f);
            uint8_t& old = blendModeByteAt(image, x, y);
            // The 127 rounds to the nearest value. With k = 128, v = 200 and old = 100, this is
            // 38527 >> 8 = 150.
            old = (uint8_t) ((k * v + (256 - k) * old + 127) >> 8);
        }
    }
}

void compositeNormalIntoDestination(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                                    const SxImageRgbaBytes& top) noexcept
{
    blendModeThreeImageLoop(destination, bottom, top,
                   [](uint8_t* d, const uint8_t* b, const uint8_t* t)
                   {
                       const float ta = t[0];
                       // This is the bottom's part that shows past the top, in units of 0 to 255.
                       // With both alphas at 128 it is 63.75, and the combined alpha a is 191.75.
                       const float bottomShare = (255.0f - ta) * (float) b[0] / 255.0f;
                       const float a = ta + bottomShare;
                       // With nothing in either layer the destination keeps its pixel, and the
                       // division by a below is avoided.
                       if (a <= 0.0f)
                           return;
                       const float cover = a / 255.0f;
                       for (int c = 1; c <= 3; ++c)
                       {
                           const float over = ((float) t[c] * ta + (float) b[c] * bottomShare) / a;
                           // The bottom and top are first merged into one colour, then that colour
                           // is laid over the destination's old one by the merged alpha.
                           d[c] = truncToByte((float) d[c] * (1.0f - cover) + over * cover);
                       }
                       // The target a is also the weight, so a destination alpha of 0 with a =
                       // 191.75 ends near 144, not at 191.
                       d[0] = truncToByte((float) d[0] * (1.0f - cover) + a * cover);
                   });
}

void colorBurnThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageAlphaByte& mask, float opacity, const SxRect* region) noexcept
{
    if (! blendModeHasPixels(destination) || ! blendModeHasPixels(source) || ! blendModeHasPixels(mask))
        return;
    const int w = std::min({ destination.width, source.width, mask.width });
    const int h = std::min({ destination.height, source.height, mask.height });
    const SxPixelSpan span = blendModeSpanOf(w, h, region);
    for (int y = span.top; y <= span.bottom; ++y)
    {
        for (int x = span.left; x <= span.right; ++x)
        {
            const int m = blendModeByteAt(mask, x, y);
            const uint8_t* s = blendModePixelAt(source, x, y);
            uint8_t* d = blendModePixelAt(destination, x, y);
            d[0] = s[0];
            // The mask byte takes the top's place in the burn: 0 gives black, and brighter values
            // darken less. Opacity then mixes between the source colour and the burned one, and
            // the destination's old colour is not used.
            for (int c = 1; c <= 3; ++c)
                d[c] = blendModeMixBytes(s[c], m == 0 ? 0 : blendModeColorBurnValue(m, s[c]), opacity);
        }
    }
}

void dodgePixelByColour(uint8_t* pixel, uint32_t colour) noexcept
{
    uint8_t k[4];
    blendModeUnpackBytes(colour, k);
    // The divisor is at least 1 because k[c] is a byte. Neither the colour's alpha nor the pixel's
    // takes part.
    for (int c = 1; c <= 3; ++c)
        pixel[c] = (uint8_t) std::min(255, pixel[c] * 256 / (256 - k[c]));
}

void dodgePixelByAlpha(uint8_t* pixel, uint32_t colour) noexcept
{
    // The low byte is the packed colour's alpha. It dodges all three channels by the same amount:
    // 128 doubles them, so 100 becomes 200.
    const int a = (int) (colour & 0xff);
    for (int c = 1; c <= 3; ++c)
        pixel[c] = (uint8_t) std::min(255, pixel[c] * 256 / (256 - a));
}

void blendLinearBurnIntoDestination(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                                    const SxImageRgbaBytes& top) noexcept
{
    blendModeThreeImageLoop(destination, bottom, top,
                   [](uint8_t* d, const uint8_t* b, const uint8_t* t)
                   {
                       const float cover = (float) t[0] / 255.0f;
                       // Adds the two bytes and takes off 255, with 0 as the floor: 200 and 100
                       // give 45. The top's alpha then sets how far the destination's old colour
                       // moves toward that. The bottom's alpha is not used and the destination's
                       // alpha stays.
                       for (int c = 1; c <= 3; ++c)
                           d[c] = blendModeMixBytes(d[c], std::max(0, t[c] + b[c] - 255), cover);
                   });
}

void multiplyByColourThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                 const SxImageAlphaByte& mask, uint32_t colour) noexcept
{
    if (! blendModeHasPixels(destination) || ! blendModeHasPixels(source) || ! blendModeHasPixels(mask))
        return;
    uint8_t k[4];
    blendModeUnpackBytes(colour, k);
    const int w = std::min({ destination.width, source.width, mask.width });
    const int h = std::min({ destination.height, source.height, mask.height });
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // The mask and the colour's alpha multiply into one strength. It only moves the three
            // colours; the destination's alpha is left alone.
            const float cover = (float) mul255(blendModeByteAt(mask, x, y), k[0]) / 255.0f;
            const uint8_t* s = blendModePixelAt(source, x, y);
            uint8_t* d = blendModePixelAt(destination, x, y);
            for (int c = 1; c <= 3; ++c)
                d[c] = blendModeMixBytes(d[c], mul255(s[c], k[c]), cover);
        }
    }
}

void multiplyThroughMasks(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageAlphaByte& mask, const SxImageAlphaByte* secondMask, float opacity) noexcept
{
    if (! blendModeHasPixels(destination) || ! blendModeHasPixels(source) || ! blendModeHasPixels(mask))
        return;
    int w = std::min({ destination.width, source.width, mask.width });
    int h = std::min({ destination.height, source.height, mask.height });
    // A null second mask means full strength everywhere, whereas one that is passed but has no
    // pixels stops the whole operation.
    if (secondMask != nullptr)
    {
        if (! blendModeHasPixels(*secondMask))
            return;
        w = std::min(w, secondMask->width);
        h = std::min(h, secondMask->height);
    }

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            float strength = opacity;
            if (secondMask != nullptr)
            {
                const int second = blendModeByteAt(*secondMask, x, y);
                // Skipping here leaves the destination pixel fully untouched, alpha included. That
                // differs from a strength of 0, which would copy the source pixel into it.
                if (second == 0)
                    continue;
                strength *= (float) second / 255.0f;
            }
            const int m = blendModeByteAt(mask, x, y);
            const uint8_t* s = blendModePixelAt(source, x, y);
            uint8_t* d = blendModePixelAt(destination, x, y);
            d[0] = s[0];
            for (int c = 1; c <= 3; ++c)
            {
                // The first mask is the multiplier, so 0 means black, not no effect. A source of
                // 200 with m = 128 gives 100, and at a strength of 0.5 the stored value is 150.
                const int v = mul255(s[c], m);
                // At full strength the product is stored directly, which skips a float mix that
                // could only return the same value.
                d[c] = strength != 1.0f ? blendModeMixBytes(s[c], v, strength) : (uint8_t) v;
            }
        }
    }
}

void multiplyThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageAlphaByte& mask, float opacity) noexcept
{
    multiplyThroughMasks(destination, source, mask, nullptr, opacity);
}

void multiplyImageThroughMask(SxImageRgbaBytes& image, const SxImageRgbaBytes& other, const SxImageAlphaByte& mask,
                              float opacity) noexcept
{
    if (! blendModeHasPixels(image) || ! blendModeHasPixels(other) || ! blendModeHasPixels(mask))
        return;
    const int w = std::min({ image.width, other.width, mask.width });
    const int h = std::min({ image.height, other.height, mask.height });
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const int m = blendModeByteAt(mask, x, y);
            // Here a mask of 0 means no effect, unlike in multiplyThroughMasks, where it blackens.
            if (m == 0)
                continue;
            const uint8_t* o = blendModePixelAt(other, x, y);
            uint8_t* p = blendModePixelAt(image, x, y);
            // The other image's alpha, the mask and the opacity combine into the weight, while its
            // colours are the multiplier. The image is changed in place and keeps its alpha.
            const float cover = (float) mul255(o[0], m) / 255.0f * opacity;
            for (int c = 1; c <= 3; ++c)
                p[c] = blendModeMixBytes(p[c], mul255(p[c], o[c]), cover);
        }
    }
}

void blendGreyLinearLight(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                          const SxImageRgbaBytes& top, float opacity) noexcept
{
    blendModeThreeImageLoop(destination, bottom, top,
                   [opacity](uint8_t* d, const uint8_t* b, const uint8_t* t)
                   {
                       // One grey level stands in for all three top channels, so the top
                       // influences brightness but brings no hue of its own.
                       const int grey = (t[1] + t[2] + t[3]) / 3;
                       const float weight = (float) grey / 255.0f;
                       const float cover = opacity * (float) t[0] / 255.0f;
                       d[0] = b[0];
                       for (int c = 1; c <= 3; ++c)
                       {
                           const int burn = blendModeColorBurnPixelChannel(grey, b[c]);
                           const int dodge = blendModeColorDodgeValue(grey, b[c]);
                           const int crossfaded = truncToByte((float) burn * (1.0f - weight) + (float) dodge * weight);
                           const int averaged = (crossfaded + b[c]) / 2;
                           // The averaged value acts as the soft light's top. For grey = 128 and b
                           // = 200, burn is about 172 and dodge 255, crossfaded about 213,
                           // averaged 206, and the soft light 226. The cover then mixes that with
                           // the bottom, so a transparent top or an opacity of 0 gives the
                           // bottom's colours.
                           d[c] = blendModeMixBytes(b[c], blendModeSoftLightValue(averaged, b[c]), cover);
                       }
                   });
}

void weightedChannelsToMask(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, float redWeight,
                            float greenWeight, float blueWeight, const SxRect* region) noexcept
{
    if (! blendModeHasPixels(mask) || ! blendModeHasPixels(image))
        return;
    const SxPixelSpan span = blendModeSpanOf(std::min(mask.width, image.width), std::min(mask.height, image.height), region);
    for (int y = span.top; y <= span.bottom; ++y)
    {
        for (int x = span.left; x <= span.right; ++x)
        {
            const uint8_t* p = blendModePixelAt(image, x, y);
            // Alpha is ignored, so transparent pixels count by their stored colour. Weights that
            // are not negative and add up to at most 1 keep the sum within a byte.
            blendModeByteAt(mask, x, y) = truncToByte((float) p[1] * redWeight + (float) p[2] * greenWeight
                                              + (float) p[3] * blueWeight);
        }
    }
}

void blendBurnDodgeSplit(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                         const SxImageRgbaBytes& top) noexcept
{
    blendModeThreeImageLoop(destination, bottom, top,
                   [](uint8_t* d, const uint8_t* b, const uint8_t* t)
                   {
                       for (int c = 1; c <= 3; ++c)
                       {
                           const int bv = b[c], tv = t[c];
                           // The sum can reach 256 only with tv at least 1, so this division never
                           // meets a zero. The quotient stays below 128, so results here are at
                           // least 128, while the last branch gives at most 128. For example, 200
                           // and 200 give 255 - 35 = 220, and bv = 50 with tv = 100 gives 12800 /
                           // 205, about 62.
                           if (bv + tv >= 256)
                               d[c] = (uint8_t) blendModeClampByte(255 - (int) ((float) ((255 - bv) * 128) / (float) tv));
                           else if (bv == 255)
                               d[c] = 0; // only reached with a top of 0: the formula's limit there
                           else
                               d[c] = truncToByte((float) (tv * 128) / (float) (255 - bv));
                       }
                       d[0] = t[0];
                   });
}

void hardLightColourOnPixel(uint8_t* destination, uint32_t colour, const uint8_t* pixel) noexcept
{
    uint8_t k[4], out[4];
    blendModeUnpackBytes(colour, k);
    // The colour takes the top's role, so each of its channels decides whether the pixel is
    // multiplied or screened.
    for (int c = 1; c <= 3; ++c)
        out[c] = (uint8_t) blendModeHardLightValue(k[c], pixel[c]);
    // The two alphas multiply, so 128 with 128 gives 64. The blended colour then goes onto the
    // destination as a single pixel with that alpha.
    out[0] = (uint8_t) (pixel[0] * k[0] / 255);
    compositePixelOver(destination, blendModePackBytes(out));
}

void softGlow(SxImageRgbaBytes& image, const SxImageRgbaBytes& source)
{
    if (! blendModeHasPixels(image) || ! blendModeHasPixels(source))
        return;
    // image serves as the working layer from here on, so source has to be a different image: the
    // last step still needs its original pixels as the bottom.
    mixChannelsToGray(image, source, 0.33f, 0.34f, 0.33f, 1.0f, nullptr);
    image.invertColours();
    // The blur grows with the longer side, 10 for 1024 pixels and 20 for 2048, so the look does
    // not depend on the resolution.
    boxBlur(image, (float) std::max(image.width, image.height) / 1024.0f * 10.0f);
    // The blurred layer is both the top and the destination. That works because the common step
    // reads each top pixel before it writes to the same place.
    blendSoftLight(image, source, image, nullptr);
}

void shiftHue(SxImageRgbaBytes& image, float amount) noexcept
{
    if (! blendModeHasPixels(image) || ! std::isfinite(amount))
        return;
    // The clamp keeps the conversion to an integer defined for huge amounts. One hundredth is one
    // hue step, so an amount of 2.55 is a full turn.
    const long long steps = (long long) std::clamp(amount * 100.0f, -1.0e9f, 1.0e9f);
    // In C++ the remainder of a negative number is negative, so 255 is added and the remainder
    // taken again. An amount of -0.5 gives -50 steps and a shift of 205.
    const int shift = (int) (((steps % 255) + 255) % 255);
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.getRow(y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            rgbToHlsPixel(p);
            // Hue runs on a circle of 255 steps, so 200 shifted by 100 wraps to 45 and a stored
            // hue of 255 counts as 0.
            p[1] = (uint8_t) ((p[1] + shift) % 255);
            hlsToRgbPixel(p);
        }
    }
}

namespace
{
    std::array<uint8_t, 256> blendModeGammaTable(float exponent) noexcept
    {
        std::array<uint8_t, 256> table {};
        // Works on a 0 to 1 scale, so 255 maps to itself for any finite exponent. An exponent of 2
        // takes 128 to about 64; exponents above 1 darken and those between 0 and 1 brighten.
        for (int v = 0; v < 256; ++v)
            table[(size_t) v] = truncToByte(std::pow((double) v / 255.0, (double) exponent) * 255.0);
        return table;
    }
}

void applyGammaMask(SxImageAlphaByte& mask, float exponent) noexcept
{
    // An infinite or NaN exponent leaves the mask unchanged, since no usable table could be made
    // from it.
    if (! blendModeHasPixels(mask) || ! std::isfinite(exponent))
        return;
    const auto table = blendModeGammaTable(exponent);
    for (int y = 0; y < mask.height; ++y)
    {
        uint8_t* row = mask.getRowPointer(y);
        for (int x = 0; x < mask.width; ++x)
            row[x] = table[row[x]];
    }
}

void applyGamma(SxImageRgbaBytes& image, float exponent) noexcept
{
    if (! blendModeHasPixels(image) || ! std::isfinite(exponent))
        return;
    const auto table = blendModeGammaTable(exponent);
    for (int y = 0; y < image.height; ++y)
    {
        // The table is applied to the three colours only, so the alpha keeps its value.
        uint8_t* p = image.getRow(y);
        for (int x = 0; x < image.width; ++x, p += 4)
            for (int c = 1; c <= 3; ++c)
                p[c] = table[p[c]];
    }
}

void darkenWithOpacity(SxImageRgbaBytes& image, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                       float opacity) noexcept
{
    if (! blendModeHasPixels(image) || ! blendModeHasPixels(a) || ! blendModeHasPixels(b))
        return;
    const int w = std::min({ image.width, a.width, b.width });
    const int h = std::min({ image.height, a.height, b.height });
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* pa = blendModePixelAt(a, x, y);
            const uint8_t* pb = blendModePixelAt(b, x, y);
            // The result is gathered in a local pixel and written at the end, so image may be the
            // same object as a or b.
            uint8_t out[4];
            out[0] = pa[0];
            for (int c = 1; c <= 3; ++c)
                out[c] = blendModeMixBytes(pa[c], std::min(pa[c], pb[c]), opacity);
            std::memcpy(blendModePixelAt(image, x, y), out, 4);
        }
    }
}

void blendGlow(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top) noexcept
{
    blendModeThreeImageLoop(destination, bottom, top,
                   [](uint8_t* d, const uint8_t* b, const uint8_t* t)
                   {
                       for (int c = 1; c <= 3; ++c)
                           d[c] = (uint8_t) (b[c] == 255 ? 255 : std::min(255, t[c] * t[c] / (255 - b[c])));
                       d[0] = t[0];
                   });
}

int histogramPercentile(const int* counts256, int n) noexcept
{
    if (counts256 == nullptr)
        return 0;
    // Summed in 64 bits, since the total of 256 int counts can exceed an int.
    long long running = 0;
    for (int v = 0; v < 256; ++v)
    {
        running += counts256[v];
        // n is a number of entries, not a percentage. With 10 entries at value 3 and 5 at value 7,
        // n = 11 returns 7. If the histogram holds fewer than n entries the loop runs out and the
        // result is 0.
        if (running >= n)
            return v;
    }
    return 0;
}

namespace
{
    // One channel's window histogram with the median kept up to date as
    // values enter and leave: median is the first value whose running count
    // reaches the target, below the count of values under it.
    struct blendModeRunningMedian
    {
        int counts[256];
        int median = 0;
        int below = 0;

        void reset() noexcept
        {
            std::memset(counts, 0, sizeof(counts));
            median = 0;
            below = 0;
        }

        void add(int v) noexcept
        {
            ++counts[v];
            // below has to follow each change under the median, or find would start from a wrong
            // count. Values equal to the median change only their own bin.
            if (v < median)
                ++below;
        }

        void remove(int v) noexcept
        {
            --counts[v];
            if (v < median)
                --below;
        }

        int find(int target) noexcept
        {
            // Starts from the last answer and moves up while too few values are counted, then down
            // while the values below already reach the target. With two entries at 10, two at 20
            // and a target of 3, it stops at 20 with below = 2. Neighbouring windows differ by a
            // column or two, so the walk is usually short.
            while (median < 255 && below + counts[median] < target)
                below += counts[median++];
            while (median > 0 && below >= target)
                below -= counts[--median];
            return median;
        }
    };

    void blendModeMedianRows(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int r)
    {
        const int sw = source.width, sh = source.height;
        const int w = std::min(destination.width, sw), h = std::min(destination.height, sh);
        std::vector<blendModeRunningMedian> channels(4);
        std::vector<uint8_t> outRow((size_t) w * 4);

        for (int y = 0; y < h; ++y)
        {
            // At the edges the window is cut off, not padded, so border pixels take the median of
            // fewer values.
            const int firstRow = std::max(0, y - r), lastRow = std::min(sh - 1, y + r);
            const int rows = lastRow - firstRow + 1;
            // Adds or removes one column of the window in all four histograms. It uses the row
            // range of the current y, so a column may only be removed within the same y in which
            // it was added; the histograms are therefore reset for each row.
            auto column = [&](int x, bool adding)
            {
                for (int row = firstRow; row <= lastRow; ++row)
                {
                    const uint8_t* p = source.getRow(row) + (size_t) x * 4;
                    for (int c = 0; c < 4; ++c)
                    {
                        if (adding)
                            channels[(size_t) c].add(p[c]);
                        else
                            channels[(size_t) c].remove(p[c]);
                    }
                }
            };

            for (auto& channel : channels)
                channel.reset();
            int columns = 0;
            // Loads columns 0 to r - 1 only, because the main loop adds column x + r before it
            // takes each median. For r = 1, column 0 is loaded here, x = 0 adds column 1, and x =
            // 2 adds column 3 and drops column 0.
            for (int x = 0; x < std::min(r, sw); ++x, ++columns)
                column(x, true);

            for (int x = 0; x < w; ++x)
            {
                if (x + r < sw)
                {
                    column(x + r, true);
                    ++columns;
                }
                if (x - r - 1 >= 0)
                {
                    column(x - r - 1, false);
                    --columns;
                }
                // The rank of the middle value, counted from 1: the 5th of 9 values in a full
                // window with r = 1, and the 2nd of 4 in a corner, so even counts take the lower
                // middle.
                const int target = (columns * rows + 1) / 2;
                // Each channel, alpha included, gets its own median, so the output may combine
                // bytes from different source pixels.
                for (int c = 0; c < 4; ++c)
                    outRow[(size_t) x * 4 + (size_t) c] = (uint8_t) channels[(size_t) c].find(target);
            }
            // Later rows still read source rows above them, so destination and source must not be
            // the same image; the caller clones the source in that case.
            std::memcpy(destination.getRow(y), outRow.data(), (size_t) w * 4);
        }
    }
}

void medianFilterRgbaClipped(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius)
{
    if (! blendModeHasPixels(destination) || ! blendModeHasPixels(source))
        return;

    // Rounds half up, so 1.5 becomes 2 and anything below 0.5 becomes 0. The comparison below also
    // turns a NaN radius into 0.
    const float rounded = radius + 0.5f;
    const long long r = rounded >= 1.0f ? (long long) std::min(rounded, 1.0e9f) : 0;
    // A window too large for the image gives a plain copy: at 20 pixels wide, r = 6 is still
    // filtered and r = 7 is not. r is 64 bits wide so that tripling the capped value does not
    // overflow.
    if (r == 0 || 3 * r > source.width || 3 * r > source.height)
    {
        if (&destination != &source)
            destination.copyPixelsFrom(source);
        return;
    }

    if (&destination == &source)
    {
        std::unique_ptr<SxImageRgbaBytes> copy(source.clone());
        // If the working copy cannot be made, the image stays unfiltered.
        if (copy == nullptr || ! copy->isValid())
            return;
        blendModeMedianRows(destination, *copy, (int) r);
        return;
    }
    blendModeMedianRows(destination, source, (int) r);
}

void invertBrightChannels(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept
{
    if (! blendModeHasPixels(destination) || ! blendModeHasPixels(source))
        return;
    const int w = std::min(destination.width, source.width), h = std::min(destination.height, source.height);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            uint8_t p[4];
            std::memcpy(p, blendModePixelAt(source, x, y), 4);
            for (int c = 1; c <= 3; ++c)
                if (p[c] >= 128)
                    p[c] = (uint8_t) (255 - p[c]);
            std::memcpy(blendModePixelAt(destination, x, y), p, 4);
        }
    }
}
