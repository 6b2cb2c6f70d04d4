/*
 * Checks three raster helpers: compositing a weighted colour over one pixel, repeating a scaled
 * texture across a mask, and taking a mask from an image's alpha. Expected values come from small
 * tables, from the texture itself or from a separate scaling call. Degenerate input is part of
 * each group: weights and scales that are zero, negative or not a number, and empty rasters.
 */
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResampling.h"
#include "imaging/texture/SxMaskUtilities.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

TEST(SxMaskUtilities, CompositePixelOverWeightedScalesTheColoursAlpha)
{
    using Pixel = std::array<uint8_t, 4>;
    // A pixel lists its bytes as alpha, red, green, blue. The colour word has alpha lowest, so
    // 0x302010ff is alpha 255, red 0x10, green 0x20, blue 0x30.
    struct Case
    {
        const char* name;
        Pixel pixel;
        uint32_t colour;
        float weight;
        Pixel expected;
    };
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // The weight multiplies the colour's alpha, and the product is held at 255. Weight 1.2 of
    // alpha 100 gives 120, so white over opaque black becomes 120; weight 2 of alpha 200 would be
    // 400 and counts as 255. White at 0.5 gives 127.5, which is cut to 127. Over a pixel of alpha
    // 0 the old colour has no share, so the new bytes appear unmixed and only the alpha is 127.
    const Case cases[] = {
        { "weight 0 changes nothing", { 200, 1, 2, 3 }, 0xffffffffu, 0.0f, { 200, 1, 2, 3 } },
        { "a negative weight changes nothing", { 200, 1, 2, 3 }, 0xffffffffu, -1.0f, { 200, 1, 2, 3 } },
        { "a weight that is not a number changes nothing", { 200, 1, 2, 3 }, 0xffffffffu, notANumber,
          { 200, 1, 2, 3 } },
        { "opaque colour at weight 1 replaces", { 90, 1, 2, 3 }, 0x302010ffu, 1.0f, { 255, 0x10, 0x20, 0x30 } },
        { "opaque white at 0.5 over opaque black", { 255, 0, 0, 0 }, 0xffffffffu, 0.5f, { 255, 127, 127, 127 } },
        { "over a transparent pixel the colour shows alone", { 0, 9, 9, 9 }, 0x302010ffu, 0.5f,
          { 127, 0x10, 0x20, 0x30 } },
        // A weight above 1 must not push the alpha past 255.
        { "weight 2 is held at a whole alpha", { 255, 0, 0, 0 }, 0x302010c8u, 2.0f, { 255, 0x10, 0x20, 0x30 } },
        { "weight 1.2 of alpha 100", { 255, 0, 0, 0 }, 0xffffff64u, 1.2f, { 255, 120, 120, 120 } },
    };
    for (const Case& c : cases)
    {
        // The function writes into the pixel it is given, so each case works on a copy.
        Pixel pixel = c.pixel;
        compositePixelOverWeighted(pixel.data(), c.colour, c.weight);
        EXPECT_EQ(pixel, c.expected) << c.name;
    }
}

TEST(SxMaskUtilities, TileTextureRepeatsTheTextureAtTheScale)
{
    // Four 4 x 4 quarters of 10, 20, 30, 40.
    SxImageAlphaByte texture(8, 8);
    // Columns add 1 step and rows add 2: texel (5, 2) is 20, (2, 6) is 30 and (5, 6) is 40.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture.getRowPointer(y)[x] = (uint8_t) (10 * (1 + (x / 4) + 2 * (y / 4)));

    SxImageAlphaByte same(8, 8);
    tileTexture(same, texture, 1.0f, SxPoint(0.0f, 0.0f));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(same.pixels[i], texture.pixels[i]) << i;

    // At 0.25 the texture shrinks to 2 x 2 and repeats every two pixels.
    SxImageAlphaByte quarter(7, 5);
    tileTexture(quarter, texture, 0.25f, SxPoint(0.0f, 0.0f));
    SxImageAlphaByte small(2, 2);
    SxRect from(0.0f, 0.0f, 8.0f, 8.0f), into(0.0f, 0.0f, 2.0f, 2.0f);
    // The expected tile is made separately by a bilinear reduction from 8 x 8 to 2 x 2. Every mask
    // pixel must equal the tile pixel at its coordinates modulo 2, also in the cut-off seventh
    // column and fifth row.
    small.drawScaled(texture, from, into, SxMaskResample::bilinear);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(quarter.getValue(x, y), small.getValue(x % 2, y % 2)) << x << ", " << y;
    // Equality with the reference would also hold if both were blank; the order of a dark and a
    // light quarter rules that out.
    EXPECT_LT(quarter.getValue(0, 0), quarter.getValue(1, 1));

    // Scale 2 doubles each texel; a larger mask wraps round.
    SxImageAlphaByte doubled(20, 20);
    // The tile is now 16 x 16 with quarters of 8. Column 2 lies in the first quarter, column 10 in
    // the second, and column 18 wraps round to 2. The samples sit well inside the quarters, away
    // from any blending at their edges.
    tileTexture(doubled, texture, 2.0f, SxPoint(0.0f, 0.0f));
    EXPECT_EQ(doubled.getValue(2, 2), 10);
    EXPECT_EQ(doubled.getValue(10, 2), 20);
    EXPECT_EQ(doubled.getValue(18, 2), 10) << "wrapped";

    struct Degenerate
    {
        const char* name;
        float scale;
    };
    // Tiny scales keep a 1 x 1 texture; 0, negative and NaN scales act as 1.
    const Degenerate degenerate[] = { { "tiny", 0.001f }, { "zero", 0.0f }, { "negative", -2.0f },
                                      { "not a number", std::numeric_limits<float>::quiet_NaN() } };
    for (const Degenerate& d : degenerate)
    {
        SxImageAlphaByte mask(9, 9);
        tileTexture(mask, texture, d.scale, SxPoint(0.0f, 0.0f));
        // 8 x 0.001 is far less than one pixel, so the tile is held at a single texel and the
        // whole mask has one value. The comparison is exact because both sides are the same float
        // literal.
        if (d.scale == 0.001f)
        {
            for (int i = 1; i < 81; ++i)
                ASSERT_EQ(mask.pixels[i], mask.pixels[0]) << d.name;
        }
        else
        {
            EXPECT_EQ(mask.getValue(4, 4), texture.getValue(4, 4)) << d.name;
        }
    }

    SxImageAlphaByte untouched(4, 4);
    tileTexture(untouched, SxImageAlphaByte(), 1.0f, SxPoint(0.0f, 0.0f));
    EXPECT_EQ(untouched.getValue(1, 1), 0) << "an empty texture changes nothing";
}

TEST(SxMaskUtilities, CopyAlphaTakesTheImagesSizeAndAlpha)
{
    SxImageRgbaBytes image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            // Alpha encodes the position, from 0 to 42, while the colour bytes are constant, so
            // reading a wrong byte would give a flat mask.
            const uint8_t bytes[4] = { (uint8_t) (x * 10 + y), 1, 2, 3 };
            image.setPixelBytes(bytes, x, y);
        }
    SxImageAlphaByte mask(40, 40);
    copyAlphaFromRgba(mask, image);
    // The mask started at 40 x 40 and must have been resized. These checks stop the test before
    // the loops read pixels on a wrong size.
    ASSERT_EQ(mask.width, 5);
    ASSERT_EQ(mask.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(mask.getValue(x, y), x * 10 + y);

    copyAlphaFromRgba(mask, SxImageRgbaBytes());
    EXPECT_FALSE(mask.isValid()) << "an empty image leaves an empty mask";
}
