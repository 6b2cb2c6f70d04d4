/*
 * Checks the edge finder on small synthetic images whose answers can be worked out by hand: first
 * the integer kernels, then the derivative and magnitude maps built with them. Bytes in the
 * direction maps are offset by 128, so 128 means no change and values on either side give the sign
 * of a step. The maps are allocated by the caller before findMosaicEdges fills them, and the tests
 * also cover what stays in them after a refusal or outside the shared area.
 */
#include "imaging/mosaic/detail/SxMosaicEdges.h"

#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Opaque, dark (value low) before column or row `at`, `high` from it on.
    SxImageRgbaBytes mosaicStepImage(int width, int height, bool alongX, int at, uint8_t low, uint8_t high)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t v = (alongX ? x : y) < at ? low : high;
                // Alpha is the first byte of a pixel here, so the step appears in the three colour
                // bytes and alpha stays constant.
                const uint8_t bytes[4] = { 255, v, v, v };
                image.setPixelBytes(bytes, x, y);
            }
        return image;
    }
}

TEST(MosaicEdges, KernelsForSigmaOne)
{
    // Weights are 255 x exp(-x * x / 2) cut to whole numbers: 154.67 gives 154, 34.51 gives 34 and
    // 2.83 gives 2.
    EXPECT_EQ(buildGaussianKernel(1.0f), (MosaicKernel { 2, 34, 154, 255, 154, 34, 2 }));
    // The factor x goes in before the cut, not after it: 2 x 34.51 = 69.02 gives 69, where 2 x 34
    // would give 68. The signs are opposite on the two sides, so equal neighbours cancel to
    // nothing.
    EXPECT_EQ(buildGaussianDerivativeKernel(1.0f), (MosaicKernel { -8, -69, -154, 0, 154, 69, 8 }));
}

TEST(MosaicEdges, FlatImageIsFlatInsideAndFiveOnTheBorder)
{
    SxImageRgbaBytes image(12, 9);
    image.fill(0xff305070u);
    MosaicEdgeMaps edges(12, 9);
    ASSERT_TRUE(findMosaicEdges(image, edges, 1.0f));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
        {
            // Both direction maps read 128 on the border as well, so the magnitude of 5 there does
            // not come from a measured slope. Code that looks for edges must expect this value
            // even in a flat image.
            const bool border = x == 0 || y == 0 || x == 11 || y == 8;
            EXPECT_EQ(edges.horizontal.getValue(x, y), 128) << x << "," << y;
            EXPECT_EQ(edges.vertical.getValue(x, y), 128) << x << "," << y;
            EXPECT_EQ(edges.magnitude.getValue(x, y), border ? 5 : 0) << x << "," << y;
        }
}

// A step of 200 at column (or row) 10: the derivative sums 200 x (154 + 69 + 8)
// / 462 = 100 beside the step, 33 and 3 further out, with the sign of the step
// (division truncated toward zero), and nothing across it.
TEST(MosaicEdges, StepEdgeGivesExactDerivativeBytesInItsDirection)
{
    struct Case
    {
        bool alongX;
        uint8_t low, high;
        // Bytes are 128 plus or minus the quotient. One pixel further out only 69 + 8 still reach
        // across the step: 200 x 77 / 462 = 33.3, so 161 when rising and 95 when falling.
        std::vector<int> derivative; // offsets -3 .. 2 from the step
    };
    const std::vector<Case> cases = {
        { true, 0, 200, { 131, 161, 228, 228, 161, 131 } },
        { true, 200, 0, { 125, 95, 28, 28, 95, 125 } },
        { false, 0, 200, { 131, 161, 228, 228, 161, 131 } },
    };
    const std::vector<int> magnitude = { 3, 33, 100, 100, 33, 3 };
    for (const Case& c : cases)
    {
        const SxImageRgbaBytes image = mosaicStepImage(20, 20, c.alongX, 10, c.low, c.high);
        MosaicEdgeMaps edges(20, 20);
        ASSERT_TRUE(findMosaicEdges(image, edges, 1.0f));
        const SxImageAlphaByte& along = c.alongX ? edges.horizontal : edges.vertical;
        const SxImageAlphaByte& across = c.alongX ? edges.vertical : edges.horizontal;
        // The kernel reaches three pixels, so offsets -5, -4, 3 and 4 must already be flat again.
        for (int offset = -5; offset <= 4; ++offset)
        {
            const int i = 10 + offset;
            // The fixed coordinate 7 stays clear of the border, where the magnitude would be 5
            // instead of 0.
            const int x = c.alongX ? i : 7, y = c.alongX ? 7 : i;
            const bool near = offset >= -3 && offset <= 2;
            EXPECT_EQ(along.getValue(x, y), near ? c.derivative[(size_t) (offset + 3)] : 128)
                << "offset " << offset << (c.alongX ? " along x" : " along y");
            EXPECT_EQ(across.getValue(x, y), 128) << "offset " << offset;
            EXPECT_EQ(edges.magnitude.getValue(x, y), near ? magnitude[(size_t) (offset + 3)] : 0)
                << "offset " << offset;
        }
    }
}

