/*
 * Checks pixel compositing, mixing, alpha changes, conversions, quarter turns and rectangle copies
 * on small rasters whose bytes can be worked out by hand. Helpers build one-colour rasters and
 * masks, an operation changes the destination in place, and the result is read back as four bytes
 * with alpha first. Tables of single pixels pin down the arithmetic, while large sweeps compare
 * whole-row results with a per-pixel reference. The bounds tests at the end run one shared list of
 * rect operations against missing, oversized and empty areas. Two arithmetic rules appear and
 * round differently: an integer one for plain over, and a double-precision one wherever a mask
 * gives a coverage.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace
{
    using ArgbBytes = std::array<uint8_t, 4>;   // alpha, red, green, blue

    // Alpha goes into the lowest eight bits and blue into the highest, so the tests get a pixel's
    // alpha with & 0xff and its colours with & 0xffffff00. For example { 128, 255, 0, 0 } packs to
    // 0x0000ff80. The casts come before the shifts because a byte of 128 or more shifted by 24
    // would not fit a signed int.
    uint32_t packBytes(const ArgbBytes& b)
    {
        return (uint32_t) b[0] | ((uint32_t) b[1] << 8) | ((uint32_t) b[2] << 16) | ((uint32_t) b[3] << 24);
    }

    // The inverse of packBytes for a pixel stored in a raster: b[0] is alpha again. Expectations
    // are written in this order, so they don't depend on how the packed integer is laid out.
    ArgbBytes bytesAt(const SxImageRgbaBytes& image, int x, int y)
    {
        ArgbBytes b {};
        image.getPixelBytes(b.data(), x, y);
        return b;
    }

    std::string describe(const ArgbBytes& b)
    {
        return "(" + std::to_string(b[0]) + ", " + std::to_string(b[1]) + ", " + std::to_string(b[2]) + ", "
             + std::to_string(b[3]) + ")";
    }

    SxImageRgbaBytes filled(int w, int h, const ArgbBytes& b)
    {
        SxImageRgbaBytes image(w, h);
        image.fill(packBytes(b));
        return image;
    }

    // A mask with the same coverage everywhere. The memset relies on the mask rows lying back to
    // back with no padding, one byte per pixel; the size_t cast makes the product size_t rather
    // than int.
    SxImageAlphaByte maskOf(int w, int h, uint8_t value)
    {
        SxImageAlphaByte mask(w, h);
        std::memset(mask.pixels, value, (size_t) w * h);
        return mask;
    }

    // Every source alpha 0..255 against a spread of destination pixels.
    void fillAlphaSweep(SxImageRgbaBytes& source, SxImageRgbaBytes& dest)
    {
        // Alpha follows the column, so the source must be 256 wide to pass through all alphas.
        // With four rows the destination alpha is 0, 85, 170 and 255, which includes both ends.
        // Colour values that exceed a byte simply wrap, which gives variety without a random
        // generator.
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
            {
                source.setPixel(packBytes({ (uint8_t) x, (uint8_t) (x * 7 + y), (uint8_t) (255 - x), (uint8_t) (y * 60) }), x, y);
                dest.setPixel(packBytes({ (uint8_t) (y * 85), (uint8_t) (x * 3), (uint8_t) (y * 40 + x), (uint8_t) (x ^ 0x55) }), x, y);
            }
    }

    // One line of a pixel table. The order here is source, then destination, while the operation
    // passed to expectPixelCases takes the destination first.
    struct PixelCase
    {
        const char* what;
        ArgbBytes source, dest, expected;
    };

    void expectPixelCases(const std::vector<PixelCase>& cases,
                          const std::function<void(SxImageRgbaBytes& dest, const SxImageRgbaBytes& source)>& operation)
    {
        // Rasters are built afresh for each case, because the operation writes its result into
        // dest and would otherwise feed one case into the next. EXPECT rather than ASSERT lets the
        // remaining cases run after a mismatch, and the message names the case that failed.
        for (const auto& c : cases)
        {
            auto source = filled(1, 1, c.source);
            auto dest = filled(1, 1, c.dest);
            operation(dest, source);
            EXPECT_EQ(bytesAt(dest, 0, 0), c.expected)
                << c.what << ": got " << describe(bytesAt(dest, 0, 0)) << ", expected " << describe(c.expected);
        }
    }
}

// --- The integer over rule -------------------------------------------------------

TEST(SxCompositing, OverFollowsTheIntegerRule)
{
    // The weights can be followed by hand. Alpha 128 over opaque leaves 127 for the destination,
    // so red gives 128 and green 127. For 100 over 50 the new alpha is 100 + 50 x 155 / 255 =
    // 130.4, stored as 130, and red comes to about 176.7, stored as 176. A transparent destination
    // must not tint the result, so the source colours have to survive unchanged even at a small
    // alpha such as 41.
    expectPixelCases(
        {
            { "alpha 0 leaves the destination", { 0, 255, 255, 255 }, { 200, 1, 2, 3 }, { 200, 1, 2, 3 } },
            { "alpha 255 copies all four bytes", { 255, 9, 8, 7 }, { 10, 1, 2, 3 }, { 255, 9, 8, 7 } },
            { "128 over opaque: red 255 over 0", { 128, 255, 0, 0 }, { 255, 0, 255, 0 }, { 255, 128, 127, 0 } },
            { "128 over transparent: source colours", { 128, 10, 20, 30 }, { 0, 200, 200, 200 }, { 128, 10, 20, 30 } },
            { "100 over 50", { 100, 200, 0, 255 }, { 50, 100, 0, 255 }, { 130, 176, 0, 255 } },
            { "41 over transparent keeps the colours exactly", { 41, 1, 7, 8 }, { 0, 90, 90, 90 }, { 41, 1, 7, 8 } },
            { "nearly nothing shows through", { 254, 1, 2, 3 }, { 1, 250, 250, 250 }, { 254, 1, 2, 3 } },
        },
        [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { d.compositeOver(s); });
}

// The reference is compositePixelOver applied to one pixel at a time, so a difference points at
// the code that handles a row in wide steps and not at the rule. Source alpha is the column and
// destination alpha the row, which makes all 65536 pairs occur once per opacity.
TEST(SxCompositing, WholeRowsGiveTheSinglePixelResultForEveryAlphaPair)
{
    // Every source alpha (column) against every destination alpha (row), with
    // colours that vary too; rows are composited whole, pixels one by one.
    SxImageRgbaBytes source(256, 256), dest(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            source.setPixel(packBytes({ (uint8_t) x, (uint8_t) (x * 7 + y), (uint8_t) (255 - y), (uint8_t) (x ^ y) }), x, y);
            dest.setPixel(packBytes({ (uint8_t) y, (uint8_t) (y * 3 + x), (uint8_t) (x + 31), (uint8_t) (255 - x) }), x, y);
        }

    struct Case { float opacity; int opacityByte; };
    // The byte is opacity x 255 with the fraction dropped: 0.5 gives 127.5 and so 127, and 0.999
    // gives 254.7 and so 254. A change to rounding in compositeOverWithOpacity would break these
    // cases.
    const Case cases[] = { { 1.0f, 255 }, { 0.5f, 127 }, { 0.2f, 51 }, { 0.999f, 254 } };
    for (const auto& c : cases)
    {
        // From column 1, so rows end in a part shorter than the wide steps.
        const SxRect fromColumnOne(1, 0, 255, 255);
        // Every opacity starts again from dest, which must itself stay untouched because the inner
        // loop reads the original destination pixel from it.
        SxImageRgbaBytes whole(dest);
        if (c.opacity == 1.0f)
            whole.compositeOver(source, fromColumnOne);
        else
            whole.compositeOverWithOpacity(source, c.opacity, fromColumnOne);

        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                // The source alpha scaled by the opacity byte, rounded as the rule rounds.
                const uint32_t sourcePixel = source.getPixel(x, y);
                // Divides by 255 with rounding to nearest, using only shifts. Alpha 128 with
                // opacity byte 127 gives 16256 + 128 = 16384, then (16384 + 64) >> 8 = 64,
                // matching 16256 / 255 = 63.75. With byte 255 the alpha comes back unchanged, so
                // the same line also serves the plain compositeOver case.
                const int t = (int) (sourcePixel & 0xff) * c.opacityByte + 128;
                const uint32_t scaledAlpha = (uint32_t) ((t + (t >> 8)) >> 8);
                ArgbBytes pixel = bytesAt(dest, x, y);
                // Column 0 lies outside the rect, so there the expected pixel is the destination
                // as it was. This also catches a row that starts one pixel too early.
                if (x > 0)
                    compositePixelOver(pixel.data(), (sourcePixel & 0xffffff00u) | scaledAlpha);
                // ASSERT ends the test at the first difference; with EXPECT one broken rule could
                // print tens of thousands of messages.
                ASSERT_EQ(bytesAt(whole, x, y), pixel) << "opacity " << c.opacity << " at " << x << ", " << y;
            }
    }
}

TEST(SxCompositing, OverWithOpacity)
{
    SxImageRgbaBytes source(256, 4), dest(256, 4);
    fillAlphaSweep(source, dest);

    // Three separate starting points with the same pixels. dest is kept as the unchanged reference
    // for opacity 0 here and again for the negative opacity below.
    SxImageRgbaBytes plain(dest), full(dest), none(dest);
    plain.compositeOver(source);
    full.compositeOverWithOpacity(source, 1.0f);
    none.compositeOverWithOpacity(source, 0.0f);
    EXPECT_TRUE(full.isEqualTo(plain)) << "opacity 1 is plain over, byte for byte";
    EXPECT_TRUE(none.isEqualTo(dest)) << "opacity 0 changes nothing";

    // At 0.5 the opacity byte is 127, not 128, hence red 127 over black. Over a transparent
    // destination only the alpha is scaled and the colours stay 40, 80, 120.
    expectPixelCases(
        {
            { "half of an opaque red over black", { 255, 255, 0, 0 }, { 255, 0, 0, 0 }, { 255, 127, 0, 0 } },
            { "half over transparent", { 255, 40, 80, 120 }, { 0, 0, 0, 0 }, { 127, 40, 80, 120 } },
        },
        [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { d.compositeOverWithOpacity(s, 0.5f); });

    // Opacities outside 0..1 are held to the nearest end.
    SxImageRgbaBytes above(dest), below(dest);
    // Without the limit, 1.5 would scale an alpha of 255 to 382, which doesn't fit a byte, and a
    // negative opacity would give a negative weight.
    above.compositeOverWithOpacity(source, 1.5f);
    below.compositeOverWithOpacity(source, -0.5f);
    EXPECT_TRUE(above.isEqualTo(plain));
    EXPECT_TRUE(below.isEqualTo(dest));
}

TEST(SxCompositing, PremultipliedOver)
{
    // Here the source colours already contain their alpha, so they are added as they are to the
    // destination scaled by 255 - alpha. A red of 100 at alpha 128 over black stays 100. A red of
    // 200 is more than its alpha allows: 200 + 255 x 127 / 255 = 327, which must stop at 255 and
    // not wrap to 71.
    expectPixelCases(
        {
            { "alpha 0 leaves the destination", { 0, 50, 50, 50 }, { 255, 1, 2, 3 }, { 255, 1, 2, 3 } },
            { "alpha 255 copies", { 255, 9, 8, 7 }, { 0, 1, 2, 3 }, { 255, 9, 8, 7 } },
            { "colours carry their alpha", { 128, 100, 0, 64 }, { 255, 0, 0, 0 }, { 255, 100, 0, 64 } },
            { "over-bright colours clamp", { 128, 200, 0, 0 }, { 255, 255, 0, 0 }, { 255, 255, 0, 0 } },
        },
        [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { d.compositePremultipliedOver(s); });
}

// The roles are swapped in this operation: the destination is the upper layer, its alpha is scaled
// by the opacity, and the source is placed beneath it. The result still goes into the destination.
TEST(SxCompositing, UnderWithOpacity)
{
    expectPixelCases(
        {
            { "transparent top shows the source", { 255, 10, 20, 30 }, { 0, 200, 0, 0 }, { 255, 10, 20, 30 } },
            { "opaque top stays, alpha 255", { 255, 10, 20, 30 }, { 255, 200, 0, 0 }, { 255, 200, 0, 0 } },
            { "top over transparent source", { 0, 10, 20, 30 }, { 128, 200, 0, 0 }, { 128, 200, 0, 0 } },
        },
        [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { d.compositeUnderWithOpacity(s, 1.0f); });

    // The top's alpha becomes 127, so red is 200 x 127 / 255 = 99.6 over black, stored as 99. The
    // total alpha stays 255 because the layer beneath is opaque.
    expectPixelCases(
        {
            { "half opacity top over opaque", { 255, 0, 0, 0 }, { 255, 200, 0, 0 }, { 255, 99, 0, 0 } },
        },
        [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { d.compositeUnderWithOpacity(s, 0.5f); });

    // Opacity 0 is not a no-op here, unlike in compositeOverWithOpacity. The top vanishes and the
    // destination must be replaced by the source, its alpha of 77 included.
    expectPixelCases(
        {
            { "opacity 0: the source alone", { 77, 1, 2, 3 }, { 255, 200, 0, 0 }, { 77, 1, 2, 3 } },
        },
        [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { d.compositeUnderWithOpacity(s, 0.0f); });
}

// --- The double-precision rule with a coverage -----------------------------------

TEST(SxCompositing, MaskedOver)
{
    struct Case { const char* what; uint8_t mask; ArgbBytes source, dest, expected; };
    // Coverage is mask x source alpha / 255. Mask 128 with an opaque source over an opaque
    // destination weighs 128 to 127, so red is (200 x 128 + 100 x 127) / 255 = 150.2, stored as
    // 150. Over a transparent destination the coverage becomes the alpha and the source colours
    // stay whole. A source alpha of 0 changes nothing even where the mask is 255.
    const Case cases[] = {
        { "mask 0 changes nothing", 0, { 255, 9, 9, 9 }, { 40, 1, 2, 3 }, { 40, 1, 2, 3 } },
        { "mask 255, opaque source: colours, alpha 255", 255, { 255, 10, 20, 30 }, { 0, 9, 9, 9 }, { 255, 10, 20, 30 } },
        { "mask 255 over opaque", 255, { 255, 10, 20, 30 }, { 255, 90, 90, 90 }, { 255, 10, 20, 30 } },
        { "mask 128 over opaque", 128, { 255, 200, 0, 255 }, { 255, 100, 255, 0 }, { 255, 150, 127, 128 } },
        { "mask 128 over transparent", 128, { 255, 200, 0, 255 }, { 0, 100, 255, 0 }, { 128, 200, 0, 255 } },
        { "source alpha scales the coverage", 255, { 0, 200, 0, 255 }, { 60, 1, 2, 3 }, { 60, 1, 2, 3 } },
    };
    for (const auto& c : cases)
    {
        auto source = filled(1, 1, c.source);
        auto dest = filled(1, 1, c.dest);
        dest.compositeOverMasked(source, maskOf(1, 1, c.mask));
        EXPECT_EQ(bytesAt(dest, 0, 0), c.expected) << c.what << ": got " << describe(bytesAt(dest, 0, 0));

        auto inverse = filled(1, 1, c.dest);
        // The complement of the mask, inverted again by the operation, gives the same coverage:
        // 255 - 128 = 127, and 255 - 127 = 128. Both variants can therefore share one expected
        // value.
        inverse.compositeOverInverseMasked(source, maskOf(1, 1, (uint8_t) (255 - c.mask)));
        EXPECT_EQ(bytesAt(inverse, 0, 0), c.expected) << "inverse mask, " << c.what;
    }
}

TEST(SxCompositing, MaskedOverWithOpacity)
{
    SxImageRgbaBytes source(256, 4), dest(256, 4);
    fillAlphaSweep(source, dest);
    SxImageAlphaByte mask(256, 4);
    // Since 37 is odd, each row of 256 runs through all byte values once, in scattered order.
    // Neighbouring pixels thus get very different coverages.
    for (int i = 0; i < 256 * 4; ++i)
        mask.pixels[i] = (uint8_t) (i * 37);

    SxImageRgbaBytes masked(dest), full(dest), none(dest);
    masked.compositeOverMasked(source, mask);
    full.compositeOverMaskedWithOpacity(source, mask, 1.0f);
    none.compositeOverMaskedWithOpacity(source, mask, 0.0f);
    EXPECT_TRUE(full.isEqualTo(masked));
    EXPECT_TRUE(none.isEqualTo(dest));

    auto half = filled(1, 1, { 255, 100, 255, 0 });
    half.compositeOverMaskedWithOpacity(filled(1, 1, { 255, 200, 0, 255 }), maskOf(1, 1, 255), 0.5f);
    // The coverage 127.5 is cut to 127, but the colours are rounded: red is (200 x 127 + 100 x
    // 128) / 255 = 149.8 and becomes 150. Green and blue show the split directly as 128 and 127.
    EXPECT_EQ(bytesAt(half, 0, 0), (ArgbBytes { 255, 150, 128, 127 })) << describe(bytesAt(half, 0, 0));
}

namespace
{
    // The double-precision rule as written: coverage m, e = (255 - d) x m / 255 + d,
    // alpha trunc(e), colours trunc((source x m + dest x (e - m)) x (1 / e) + 0.5).
    ArgbBytes coverageRule(const ArgbBytes& dest, const ArgbBytes& source, int m)
    {
        // Coverage 0 must leave early. With a transparent destination e would be 0 as well, and 1
        // / e would turn the colours into values that can't be converted to a byte. For any m
        // above 0, e is at least m, so the division below is well defined.
        if (m <= 0)
            return dest;
        // The combined alpha before it is cut. Destination alpha 60 with m = 100 gives 195 x 100 /
        // 255 + 60 = 136.47, so 136 is stored, while the colours below are still weighed with the
        // full 136.47. Using the stored 136 there could shift a colour by one.
        const double e = (double) ((255 - dest[0]) * m) / 255.0 + dest[0];
        ArgbBytes out;
        out[0] = (uint8_t) (int) e;
        for (int c = 1; c < 4; ++c)
            out[(size_t) c] = (uint8_t) (int) ((source[(size_t) c] * m + dest[(size_t) c] * (e - m)) * (1.0 / e) + 0.5);
        return out;
    }

    enum class MaskedKind { plain, inverse, withOpacity };

    // Gives the three masked operations one signature, so that the sweep can loop over them. The
    // opacity is used only by withOpacity; the other two ignore it.
    void compositeMasked(SxImageRgbaBytes& dest, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                         MaskedKind kind, float opacity, SxRect rect)
    {
        switch (kind)
        {
            case MaskedKind::plain: dest.compositeOverMasked(source, mask, rect); break;
            case MaskedKind::inverse: dest.compositeOverInverseMasked(source, mask, rect); break;
            case MaskedKind::withOpacity: dest.compositeOverMaskedWithOpacity(source, mask, opacity, rect); break;
        }
    }

    // Turns a mask value and a source alpha into the m that coverageRule takes. Mask 200 with
    // alpha 128 gives 25600 / 255 = 100.4, so 100.
    int coverageFor(MaskedKind kind, int mask, int sourceAlpha, float opacity)
    {
        switch (kind)
        {
            case MaskedKind::plain: return mask * sourceAlpha / 255;
            case MaskedKind::inverse: return (255 - mask) * sourceAlpha / 255;
            case MaskedKind::withOpacity: break;
        }
        // Reached only for withOpacity. The product stays in float and is cut once at the end: 200
        // x 0.6 x 128 / 255 = 60.2 gives 60. Cutting after each factor could lose a further step.
        return (int) ((float) mask * opacity * (float) sourceAlpha / 255.0f);
    }
}

TEST(SxCompositing, MaskedRowsFollowTheDoublePrecisionRuleForEveryCoverage)
{
    // Two sweeps of 256 x 256: mask (column) against source alpha (row), and
    // mask against destination alpha. The rect starts at column 1, so rows
    // end in a part shorter than the wide steps.
    SxImageAlphaByte mask(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            mask.pixels[y * 256 + x] = (uint8_t) x;

    // Two source and destination pairs. The first varies the source alpha down the rows, so the
    // coverage combines mask and alpha. The second has an opaque source, so that for the plain
    // kind the coverage equals the mask value exactly, and varies the destination alpha instead.
    SxImageRgbaBytes alphaSource(256, 256), alphaDest(256, 256), opaqueSource(256, 256), varyingDest(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            alphaSource.setPixel(packBytes({ (uint8_t) y, (uint8_t) (x * 3), (uint8_t) (255 - x), (uint8_t) (x ^ y) }), x, y);
            // Five is odd, so the destination alpha also passes through all byte values within
            // each row, in a different order from the mask.
            alphaDest.setPixel(packBytes({ (uint8_t) (x * 5 + y), (uint8_t) y, (uint8_t) (x + y), (uint8_t) (200 - x) }), x, y);
            opaqueSource.setPixel(packBytes({ 255, (uint8_t) (x + 7), (uint8_t) (y * 3), (uint8_t) (x * y) }), x, y);
            varyingDest.setPixel(packBytes({ (uint8_t) y, (uint8_t) (255 - y), (uint8_t) (x * 9), (uint8_t) (y + x) }), x, y);
        }

    struct Sweep { const char* what; const SxImageRgbaBytes* source; const SxImageRgbaBytes* dest; };
    const Sweep sweeps[] = { { "source alphas", &alphaSource, &alphaDest }, { "destination alphas", &opaqueSource, &varyingDest } };
    struct Kind { MaskedKind kind; float opacity; const char* what; };
    const Kind kinds[] = { { MaskedKind::plain, 1.0f, "masked" },
                           { MaskedKind::inverse, 1.0f, "inverse masked" },
                           { MaskedKind::withOpacity, 0.6f, "masked with opacity" } };

    for (const auto& sweep : sweeps)
        for (const auto& k : kinds)
        {
            // Each operation needs the untouched destination of its sweep, both as the start here
            // and as input to coverageRule below.
            SxImageRgbaBytes result(*sweep.dest);
            compositeMasked(result, *sweep.source, mask, k.kind, k.opacity, SxRect(1, 0, 255, 255));
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                {
                    const ArgbBytes source = bytesAt(*sweep.source, x, y), dest = bytesAt(*sweep.dest, x, y);
                    // x stands in for the mask value because the mask was filled with its column
                    // number. Column 0 is outside the rect and must be unchanged; for the inverse
                    // kind this is a real check, since mask 0 would mean full coverage there.
                    const ArgbBytes expected = x == 0 ? dest : coverageRule(dest, source, coverageFor(k.kind, x, source[0], k.opacity));
                    ASSERT_EQ(bytesAt(result, x, y), expected)
                        << k.what << ", " << sweep.what << " at " << x << ", " << y << ": got " << describe(bytesAt(result, x, y));
                }
        }
}

// --- Colour fills ---------------------------------------------------------------

TEST(SxCompositing, ColourThroughMasks)
{
    const uint32_t red = packBytes({ 255, 255, 0, 0 });
    struct Case { const char* what; uint8_t mask; ArgbBytes dest, expected; };
    // A constant opaque colour takes the place of the source raster, so the coverage is the mask
    // value itself. Over opaque blue, 128 leaves 127 of the blue; over a transparent pixel the
    // colour stays pure red and only the alpha drops to 128.
    const Case cases[] = {
        { "mask 255 gives the colour", 255, { 10, 1, 2, 3 }, { 255, 255, 0, 0 } },
        { "mask 0 changes nothing", 0, { 10, 1, 2, 3 }, { 10, 1, 2, 3 } },
        { "mask 128 over transparent", 128, { 0, 0, 0, 0 }, { 128, 255, 0, 0 } },
        { "mask 128 over opaque blue", 128, { 255, 0, 0, 255 }, { 255, 128, 0, 127 } },
    };
    for (const auto& c : cases)
    {
        auto dest = filled(1, 1, c.dest);
        dest.fillColourThroughMask(red, maskOf(1, 1, c.mask));
        EXPECT_EQ(bytesAt(dest, 0, 0), c.expected) << c.what << ": got " << describe(bytesAt(dest, 0, 0));

        auto inverse = filled(1, 1, c.dest);
        inverse.fillColourThroughInverseMask(red, maskOf(1, 1, (uint8_t) (255 - c.mask)));
        EXPECT_EQ(bytesAt(inverse, 0, 0), c.expected) << "inverse mask, " << c.what;
    }
}

TEST(SxCompositing, ColourThroughAShiftedMaskLandsInsideOnly)
{
    const uint32_t colour = packBytes({ 255, 1, 2, 3 });
    struct Case { int ox, oy; std::vector<std::pair<int, int>> painted; };
    // Mask pixel (x, y) lands at (x + ox, y + oy). At offset (2, 2) only mask pixel (0, 0) fits
    // into the 3 x 3 image, and at (-1, -1) only mask pixel (1, 1), which lands at (0, 0). The
    // last case guards the clipping arithmetic: adding a mask position to INT_MAX would overflow
    // an int.
    const Case cases[] = {
        { 0, 0, { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } } },
        { 1, 1, { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 2, 2 } } },
        { 2, 2, { { 2, 2 } } },
        { -1, -1, { { 0, 0 } } },
        { 3, 0, {} },
        { -2, 0, {} },
        { INT_MAX, INT_MIN, {} },
    };
    for (const auto& c : cases)
    {
        SxImageRgbaBytes dest(3, 3);
        dest.fillColourThroughMaskAt(colour, maskOf(2, 2, 255), c.ox, c.oy);
        int painted = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                painted += dest.getPixel(x, y) == colour ? 1 : 0;
        // The count and the listed positions work together. The positions show that the right
        // pixels were painted, and the equal count that no others were.
        EXPECT_EQ(painted, (int) c.painted.size()) << "offset " << c.ox << ", " << c.oy;
        for (const auto& p : c.painted)
            EXPECT_EQ(dest.getPixel(p.first, p.second), colour) << "offset " << c.ox << ", " << c.oy;
    }

    // A rect in mask positions limits what is read.
    SxImageRgbaBytes dest(3, 3);
    // The rect picks mask pixel (1, 0) only, and the offset (1, 1) moves it to (2, 1). Image pixel
    // (1, 1) belongs to mask pixel (0, 0), outside the rect, so it keeps the 0 of a new raster.
    dest.fillColourThroughMaskAt(colour, maskOf(2, 2, 255), 1, 1, SxRect(1, 0, 1, 0));
    EXPECT_EQ(dest.getPixel(2, 1), colour);
    EXPECT_EQ(dest.getPixel(1, 1), 0u);
}

TEST(SxCompositing, FlattenOntoColour)
{
    // An alpha of 77 rather than 255 shows that the colour's own alpha takes part: a transparent
    // pixel receives 77, and no opaque result is forced.
    const ArgbBytes colour { 77, 10, 20, 30 };
    SxImageRgbaBytes image(3, 1);
    image.setPixel(packBytes({ 0, 200, 200, 200 }), 0, 0);
    image.setPixel(packBytes({ 255, 1, 2, 3 }), 1, 0);
    image.setPixel(packBytes({ 128, 255, 0, 0 }), 2, 0);
    image.flattenOntoColour(packBytes(colour));

    EXPECT_EQ(bytesAt(image, 0, 0), colour) << "transparent becomes the colour exactly, alpha included";
    EXPECT_EQ(bytesAt(image, 1, 0), (ArgbBytes { 255, 1, 2, 3 }));

    // The half-transparent pixel is checked against compositeOver with the colour as destination,
    // so the two operations have to keep using the same rule.
    auto expected = filled(1, 1, colour);
    expected.compositeOver(filled(1, 1, { 128, 255, 0, 0 }));
    EXPECT_EQ(bytesAt(image, 2, 0), bytesAt(expected, 0, 0)) << "the pixel over the colour";
}

// --- Mixing and alpha -------------------------------------------------------------

TEST(SxCompositing, MixingTruncatesEveryChannel)
{
    // Alpha is mixed like a colour channel, with no weighting by alpha. 10 and 11 meet at 10.5 and
    // give 10, and 255 with 0 gives 127.5 and so 127.
    expectPixelCases(
        {
            { "half way, 10 and 11 give 10", { 11, 11, 11, 11 }, { 10, 10, 10, 10 }, { 10, 10, 10, 10 } },
            { "half way between ends", { 255, 0, 255, 100 }, { 0, 255, 0, 0 }, { 127, 127, 127, 50 } },
        },
        [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { d.mixWith(s, 0.5f); });

    auto image = filled(1, 1, { 10, 20, 30, 40 });
    // Weight 0 must keep the image byte for byte and weight 1 must reach the colour exactly. The
    // second call builds on the first, which is why the first has to be a true no-op.
    image.mixTowardColour(packBytes({ 255, 255, 255, 255 }), 0.0f);
    EXPECT_EQ(bytesAt(image, 0, 0), (ArgbBytes { 10, 20, 30, 40 }));
    image.mixTowardColour(packBytes({ 250, 0, 100, 200 }), 1.0f);
    EXPECT_EQ(bytesAt(image, 0, 0), (ArgbBytes { 250, 0, 100, 200 }));

    auto masked = filled(2, 1, { 0, 0, 0, 0 });
    SxImageAlphaByte mask(2, 1);
    mask.pixels[0] = 255;
    mask.pixels[1] = 0;
    // The mask scales the weight per pixel: 255 with weight 1 takes the source completely, and 0
    // keeps the destination.
    masked.mixWithMasked(filled(2, 1, { 200, 100, 50, 25 }), mask, 1.0f);
    EXPECT_EQ(bytesAt(masked, 0, 0), (ArgbBytes { 200, 100, 50, 25 }));
    EXPECT_EQ(bytesAt(masked, 1, 0), (ArgbBytes { 0, 0, 0, 0 }));
}

TEST(SxCompositing, MixPixelTowardColour)
{
    struct Case { ArgbBytes pixel; ArgbBytes colour; float weight; ArgbBytes expected; };
    // The first two cases approach 10.5 from either side and both give 10, so the result is cut
    // and doesn't depend on direction. Weights above 1 would overshoot: 100 toward 0 by 1.5 is
    // -50, and 100 toward 255 by 2 is 410. Both must end at the limits of a byte instead of
    // wrapping.
    const Case cases[] = {
        { { 11, 11, 11, 11 }, { 10, 10, 10, 10 }, 0.5f, { 10, 10, 10, 10 } },
        { { 10, 10, 10, 10 }, { 11, 11, 11, 11 }, 0.5f, { 10, 10, 10, 10 } },
        { { 0, 100, 200, 255 }, { 255, 0, 0, 0 }, 0.0f, { 0, 100, 200, 255 } },
        { { 0, 100, 200, 255 }, { 255, 0, 0, 0 }, 1.0f, { 255, 0, 0, 0 } },
        { { 0, 100, 200, 255 }, { 255, 255, 255, 255 }, 2.0f, { 255, 255, 255, 255 } },   // clamped
        { { 0, 100, 200, 255 }, { 255, 0, 0, 0 }, 1.5f, { 255, 0, 0, 0 } },                // clamped at 0
    };
    for (const auto& c : cases)
    {
        ArgbBytes pixel = c.pixel;
        mixPixelTowardColour(pixel.data(), packBytes(c.colour), c.weight);
        EXPECT_EQ(pixel, c.expected) << describe(c.pixel) << " toward " << describe(c.colour) << " by " << c.weight
                                     << ": got " << describe(pixel);
    }
}

TEST(SxCompositing, AlphaOperations)
{
    // These steps run on one image and depend on their order: alpha goes 255, 128, 0 and then 127.
    // The partner's colours of 9 must not leak in, since only its alpha is used.
    auto image = filled(2, 1, { 255, 1, 2, 3 });
    image.multiplyAlphaBy(filled(2, 1, { 128, 9, 9, 9 }));
    EXPECT_EQ(bytesAt(image, 1, 0), (ArgbBytes { 128, 1, 2, 3 }));

    image.multiplyAlphaByMask(maskOf(2, 1, 0));
    EXPECT_EQ(bytesAt(image, 0, 0), (ArgbBytes { 0, 1, 2, 3 }));

    // Starting from alpha 0, half way to 255 is 127.5, stored as 127.
    image.mixAlphaTowardOpaque(0.5f);
    EXPECT_EQ(bytesAt(image, 0, 0)[0], 127);

    auto faded = filled(3, 1, { 255, 1, 2, 3 });
    // The rect covers the middle pixel alone; its neighbours at 255 show that both edges are
    // inclusive and that nothing beyond them fades.
    faded.fadeAlpha(0.5f, SxRect(1, 0, 1, 0));
    EXPECT_EQ(bytesAt(faded, 0, 0)[0], 255);
    EXPECT_EQ(bytesAt(faded, 1, 0)[0], 127);
    EXPECT_EQ(bytesAt(faded, 2, 0)[0], 255);
}

// --- Conversions -------------------------------------------------------------------

TEST(SxCompositing, InvertAndChannelOrder)
{
    SxImageRgbaBytes image(256, 2), original(256, 2);
    // Used here only to get varied pixels. original just receives the second pattern; the copy
    // taken next is what the results are compared with.
    fillAlphaSweep(image, original);
    const SxImageRgbaBytes before(image);

    image.invertColours();
    const ArgbBytes p = bytesAt(before, 10, 1), q = bytesAt(image, 10, 1);
    EXPECT_EQ(q, (ArgbBytes { p[0], (uint8_t) (255 - p[1]), (uint8_t) (255 - p[2]), (uint8_t) (255 - p[3]) }));
    // 255 - (255 - v) = v, so a second inversion restores each colour. Alpha has to stay out of
    // it, which the single pixel above checks.
    image.invertColours();
    EXPECT_TRUE(image.isEqualTo(before));

    auto one = filled(1, 1, { 1, 2, 3, 4 });
    one.convertArgbToRgba();
    // Compares the raw memory, because this conversion is about byte order: alpha moves from the
    // first place to the last and the colours move up by one.
    EXPECT_EQ(std::memcmp(one.getPixels(), "\x02\x03\x04\x01", 4), 0);
    one.convertRgbaToArgb();
    EXPECT_EQ(bytesAt(one, 0, 0), (ArgbBytes { 1, 2, 3, 4 }));

    image.convertArgbToRgba();
    // Makes sure the first conversion really changed something. Otherwise two functions that did
    // nothing would pass the round trip.
    EXPECT_FALSE(image.isEqualTo(before));
    image.convertRgbaToArgb();
    EXPECT_TRUE(image.isEqualTo(before)) << "there and back restores every pixel";
}

TEST(SxCompositing, GreyFromAlpha)
{
    SxImageAlphaByte mask(2, 2);
    const uint8_t values[4] = { 0, 50, 100, 255 };
    std::memcpy(mask.pixels, values, 4);

    auto same = filled(2, 2, { 9, 9, 9, 9 });
    // The mask value goes into all three colours and alpha becomes 255, whatever the pixel held
    // before. The mask is stored row by row, so value 50 belongs to (1, 0) and 100 to (0, 1).
    setGreyFromAlpha(same, mask);
    EXPECT_EQ(bytesAt(same, 1, 0), (ArgbBytes { 255, 50, 50, 50 }));
    EXPECT_EQ(bytesAt(same, 0, 1), (ArgbBytes { 255, 100, 100, 100 }));

    auto wider = filled(3, 1, { 9, 9, 9, 9 });
    // Image 3 x 1 and mask 2 x 2 share only 2 x 1 pixels. The third pixel keeps even its alpha.
    setGreyFromAlpha(wider, mask);
    EXPECT_EQ(bytesAt(wider, 0, 0), (ArgbBytes { 255, 0, 0, 0 }));
    EXPECT_EQ(bytesAt(wider, 1, 0), (ArgbBytes { 255, 50, 50, 50 }));
    EXPECT_EQ(bytesAt(wider, 2, 0), (ArgbBytes { 9, 9, 9, 9 })) << "outside the common area: unchanged";
}

TEST(SxCompositing, QuarterTurns)
{
    // The pixels read 1 2 3 in the upper row and 11 12 13 in the lower, so each value tells where
    // it came from.
    SxImageRgbaBytes image(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel((uint32_t) (1 + x + 10 * y), x, y);

    struct Case { const char* what; SxImageRgbaBytes* (SxImageRgbaBytes::*turn)() const; int w, h; int topLeftX, topLeftY; };
    // Turns are clockwise: the old top-left goes to the top-right (1, 0) for 90, to the
    // bottom-left (0, 2) for 270 and to the bottom-right (2, 1) for 180. The quarter turns also
    // swap width and height.
    const Case cases[] = {
        { "90", &SxImageRgbaBytes::rotated90, 2, 3, 1, 0 },
        { "270", &SxImageRgbaBytes::rotated270, 2, 3, 0, 2 },
        { "180", &SxImageRgbaBytes::rotated180, 3, 2, 2, 1 },
    };
    for (const auto& c : cases)
    {
        SxImageRgbaBytes* turned = (image.*c.turn)();
        ASSERT_NE(turned, nullptr) << c.what;
        EXPECT_EQ(turned->width, c.w) << c.what;
        EXPECT_EQ(turned->height, c.h) << c.what;
        // The new raster arrives with one reference, which belongs to the caller. It has to be
        // given back with release, as is done at the end of the loop and for both rasters below.
        EXPECT_EQ(turned->getReferenceCount(), 1) << c.what;
        EXPECT_EQ(turned->getPixel(c.topLeftX, c.topLeftY), 1u) << c.what << ": where the old top-left went";
        turned->release();
    }

    SxImageRgbaBytes* quarter = image.rotated90();
    SxImageRgbaBytes* back = quarter->rotated270();
    EXPECT_TRUE(back->isEqualTo(image));
    EXPECT_EQ(quarter->getPixel(0, 0), image.getPixel(0, 1)) << "bottom-left comes to the top-left";
    back->release();
    quarter->release();

    // An image without pixels yields no raster at all, so a caller has to test for null before
    // using or releasing the result.
    EXPECT_EQ(SxImageRgbaBytes().rotated90(), nullptr);
    EXPECT_EQ(SxImageRgbaBytes().rotated180(), nullptr);
}

// --- Rectangle copies ----------------------------------------------------------------

namespace
{
    // Source pixel (x, y) holds a value naming its position; never 0.
    SxImageRgbaBytes numbered(int w, int h)
    {
        SxImageRgbaBytes image(w, h);
        // The row is shifted by 12 bits, so it can't mix with the column while the width is at
        // most 4096. The added 0x01000000 keeps pixel (0, 0) from being 0, and within 8 x 6 no
        // value equals the { 1, 1, 1, 1 } filling used for destinations.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel((uint32_t) (0x01000000 + (y << 12) + x), x, y);
        return image;
    }

    // What an integer rect copy must give: each source pixel of the rect that
    // exists lands at point + (pixel - rect's top-left) when that is inside.
    SxImageRgbaBytes expectedCopy(const SxImageRgbaBytes& source, SxImageRgbaBytes dest, int left, int top, int right,
                                  int bottom, int px, int py)
    {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
            {
                // For the whole 8 x 6 source at point (-5, -5), source pixel (5, 5) lands at (0,
                // 0). Only columns 5 to 7 of row 5 end up inside.
                const int dx = px + c - left, dy = py + r - top;
                if (source.isInside(c, r) && dest.isInside(dx, dy))
                    dest.setPixel(source.getPixel(c, r), dx, dy);
            }
        return SxImageRgbaBytes(dest);
    }

    struct CopyCase { const char* what; int left, top, right, bottom, px, py; };

    // The edges are inclusive, so 0, 0, 7, 5 is the whole 8 x 6 raster. When a rect starts left of
    // or above the source, the missing part still counts for placement: with left -4 and point 0,
    // source column 0 lands in column 4.
    const CopyCase copyCases[] = {
        { "whole, same size", 0, 0, 7, 5, 0, 0 },
        { "inner rect to another place", 1, 1, 3, 2, 4, 3 },
        { "point (-5, -5): only what lands inside", 0, 0, 7, 5, -5, -5 },
        { "runs off the right and bottom", 2, 2, 7, 5, 5, 4 },
        { "rect beyond the source", 5, 3, 20, 20, 0, 0 },
        { "rect left of the source", -4, -2, 2, 1, 0, 0 },
        { "wholly outside the destination", 0, 0, 3, 3, 40, 40 },
        { "wholly outside the source", 30, 30, 40, 40, 0, 0 },
    };
}

TEST(SxRectangleCopies, CopyRectFromClipsToBothRasters)
{
    const auto source = numbered(8, 6);
    for (const auto& c : copyCases)
    {
        auto dest = filled(8, 6, { 1, 1, 1, 1 });
        // The expectation is worked out before the copy, while dest still has its filling. Pixels
        // the copy doesn't reach must keep that filling.
        const auto expected = expectedCopy(source, dest, c.left, c.top, c.right, c.bottom, c.px, c.py);
        dest.copyRectFrom(source, SxRect((float) c.left, (float) c.top, (float) c.right, (float) c.bottom),
                          SxPoint((float) c.px, (float) c.py));
        EXPECT_TRUE(dest.isEqualTo(expected)) << c.what;
    }

    // A smaller destination and a larger one.
    auto small = filled(3, 2, { 1, 1, 1, 1 });
    // Source columns 0 and 1 land in columns 1 and 2 of the small raster; the rest runs off the
    // right and the bottom.
    const auto expectedSmall = expectedCopy(source, small, 0, 0, 7, 5, 1, 0);
    small.copyRectFrom(source, SxRect(0, 0, 7, 5), SxPoint(1, 0));
    EXPECT_TRUE(small.isEqualTo(expectedSmall));

    auto large = filled(20, 20, { 1, 1, 1, 1 });
    const auto expectedLarge = expectedCopy(source, large, 0, 0, 7, 5, 10, 12);
    // 10.9 is cut to 10, not rounded to 11, so this must equal the integer copy to (10, 12).
    large.copyRectFrom(source, SxRect(0, 0, 7, 5), SxPoint(10.9f, 12.2f));
    EXPECT_TRUE(large.isEqualTo(expectedLarge)) << "the point is truncated";
}

TEST(SxRectangleCopies, BlitRectMatchesInsideAndSkipsWhatLeavesARaster)
{
    const auto source = numbered(8, 6);
    for (const auto& c : copyCases)
    {
        auto dest = filled(8, 6, { 1, 1, 1, 1 });
        const auto expected = expectedCopy(source, dest, c.left, c.top, c.right, c.bottom, c.px, c.py);
        // Runs the same table as copyRectFrom, so for these cases the two copies must agree pixel
        // for pixel.
        dest.blitRect(source, SxRect((float) c.left, (float) c.top, (float) c.right, (float) c.bottom),
                      SxPoint((float) c.px, (float) c.py));
        EXPECT_TRUE(dest.isEqualTo(expected)) << c.what;
    }
}

TEST(SxRectangleCopies, ClearRect)
{
    struct Case { SxRect rect; int cleared; const char* what; };
    // Edges are inclusive: 1 to 2 in both directions is four pixels, and -5 to 0 leaves only the
    // corner (0, 0). A reversed rect clears nothing and must not have its edges swapped. A
    // default-made rect stands for the whole image.
    const Case cases[] = {
        { { 1, 1, 2, 2 }, 4, "inside" },
        { { -5, -5, 0, 0 }, 1, "partly outside" },
        { { 10, 0, 20, 3 }, 0, "wholly outside" },
        { { 3, 0, 1, 3 }, 0, "right < left" },
        { {}, 16, "null: the whole image" },
    };
    for (const auto& c : cases)
    {
        auto image = filled(4, 4, { 1, 2, 3, 4 });
        image.clearRect(c.rect);
        int cleared = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                cleared += image.getPixel(x, y) == 0 ? 1 : 0;
        EXPECT_EQ(cleared, c.cleared) << c.what;
    }
}

TEST(SxRectangleCopies, CopyRectFromMaskWritesTheMaskValueIntoAllFourBytes)
{
    SxImageAlphaByte mask(4, 3);
    // Values run from 10 to 21 and never reach 0. A pixel that is not 0 has therefore been
    // written, which is what the count below relies on.
    for (int i = 0; i < 12; ++i)
        mask.pixels[i] = (uint8_t) (10 + i);

    struct Case { const char* what; SxRect rect; SxPoint point; std::vector<std::array<int, 3>> written; };   // x, y, mask index
    // The mask index is y x 4 + x. Mask pixel (1, 1) is index 5, and row 2 begins at 8. In the
    // second case four pixels are requested from (1, 1) on, but a destination 3 wide has room for
    // two.
    const Case cases[] = {
        { "one pixel", { 1, 1, 1, 1 }, { 0, 0 }, { { 0, 0, 5 } } },
        { "a row to the corner", { 0, 2, 3, 2 }, { 1, 1 }, { { 1, 1, 8 }, { 2, 1, 9 } } },
        { "partly above-left", { 0, 0, 1, 1 }, { -1, -1 }, { { 0, 0, 5 } } },
        { "rect beyond the mask", { 3, 2, 9, 9 }, { 0, 0 }, { { 0, 0, 11 } } },
        { "lands outside", { 0, 0, 3, 2 }, { 5, 5 }, {} },
    };
    for (const auto& c : cases)
    {
        SxImageRgbaBytes dest(3, 2);
        dest.copyRectFromMask(mask, c.rect, c.point);
        int written = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                written += dest.getPixel(x, y) != 0 ? 1 : 0;
        EXPECT_EQ(written, (int) c.written.size()) << c.what;
        for (const auto& w : c.written)
        {
            const uint8_t v = mask.pixels[w[2]];
            EXPECT_EQ(bytesAt(dest, w[0], w[1]), (ArgbBytes { v, v, v, v })) << c.what;
        }
    }
}

TEST(SxRectangleCopies, CopyFromAFrameworkImageRemovesPremultiplication)
{
    juce::Image image(juce::Image::ARGB, 3, 1, true);
    {
        // The inner scope ends the write access before the image is read by copyRectFromJuceImage.
        juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        const uint8_t pixels[3][4] = { { 25, 50, 100, 128 }, { 10, 20, 30, 0 }, { 255, 255, 255, 255 } };   // b, g, r, a
        for (int x = 0; x < 3; ++x)
            std::memcpy(data.getPixelPointer(x, 0), pixels[x], 4);
    }

    auto dest = filled(3, 1, { 9, 9, 9, 9 });
    dest.copyRectFromJuceImage(image);
    // The stored colours have been multiplied by alpha, so they are divided out again and cut: 100
    // x 255 / 128 = 199.2 gives 199, 50 gives 99.6 and so 99, and 25 gives 49.8 and so 49. The
    // order changes as well, from b, g, r, a to a, r, g, b. Alpha 0 leaves nothing to divide by
    // and needs its own result.
    EXPECT_EQ(bytesAt(dest, 0, 0), (ArgbBytes { 128, 199, 99, 49 }));
    EXPECT_EQ(bytesAt(dest, 1, 0), (ArgbBytes { 0, 0, 0, 0 })) << "alpha 0 gives all four bytes 0";
    EXPECT_EQ(bytesAt(dest, 2, 0), (ArgbBytes { 255, 255, 255, 255 }));

    auto part = filled(3, 1, { 9, 9, 9, 9 });
    // The right edge of 40 is cut to the image. The pixel is read and written at the same
    // position, so column 2 receives column 2.
    part.copyRectFromJuceImage(image, SxRect(2, 0, 40, 0));
    EXPECT_EQ(bytesAt(part, 1, 0), (ArgbBytes { 9, 9, 9, 9 }));
    EXPECT_EQ(bytesAt(part, 2, 0), (ArgbBytes { 255, 255, 255, 255 }));

    auto fromRgb = filled(3, 1, { 9, 9, 9, 9 });
    fromRgb.copyRectFromJuceImage(juce::Image(juce::Image::RGB, 3, 1, true));
    EXPECT_EQ(bytesAt(fromRgb, 0, 0), (ArgbBytes { 9, 9, 9, 9 })) << "other pixel formats copy nothing";

    auto larger = filled(5, 2, { 9, 9, 9, 9 });
    larger.copyRectFromJuceImage(image);
    EXPECT_EQ(bytesAt(larger, 2, 0), (ArgbBytes { 255, 255, 255, 255 }));
    EXPECT_EQ(bytesAt(larger, 3, 0), (ArgbBytes { 9, 9, 9, 9 })) << "only where the image has pixels";
}

// --- Bad rectangles and mismatched rasters -------------------------------------------

namespace
{
    // Wraps operations with different parameters in one signature, so the bounds tests can run
    // them all in a loop. An operation ignores the arguments it has no use for.
    struct NamedOperation
    {
        const char* name;
        std::function<void(SxImageRgbaBytes& dest, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, SxRect rect)> run;
        bool needsNoPartner = false;   // touches only the destination
    };

    std::vector<NamedOperation> rectOperations()
    {
        // An operation added to this list is covered by the bounds tests without further work. The
        // copies use the rect's own top-left as their point, so source and destination positions
        // coincide and the same expectations hold as for the compositing calls. Weights such as
        // 0.7 and 0.5 avoid the ends, where an operation might change nothing and hide a stray
        // write.
        return {
            { "compositeOver", [](auto& d, auto& s, auto&, SxRect r) { d.compositeOver(s, r); } },
            { "compositeOverWithOpacity", [](auto& d, auto& s, auto&, SxRect r) { d.compositeOverWithOpacity(s, 0.7f, r); } },
            { "compositePremultipliedOver", [](auto& d, auto& s, auto&, SxRect r) { d.compositePremultipliedOver(s, r); } },
            { "compositeOverMasked", [](auto& d, auto& s, auto& m, SxRect r) { d.compositeOverMasked(s, m, r); } },
            { "compositeOverInverseMasked", [](auto& d, auto& s, auto& m, SxRect r) { d.compositeOverInverseMasked(s, m, r); } },
            { "compositeOverMaskedWithOpacity", [](auto& d, auto& s, auto& m, SxRect r) { d.compositeOverMaskedWithOpacity(s, m, 0.7f, r); } },
            { "compositeUnderWithOpacity", [](auto& d, auto& s, auto&, SxRect r) { d.compositeUnderWithOpacity(s, 0.7f, r); } },
            { "fillColourThroughMask", [](auto& d, auto&, auto& m, SxRect r) { d.fillColourThroughMask(0xff3366ffu, m, r); } },
            { "fillColourThroughMaskAt", [](auto& d, auto&, auto& m, SxRect r) { d.fillColourThroughMaskAt(0xff3366ffu, m, 0, 0, r); } },
            { "mixWith", [](auto& d, auto& s, auto&, SxRect r) { d.mixWith(s, 0.5f, r); } },
            { "multiplyAlphaBy", [](auto& d, auto& s, auto&, SxRect r) { d.multiplyAlphaBy(s, r); } },
            { "fadeAlpha", [](auto& d, auto&, auto&, SxRect r) { d.fadeAlpha(0.5f, r); }, true },
            { "clearRect", [](auto& d, auto&, auto&, SxRect r) { d.clearRect(r); }, true },
            { "copyRectFrom", [](auto& d, auto& s, auto&, SxRect r) { d.copyRectFrom(s, r, SxPoint(r.left, r.top)); } },
            { "blitRect", [](auto& d, auto& s, auto&, SxRect r) { d.blitRect(s, r, SxPoint(r.left, r.top)); } },
            { "copyRectFromMask", [](auto& d, auto&, auto& m, SxRect r) { d.copyRectFromMask(m, r, SxPoint(r.left, r.top)); } },
        };
    }

    SxImageRgbaBytes halfTransparentSource(int w, int h) { return filled(w, h, { 128, 200, 100, 50 }); }
}

TEST(SxCompositingBounds, RectanglesThatMissTheImageWriteNothing)
{
    // Limiting each edge to the image separately would turn such a rect into a valid strip along
    // the border. These cases therefore require the miss to be detected, not merely the edges to
    // be limited.
    const SxRect misses[] = {
        { 120, 10, 130, 20 },     // right of the image: would collapse onto the last column
        { 2, 40, 5, 60 },         // below
        { -30, -30, -1, -1 },     // above-left
        { 6, 2, 3, 4 },           // right < left
        { 2, 5, 4, 1 },           // bottom < top
    };
    // Source alpha 128 and mask 200 are neither empty nor full, so an operation that wrote
    // anywhere would visibly change the opaque destination.
    const auto source = halfTransparentSource(10, 8);
    const auto mask = maskOf(10, 8, 200);
    for (const auto& op : rectOperations())
        for (const auto& rect : misses)
        {
            auto dest = filled(10, 8, { 255, 10, 20, 30 });
            const SxImageRgbaBytes before(dest);
            op.run(dest, source, mask, rect);
            EXPECT_TRUE(dest.isEqualTo(before)) << op.name << " with (" << rect.left << ", " << rect.top << ", "
                                                << rect.right << ", " << rect.bottom << ")";
        }
}

TEST(SxCompositingBounds, LoopsStayInsideSmallerSourcesAndMasks)
{
    // A destination larger than the source and the mask, a rect larger than
    // all: AddressSanitizer reports any read or write past a raster.
    const auto source = halfTransparentSource(5, 3);
    const auto mask = maskOf(4, 6, 255);
    const SxRect rects[] = { {}, { -10, -10, 100, 100 }, { 3, 2, 9, 7 } };
    for (const auto& op : rectOperations())
        for (const auto& rect : rects)
        {
            auto dest = filled(9, 7, { 255, 10, 20, 30 });
            op.run(dest, source, mask, rect);
            // Pixels beyond the source and the mask are never touched.
            if (! op.needsNoPartner)
            {
                // Column 8 is beyond the width of both partners and row 6 beyond the height of
                // both, so these pixels must stay for operations using either one. Operations
                // without a partner are left out, since they may rightly write up to the
                // destination's own edge.
                for (const auto& p : { std::make_pair(8, 0), std::make_pair(0, 6), std::make_pair(8, 6) })
                    EXPECT_EQ(bytesAt(dest, p.first, p.second), (ArgbBytes { 255, 10, 20, 30 }))
                        << op.name << " at " << p.first << ", " << p.second;
            }
        }

    // Whole-raster operations with a smaller partner.
    auto dest = filled(9, 7, { 255, 10, 20, 30 });
    // Mask 0 is full coverage for the inverse fill, so this one does write. The calls build on
    // each other, and setGreyFromAlpha has to come last: it overwrites pixel (0, 0) completely,
    // which is why 255, 7, 7, 7 is expected there despite the earlier steps.
    dest.fillColourThroughInverseMask(0xff0000ffu, maskOf(2, 2, 0));
    dest.mixWithMasked(source, mask, 1.0f);
    dest.multiplyAlphaByMask(maskOf(3, 3, 0));
    setGreyFromAlpha(dest, maskOf(1, 1, 7));
    EXPECT_EQ(bytesAt(dest, 8, 6), (ArgbBytes { 255, 10, 20, 30 }));
    EXPECT_EQ(bytesAt(dest, 0, 0), (ArgbBytes { 255, 7, 7, 7 }));

    // Empty rasters on either side do nothing.
    SxImageRgbaBytes empty;
    SxImageAlphaByte noMask;
    for (const auto& op : rectOperations())
    {
        auto d = filled(3, 3, { 1, 2, 3, 4 });
        // Tries an empty partner first and then an empty destination. There is no pixel to
        // compare; the point is that each call returns without touching memory that doesn't exist.
        op.run(d, empty, noMask, {});
        op.run(empty, source, mask, {});
    }
}

TEST(SxCompositingBounds, RectsAreReadAsInclusiveTruncatedBounds)
{
    const auto source = filled(6, 6, { 255, 9, 9, 9 });
    auto dest = filled(6, 6, { 255, 0, 0, 0 });
    // All four edges are cut toward zero: 1.7 to 1, 3.9 to 3, and 2.2 and 2.5 both to 2. Rounding
    // would give columns 2 to 4 instead. The source is opaque, so a composited pixel equals the
    // source pixel and can be counted by comparison.
    dest.compositeOver(source, SxRect(1.7f, 2.2f, 3.9f, 2.5f));
    int copied = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            copied += dest.getPixel(x, y) == source.getPixel(0, 0) ? 1 : 0;
    EXPECT_EQ(copied, 3) << "columns 1..3 of row 2";
    EXPECT_EQ(dest.getPixel(1, 2), source.getPixel(0, 0));
    EXPECT_EQ(dest.getPixel(3, 2), source.getPixel(0, 0));
}
