/*
 * Feeds small synthetic images and masks to the CImg-based filters and checks results that can be
 * worked out by hand or taken from CImg itself. The filters change their argument in place and
 * report success as a bool, so several tests keep a copy made beforehand and compare it after a
 * refused call. Alpha lies in byte 0 of each pixel, and the helpers build, read and compare
 * channels in that order: alpha, red, green, blue.
 */
#include "imaging/blur/SxCImgFilters.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

using cimg_library::CImg;

namespace cimg_filters_test
{
    // Alpha goes into the lowest byte and blue into the highest, so on a little-endian machine the
    // bytes lie in memory as alpha, red, green, blue. argb(90, 10, 20, 30) gives 0x1E140A5A.
    uint32_t argb(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    SxImageRgbaBytes noisyImage(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        uint32_t state = 12345;
        for (int i = 0; i < width * height * 4; ++i)
        {
            // Unsigned arithmetic wraps at 32 bits, so the fixed start value gives the same
            // picture on each run. The top byte is used because the low bits of such a generator
            // repeat after short periods.
            state = state * 1664525u + 1013904223u;
            image.getPixels()[i] = (uint8_t) (state >> 24);
        }
        return image;
    }

    SxImageRgbaBytes filledImage(int width, int height, uint32_t colour)
    {
        SxImageRgbaBytes image(width, height);
        image.fill(colour);
        return image;
    }

    int channelAt(const SxImageRgbaBytes& image, int x, int y, int c) { return image.getRow(y)[x * 4 + c]; }

    // Takes the size from a, so b must hold at least as many pixels.
    bool alphaMatches(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        for (int i = 0; i < a.width * a.height; ++i)
            if (a.getPixels()[i * 4] != b.getPixels()[i * 4])
                return false;
        return true;
    }

    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

TEST(CImgFilters, LanczosResizeResolvesSizes)
{
    struct Case { float w, h; int expectedWidth, expectedHeight; };
    // A negative size is a percentage of that side: -50 turns 80 x 30 into 40 x 15. A percentage
    // never falls to nothing here, as -1 of 80 is 0.8 and gives 1, while a plain 0.7 gives an
    // empty image. An empty result still counts as success.
    for (const Case c : { Case { -50, -50, 40, 15 }, Case { 20, -200, 20, 60 }, Case { -1, 7, 1, 7 },
                          Case { 0, 5, 0, 0 }, Case { 5, 0, 0, 0 }, Case { 0.7f, 9, 0, 0 }, Case { 80, 30, 80, 30 } })
    {
        SxImageRgbaBytes image = noisyImage(80, 30);
        ASSERT_TRUE(resizeLanczos(image, c.w, c.h)) << c.w << " x " << c.h;
        EXPECT_EQ(image.width, c.expectedWidth) << c.w << " x " << c.h;
        EXPECT_EQ(image.height, c.expectedHeight) << c.w << " x " << c.h;
        EXPECT_EQ(image.isValid(), c.expectedWidth > 0);
    }

    // Alpha travels with the colours.
    SxImageRgbaBytes flat = filledImage(10, 10, argb(90, 10, 20, 30));
    ASSERT_TRUE(resizeLanczos(flat, 23, 17));
    const int expected[4] = { 90, 10, 20, 30 };
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(channelAt(flat, 11, 8, c), expected[c], 1) << c;

    // Sizes that are not finite, do not fit an int or ask for too many pixels are refused. 100000
    // x 100000 fits per side, but makes 10^10 pixels.
    for (const Case c : { Case { nan, 5, 0, 0 }, Case { 5, inf, 0, 0 }, Case { -1.0e12f, -50, 0, 0 },
                          Case { 3.0e9f, 2, 0, 0 }, Case { 100000, 100000, 0, 0 } })
    {
        SxImageRgbaBytes image = noisyImage(8, 6);
        const SxImageRgbaBytes before(image);
        EXPECT_FALSE(resizeLanczos(image, c.w, c.h)) << c.w << " x " << c.h;
        EXPECT_TRUE(image.isEqualTo(before));
    }
}

TEST(CImgFilters, BilateralAndQuantizeCounts)
{
    SxImageRgbaBytes image = noisyImage(24, 18);
    const SxImageRgbaBytes before(image);
    // A count of 0 is a success that changes nothing, unlike the NaN below, which is refused.
    EXPECT_TRUE(bilateralBlurRgba(image, 3.0f, 20.0f, 10.0f, 0));
    EXPECT_TRUE(image.isEqualTo(before));
    EXPECT_FALSE(bilateralBlurRgba(image, nan, 20.0f, 10.0f, 1));
    EXPECT_TRUE(bilateralBlurRgba(image, 3.0f, 20.0f, 10.0f, 1));
    EXPECT_FALSE(image.isEqualTo(before));
    EXPECT_TRUE(alphaMatches(image, before));

    for (const int levels : { 0, -3 })
    {
        SxImageRgbaBytes kept(before);
        EXPECT_FALSE(quantizeRgbaCImg(kept, levels));
        EXPECT_TRUE(kept.isEqualTo(before));
    }
    SxImageRgbaBytes two(before);
    ASSERT_TRUE(quantizeRgbaCImg(two, 2));
    EXPECT_TRUE(alphaMatches(two, before));
    // Starts at 1 to skip alpha, which quantizing must leave alone.
    for (int c = 1; c < 4; ++c)
    {
        std::set<int> values;
        for (int i = 0; i < two.width * two.height; ++i)
            values.insert(two.getPixels()[i * 4 + c]);
        EXPECT_LE(values.size(), 2u) << c;
    }
}

TEST(CImgFilters, BlurIsCImgsDericheFilter)
{
    SxImageRgbaBytes image = filledImage(41, 31, argb(200, 0, 0, 0));
    image.setPixel(argb(200, 255, 255, 255), 20, 15);
    ASSERT_TRUE(blurRgbaCImg(image, 0.8f));

    // One white pixel on black shows the filter's impulse response, which tells CImg's two
    // recursive Gaussians apart at this small sigma.
    CImg<float> deriche(41, 31, 1, 1, 0.0f), vanVliet(deriche);
    deriche(20, 15) = vanVliet(20, 15) = 255.0f;
    deriche.deriche(0.8f, 0, 'x', 1).deriche(0.8f, 0, 'y', 1);
    vanVliet.vanvliet(0.8f, 0, 'x', 1).vanvliet(0.8f, 0, 'y', 1);
    int fromDeriche = 0, fromVanVliet = 0;
    cimg_forXY(deriche, x, y)
    {
        const int ours = channelAt(image, x, y, 2);
        // The cast drops the fraction, so a limit of 1 admits differences just below 2, which
        // leaves room for rounding to bytes.
        fromDeriche = std::max(fromDeriche, (int) std::abs(ours - deriche(x, y)));
        fromVanVliet = std::max(fromVanVliet, (int) std::abs(ours - vanVliet(x, y)));
        ASSERT_EQ(channelAt(image, x, y, 0), 200);
    }
    EXPECT_LE(fromDeriche, 1);
    EXPECT_GT(fromVanVliet, 1);

    // A negative sigma is a percentage of the largest side: 10 % of 41.
    SxImageRgbaBytes byPercent = noisyImage(41, 20), bySigma(byPercent);
    // The width of 41 is the larger side; a percentage of the height would give a sigma of 2 and
    // other bytes.
    ASSERT_TRUE(blurRgbaCImg(byPercent, -10.0f));
    ASSERT_TRUE(blurRgbaCImg(bySigma, 4.1f));
    EXPECT_TRUE(byPercent.isEqualTo(bySigma));
    EXPECT_FALSE(blurRgbaCImg(bySigma, inf));
}

TEST(CImgFilters, GradientMagnitudeOfUniformAndStepImages)
{
    SxImageRgbaBytes uniform = filledImage(12, 9, argb(50, 120, 120, 120));
    ASSERT_TRUE(gradientMagnitude(uniform, 1.5f, 1.0f, false));
    // No slope means black, with alpha kept. The corner is checked too, because a border treated
    // as zero would show up there as an edge.
    EXPECT_EQ(uniform.getPixel(5, 4), argb(50, 0, 0, 0));
    EXPECT_EQ(uniform.getPixel(0, 0), argb(50, 0, 0, 0));

    SxImageAlphaByte mask(12, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            mask.getRowPointer(y)[x] = x < 6 ? 40 : 240;
    SxImageAlphaByte flat(12, 9);
    ASSERT_TRUE(gradientMagnitude(flat, 0.0f, 2.0f, true));
    EXPECT_EQ(flat.getValue(4, 4), 0);
    ASSERT_TRUE(gradientMagnitude(mask, 0.0f, 1.0f, true));
    // Column 1 is far from the step between columns 5 and 6 and stays 0; column 6 lies right
    // beside it.
    EXPECT_EQ(mask.getValue(1, 4), 0);
    EXPECT_GT(mask.getValue(6, 4), 200);

    // Two channels of floats: the result must keep both and not merge them into one magnitude.
    CImg<float> plane(4, 4, 1, 2, 0.25f);
    const CImg<float> before(plane);
    EXPECT_FALSE(gradientMagnitudeCImg(plane, nan, 1.0f, false));
    EXPECT_TRUE(plane == before);
    ASSERT_TRUE(gradientMagnitudeCImg(plane, 0.0f, 1.0f, false));
    EXPECT_EQ(plane.spectrum(), 2);
    EXPECT_FLOAT_EQ(plane.max(), 0.0f);
}

TEST(CImgFilters, WatershedFloodsFromTheMinimaOfTheGradient)
{
    SxImageRgbaBytes uniform = filledImage(10, 8, argb(77, 90, 90, 90));
    ASSERT_TRUE(watershedSegment(uniform, 0.5f, 0.0f));
    // In a flat image no pixel lies below its neighbours, and the colours come out as 0, not as
    // the original 90.
    EXPECT_EQ(uniform.getPixel(4, 4), argb(77, 0, 0, 0));
    EXPECT_EQ(uniform.getPixel(9, 7), argb(77, 0, 0, 0));

    // Two flat regions split by a step; a faint dot in each is its minimum.
    SxImageRgbaBytes regions(24, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x)
            regions.setPixel(x < 12 ? argb(255, 50, 60, 70) : argb(255, 200, 190, 180), x, y);
    // The dots differ from their regions by only 6 per channel, enough to tell whose colour floods
    // the region: 56, 66, 76 must replace 50, 60, 70.
    regions.setPixel(argb(255, 56, 66, 76), 5, 6);
    regions.setPixel(argb(255, 206, 196, 186), 18, 5);
    ASSERT_TRUE(watershedSegment(regions, 0.5f, 0.0f));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x)
        {
            // These columns touch the step itself, so which side they join is left open.
            if (x == 11 || x == 12)
                continue;
            ASSERT_EQ(regions.getPixel(x, y), x < 12 ? argb(255, 56, 66, 76) : argb(255, 206, 196, 186))
                << x << "," << y;
        }

    SxImageAlphaByte mask(24, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x)
            mask.getRowPointer(y)[x] = x < 12 ? 50 : 200;
    mask.getRowPointer(6)[5] = 58;
    mask.getRowPointer(5)[18] = 208;
    ASSERT_TRUE(watershedSegment(mask, 128.0f, 0.0f));
    EXPECT_NEAR(mask.getValue(1, 1), 58, 1);
    EXPECT_NEAR(mask.getValue(22, 10), 208, 1);

    // Below 3 x 3 there is no inner pixel to compare with.
    SxImageRgbaBytes tiny = noisyImage(2, 5);
    const SxImageRgbaBytes tinyBefore(tiny);
    EXPECT_FALSE(watershedSegment(tiny, 0.5f, 0.0f));
    EXPECT_TRUE(tiny.isEqualTo(tinyBefore));
    // The image above is too narrow and this mask too low, so both sides are tested against the
    // limit.
    SxImageAlphaByte thin(5, 2);
    EXPECT_FALSE(watershedSegment(thin, 10.0f, 0.0f));
}
} // namespace cimg_filters_test
