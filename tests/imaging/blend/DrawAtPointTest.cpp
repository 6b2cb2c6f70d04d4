/*
 * Checks drawing an image, or a flat colour through a mask, into a destination image at a given
 * point and size. The tests build small rasters, draw once or several times and compare pixels
 * with packed colours worked out by hand. They cover plain replacement, blending by alpha, scaling
 * with clipping, and refusals that must leave the destination as it was.
 */
#include "imaging/blend/SxDrawAtPoint.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
    // Packs alpha into the lowest byte, then red, green and blue upwards: (255, 200, 100, 50)
    // gives 0x3264C8FF. Arguments must lie in 0 to 255, or they spill into the next channel. The
    // casts come before the shifts because a blue of 128 or more would not fit a signed int.
    uint32_t drawTestColour(int alpha, int red, int green, int blue)
    {
        return (uint32_t) alpha | ((uint32_t) red << 8) | ((uint32_t) green << 16) | ((uint32_t) blue << 24);
    }

    SxImageRgbaBytes filledDrawTestImage(int width, int height, uint32_t colour)
    {
        SxImageRgbaBytes image(width, height);
        image.fill(colour);
        return image;
    }
}

TEST(DrawAtPoint, OpaqueImageReplacesExactlyTheCoveredPixels)
{
    const uint32_t background = drawTestColour(200, 10, 20, 30);
    SxImageRgbaBytes destination = filledDrawTestImage(12, 10, background);
    SxImageRgbaBytes image(3, 2);
    // Red and green vary with x and y, so each of the six pixels is unique and a shifted or
    // swapped copy would show.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(drawTestColour(255, x * 40, y * 90, 7), x, y);
    ASSERT_TRUE(drawImageAt(destination, image, 3, 2, SxPoint(4.0f, 5.0f)));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
        {
            // Drawn at its own size from (4, 5), the image covers columns 4 to 6 and rows 5 to 6;
            // destination (5, 6) must equal image (1, 1).
            const bool covered = x >= 4 && x < 7 && y >= 5 && y < 7;
            EXPECT_EQ(destination.getPixel(x, y), covered ? image.getPixel(x - 4, y - 5) : background) << x << "," << y;
        }
}

TEST(DrawAtPoint, TranslucentImageOverTransparentPixelKeepsItsColourAndAlpha)
{
    SxImageRgbaBytes destination(4, 4);
    SxImageRgbaBytes image = filledDrawTestImage(2, 2, drawTestColour(128, 200, 100, 50));
    ASSERT_TRUE(drawImageAt(destination, image, 2, 2, SxPoint(1.0f, 1.0f)));
    // The colour is stored unmultiplied: red stays 200 rather than being scaled down by the alpha
    // of 128.
    EXPECT_EQ(destination.getPixel(1, 1), drawTestColour(128, 200, 100, 50));
    EXPECT_EQ(destination.getPixel(0, 0), 0u);

    SxImageRgbaBytes onOpaque = filledDrawTestImage(2, 2, drawTestColour(255, 0, 0, 0));
    ASSERT_TRUE(drawImageAt(onOpaque, image, 2, 2, SxPoint(0.0f, 0.0f)));
    // 200 * 128 / 255 is about 100.4, hence 100; green and blue follow as 50 and 25.
    EXPECT_EQ(onOpaque.getPixel(0, 0), drawTestColour(255, 100, 50, 25)) << "half over black";
}

TEST(DrawAtPoint, RectanglesReachingOutsideAreClippedAndBadSizesRefused)
{
    const uint32_t white = drawTestColour(255, 255, 255, 255);
    SxImageRgbaBytes destination(6, 6);
    const SxImageRgbaBytes image = filledDrawTestImage(4, 4, white);
    // The 4 by 4 image is stretched to 8 by 8 and spans x from -3 to 4 and y from 3 to 10, of
    // which columns 0 to 4 and rows 3 to 5 remain.
    ASSERT_TRUE(drawImageAt(destination, image, 8, 8, SxPoint(-3.0f, 3.0f))) << "scaled and clipped";
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(destination.getPixel(x, y), y >= 3 && x < 5 ? white : 0u) << x << "," << y;

    // One image takes all the calls below, so the final loop proves that none of them drew.
    SxImageRgbaBytes untouched(6, 6);
    EXPECT_FALSE(drawImageAt(untouched, image, 0, 4, SxPoint()));
    EXPECT_FALSE(drawImageAt(untouched, image, 4, -2, SxPoint()));
    EXPECT_FALSE(drawImageAt(untouched, image, 4, 4, SxPoint(std::numeric_limits<float>::quiet_NaN(), 0.0f)));
    EXPECT_FALSE(drawImageAt(untouched, SxImageRgbaBytes(), 4, 4, SxPoint()));
    SxImageAlphaByte mask(2, 2);
    EXPECT_FALSE(drawColourThroughMaskAt(untouched, mask, white, -1, 4, SxPoint()));
    EXPECT_TRUE(drawImageAt(untouched, image, 4, 4, SxPoint(100.0f, -100.0f))) << "wholly outside draws nothing";
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(untouched.getPixel(i % 6, i / 6), 0u);
}

TEST(DrawAtPoint, ColourThroughMaskUsesTheMaskAsCoverage)
{
    SxImageAlphaByte mask(3, 1);
    mask.getRowPointer(0)[0] = 0;
    mask.getRowPointer(0)[1] = 255;
    mask.getRowPointer(0)[2] = 128;
    struct Case
    {
        uint32_t colour;
        // One result for each mask pixel, in the order 0, 255, 128.
        uint32_t expected[3];
        const char* why;
    };
    const uint32_t black = drawTestColour(255, 0, 0, 0);
    // Mask and colour alpha multiply: 128 * 128 / 255 is about 64, a quarter coverage, so 200, 100
    // and 50 become 50, 25 and 12. The last is about 12.5 and is expected rounded down.
    const Case cases[] = {
        { drawTestColour(255, 200, 100, 50),
          { black, drawTestColour(255, 200, 100, 50), drawTestColour(255, 100, 50, 25) },
          "an opaque colour" },
        { drawTestColour(128, 200, 100, 50),
          { black, drawTestColour(255, 100, 50, 25), drawTestColour(255, 50, 25, 12) },
          "a half-transparent colour halves the coverage" },
    };
    for (const Case& c : cases)
    {
        // A new black destination for each colour, since blending onto the previous result would
        // change the sums.
        SxImageRgbaBytes destination = filledDrawTestImage(3, 1, black);
        ASSERT_TRUE(drawColourThroughMaskAt(destination, mask, c.colour, 3, 1, SxPoint(0.0f, 0.0f)));
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(destination.getPixel(x, 0), c.expected[x]) << c.why << ", pixel " << x;
    }
}