// Distance is measured from 128, and the first byte competes like the others. In the second case
// 100 and 156 are both 28 away, so the earlier one wins, and the third case swaps them to show
// that order decides. In the last case 0 wins because it is 128 away and 255 only 127.
TEST(MosaicEdges, StrongestChannelIsFarthestFromTheMiddleAndTheFirstOfEqualOnes)
{
    struct Case
    {
        uint8_t bytes[4];
        uint8_t expected;
    };
    const Case cases[] = {
        { { 128, 128, 128, 128 }, 128 },
        { { 100, 156, 130, 128 }, 100 },
        { { 156, 100, 130, 128 }, 156 },
        { { 128, 130, 20, 236 }, 20 },
        { { 128, 255, 0, 128 }, 0 },
    };
    SxImageRgbaBytes image(5, 1);
    for (int i = 0; i < 5; ++i)
        image.setPixelBytes(cases[i].bytes, i, 0);
    SxImageAlphaByte mask(5, 1);
    strongestChannelToMask(image, mask);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mask.getValue(i, 0), cases[i].expected) << "case " << i;
}

TEST(MosaicEdges, UnusableSigmaIsRefusedAndWritesNothing)
{
    const SxImageRgbaBytes image = mosaicStepImage(10, 10, true, 5, 0, 200);
    // 0.05 is positive but still refused: a Gaussian that narrow has fallen to about exp(-200) one
    // pixel from its centre, which leaves no whole-number weight beside it.
    for (float sigma : { 0.0f, -1.0f, 0.05f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity() })
    {
        SxImageRgbaBytes destination(10, 10);
        EXPECT_FALSE(gaussianDerivative(image, destination, MosaicDerivativeDirection::horizontal, sigma)) << sigma;
        // Pixel (5, 5) touches the step at column 5, so a derivative written in spite of the
        // refusal would show here.
        EXPECT_EQ(destination.getPixel(5, 5), 0u) << sigma;
        MosaicEdgeMaps edges(10, 10);
        EXPECT_FALSE(findMosaicEdges(image, edges, sigma)) << sigma;
        EXPECT_EQ(edges.magnitude.getValue(5, 5), 0) << sigma;
    }
}

TEST(MosaicEdges, UnequalSizesWorkOnTheOverlap)
{
    SxImageRgbaBytes image(16, 12);
    image.fill(0xff808080u);
    SxImageRgbaBytes small(7, 20);
    ASSERT_TRUE(gaussianDerivative(image, small, MosaicDerivativeDirection::vertical, 1.0f));
    for (int x = 0; x < 7; ++x)
    {
        // Row 11 is the last row of the source and still reads as flat, so the missing rows below
        // it do not count as a step. Alpha turns from 0xff into 0x80 too, which shows that the
        // derivative was written and not the source copied.
        EXPECT_EQ(small.getPixel(x, 11), 0x80808080u) << "the overlap is flat";
        EXPECT_EQ(small.getPixel(x, 12), 0u) << "rows past the source stay";
    }
    MosaicEdgeMaps edges(9, 30);
    ASSERT_TRUE(findMosaicEdges(image, edges, 1.0f));
    // The shared area is 9 x 12, and (8, 11) is its corner. The border value 5 follows that area,
    // not the 30 rows of the map.
    EXPECT_EQ(edges.magnitude.getValue(8, 11), 5);
    EXPECT_EQ(edges.magnitude.getValue(8, 12), 0);
}
