/*
 * Exercises the two oil-paint filters, oilPaintRgba with its round window and weightedMaskFilter
 * with a window taken from a kernel mask, and the histogram step weightedHistogramColour. Small
 * generated images go through the filters in place and are compared with copies taken beforehand
 * or with a second run. The tests cover flat colours, thin lines, empty windows, odd sizes and
 * splitting the work. The last one fills a histogram by hand and compares the result with the
 * formula.
 */
#include "imaging/blur/SxOilPaint.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <opencv2/core/utility.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace oil_paint_test
{
    // Alpha sits in the lowest byte and blue in the highest: argbWord(255, 200, 100, 7) is
    // 0x0764C8FF. The tests rely on this when they mask with 0xff to get alpha.
    uint32_t argbWord(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    SxImageRgbaBytes noiseImage(int w, int h, unsigned seed)
    {
        SxImageRgbaBytes image(w, h);
        std::mt19937 random(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel((uint32_t) random(), x, y);
        return image;
    }

    // A disc with a soft, noisy rim, so that the scaled window has holes.
    SxImageAlphaByte kernelMask(int side)
    {
        // The generator's seed is fixed, so each call with the same side gives the same mask. The
        // distance is divided by c, so side must be greater than 1.
        SxImageAlphaByte mask(side, side);
        std::mt19937 random(3);
        const float c = (float) (side - 1) / 2.0f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const float d = std::hypot((float) x - c, (float) y - c) / c;
                mask.getRowPointer(y)[x] = (uint8_t) (d < 0.7f ? 255 : d < 1.0f ? random() & 255 : 0);
            }
        return mask;
    }

    SxImageAlphaByte flatMask(int side, uint8_t value)
    {
        SxImageAlphaByte mask(side, side);
        std::memset(mask.pixels, value, (size_t) side * side);
        return mask;
    }

    // Gives the largest difference over the three colour channels. The loop starts at 1, which
    // leaves alpha out.
    int channelDistance(uint32_t a, uint32_t b)
    {
        int largest = 0;
        for (int c = 1; c <= 3; ++c)
            largest = std::max(largest, std::abs((int) ((a >> (8 * c)) & 255) - (int) ((b >> (8 * c)) & 255)));
        return largest;
    }


TEST(OilPaint, UniformImageIsUnchangedByBothFilters)
{
    // Below size 2 the disc's scaled window is its corner, which is empty:
    // those sizes take the full kernel.
    const SxImageAlphaByte disc = kernelMask(15), full = flatMask(15, 255);
    for (uint32_t colour : { argbWord(255, 200, 100, 7), argbWord(80, 1, 1, 1), argbWord(255, 255, 255, 255) })
        for (float size : { 0.0f, 1.0f, 2.0f, 5.0f, 9.0f })
        {
            const SxImageAlphaByte& kernel = size < 2.0f ? full : disc;
            SxImageRgbaBytes uniform(21, 19);
            uniform.fill(colour);
            SxImageRgbaBytes round(uniform), oneMaskPart(uniform), twoMaskParts(uniform);
            // Each pass feeds on the one before, so a rounding loss of even one level would have
            // three chances to show.
            for (int pass = 0; pass < 3; ++pass)
            {
                oilPaintRgba(round, size);
                weightedMaskFilter(oneMaskPart, kernel, size, 1);
                weightedMaskFilter(twoMaskParts, kernel, size, 2);
            }
            EXPECT_TRUE(round.isEqualTo(uniform)) << size;
            EXPECT_TRUE(oneMaskPart.isEqualTo(uniform)) << size;
            EXPECT_TRUE(twoMaskParts.isEqualTo(uniform)) << size;
        }
}

TEST(OilPaint, ThinLineOfAThirdColourVanishes)
{
    // The line differs from the left colour by up to 190 in a channel (40 against 230), so a
    // result within 1 of left can't also be near the line's colour.
    const uint32_t left = argbWord(255, 200, 40, 40), right = argbWord(255, 30, 160, 90), line = argbWord(255, 20, 20, 230);
    SxImageRgbaBytes image(40, 24);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.setPixel(x == 10 ? line : x < 20 ? left : right, x, y);

    SxImageRgbaBytes round(image), masked(image);
    oilPaintRgba(round, 9.0f);
    weightedMaskFilter(masked, kernelMask(9), 9.0f, 2);
    // A window 9 pixels across at column 10 sees just the line and the left colour, since the
    // border at column 20 is out of reach. Column 30 likewise sees only the right colour and must
    // stay exact.
    for (const SxImageRgbaBytes* out : { &round, &masked })
        for (int y = 0; y < image.height; ++y)
        {
            EXPECT_LE(channelDistance(out->getPixel(10, y), left), 1) << y;
            EXPECT_GT(channelDistance(out->getPixel(10, y), line), 100) << y;
            EXPECT_EQ(out->getPixel(30, y), right) << y;
        }
}

TEST(OilPaint, MaskWindowWithNothingAbove127GivesBlackKeepingAlpha)
{
    // An empty kernel mask has nothing above 127 either.
    const SxImageAlphaByte zero = flatMask(9, 0), below = flatMask(9, 127), empty;
    for (const SxImageAlphaByte* kernel : { &zero, &below, &empty })
        for (int parts : { 1, 2 })
        {
            SxImageRgbaBytes image = noiseImage(16, 30, 5);
            const SxImageRgbaBytes before(image);
            weightedMaskFilter(image, *kernel, 5.0f, parts);
            // Masking the old pixel with 0xff leaves its alpha and zeroes the three colours, which
            // is the expected result.
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    ASSERT_EQ(image.getPixel(x, y), before.getPixel(x, y) & 0xffu) << x << "," << y;
        }
}

TEST(OilPaint, TwoPartsEqualOnePart)
{
    const SxImageAlphaByte kernel = kernelMask(21);
    // Height 1 has fewer rows than there are parts, and the larger sizes make windows that span
    // more rows than either part holds.
    for (int h : { 1, 2, 3, 100 })
        for (float size : { 1.0f, 2.0f, 3.0f, 5.5f, 20.0f, 49.0f, 50.0f, 51.0f, 120.0f })
        {
            const SxImageRgbaBytes source = noiseImage(23, h, (unsigned) h);
            SxImageRgbaBytes one(source), two(source);
            weightedMaskFilter(one, kernel, size, 1);
            weightedMaskFilter(two, kernel, size, 2);
            EXPECT_TRUE(two.isEqualTo(one)) << "height " << h << " size " << size;
        }
    // The copy is made before either call because both filters write in place. Leaving out the
    // number of parts must give the same bytes as the in-place form.
    SxImageRgbaBytes defaultParts = noiseImage(23, 60, 9), one(defaultParts);
    weightedMaskFilter(defaultParts, kernel, 7.0f);
    weightedMaskFilterInPlace(one, kernel, 7.0f);
    EXPECT_TRUE(defaultParts.isEqualTo(one));
    EXPECT_GE(weightedMaskDefaultParts(), 1);
    EXPECT_LE(weightedMaskDefaultParts(), 2);
}

TEST(OilPaint, RoundWindowLeavesOutItsCornersAndBandsMatchOneThread)
{
    // A pixel at (2, 2) from the centre lies outside the radius-2 disc: the
    // centre's window is only the uniform field, so it stays.
    SxImageRgbaBytes image(9, 9);
    // Size 5 gives radius 2, and (2, 2) is about 2.83 from the centre (4, 4), although a square
    // window would take it in. The other coloured pixels are in row 1, three rows above the
    // centre.
    image.fill(argbWord(255, 100, 100, 100));
    image.setPixel(argbWord(255, 250, 0, 0), 2, 2);
    for (int x = 3; x < 9; ++x)
        image.setPixel(argbWord(255, 10, 200, 10), x, 1);
    oilPaintRgba(image, 5.0f);
    EXPECT_EQ(image.getPixel(4, 4), argbWord(255, 100, 100, 100));

    const SxImageRgbaBytes source = noiseImage(80, 70, 11);
    // OpenCV's thread count is global to the process, so it is saved here and put back after the
    // two runs.
    const int threads = cv::getNumThreads();
    SxImageRgbaBytes alone(source), banded(source);
    cv::setNumThreads(1);
    oilPaintRgba(alone, 7.0f);
    cv::setNumThreads(std::max(4, threads));
    oilPaintRgba(banded, 7.0f);
    cv::setNumThreads(threads);
    EXPECT_TRUE(banded.isEqualTo(alone));
    // Without this, a filter that did nothing would pass the comparison above.
    EXPECT_FALSE(banded.isEqualTo(source));
}

TEST(OilPaint, SizesThatAreNegativeOrNotFiniteChangeNothing)
{
    const SxImageAlphaByte kernel = kernelMask(7);
    for (float size : { -1.0f, -50.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SxImageRgbaBytes round = noiseImage(12, 10, 2), masked(round);
        const SxImageRgbaBytes before(round);
        oilPaintRgba(round, size);
        weightedMaskFilter(masked, kernel, size, 2);
        EXPECT_TRUE(round.isEqualTo(before)) << size;
        EXPECT_TRUE(masked.isEqualTo(before)) << size;
    }
    // A window far larger than the image takes the whole image.
    SxImageRgbaBytes big = noiseImage(6, 5, 4), bigger(big);
    // Both sizes cover the 6 x 5 image from any of its pixels, so the results must agree.
    oilPaintRgba(big, 1.0e9f);
    oilPaintRgba(bigger, 100.0f);
    EXPECT_TRUE(big.isEqualTo(bigger));
}

TEST(OilPaint, WeightedHistogramColourIsThePopularityWeightedMean)
{
    SxLuminanceHistogram histogram {};
    // Bin 10: 4 pixels of colour (100, 20, 0); bin 200: 2 of (240, 220, 200).
    histogram.counts[10] = 4;
    // The sums are totals per channel and bin, not means: red 400 over 4 pixels is 100, and 480
    // over 2 is 240.
    histogram.sums[0][10] = 400, histogram.sums[1][10] = 80, histogram.sums[2][10] = 0;
    histogram.counts[200] = 2;
    histogram.sums[0][200] = 480, histogram.sums[1][200] = 440, histogram.sums[2][200] = 400;

    // Each bin's mean colour is weighted by (its count / largest count) raised to the exponent.
    // Bin 10 has the largest count and weighs 1, bin 200 weighs 0.5 to that power. With exponent 2
    // red becomes (100 + 240 * 0.25) / 1.25 = 128.
    auto expected = [](float exponent, float mine, float theirs)
    {
        const float w = std::pow(0.5f, exponent);
        return (int) ((mine + theirs * w) / (1.0f + w));
    };
    for (float exponent : { 1.0f, 2.0f, 8.0f, 8.0005f, 2.5f })
    {
        uint8_t pixel[4] = { 77, 0, 0, 0 };
        weightedHistogramColour(histogram, exponent, pixel);
        EXPECT_EQ(pixel[0], 77);
        EXPECT_NEAR(pixel[1], expected(exponent, 100.0f, 240.0f), 1) << exponent;
        EXPECT_NEAR(pixel[2], expected(exponent, 20.0f, 220.0f), 1) << exponent;
        EXPECT_NEAR(pixel[3], expected(exponent, 0.0f, 200.0f), 1) << exponent;
    }

    // A last argument of 2 must leave bytes 2 and 3 as they were.
    uint8_t two[4] = { 1, 2, 3, 4 };
    weightedHistogramColour(histogram, 8.0f, two, 2);
    EXPECT_EQ(two[2], 3);
    EXPECT_EQ(two[3], 4);

    // Exponent 0 weighs every bin, the empty ones too: 254 empty bins
    // beside the two filled ones dilute the mean.
    uint8_t flat[4] = { 0, 0, 0, 0 };
    weightedHistogramColour(histogram, 0.0f, flat);
    // All 256 bins weigh 1 here, because 0 to the power 0 is 1 for std::pow. Red is 340 / 256, cut
    // to 1.
    EXPECT_EQ(flat[1], (int) ((100.0f + 240.0f) / 256.0f));
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), -3.0f })
    {
        uint8_t p[4] = { 5, 6, 7, 8 };
        weightedHistogramColour(histogram, bad, p);
        EXPECT_EQ(p[0], 5) << bad;
        // An infinite or undefined weight sum gives 0, never an undefined byte.
        EXPECT_EQ(p[1], 0) << bad;
        EXPECT_EQ(p[3], 0) << bad;
    }

    // A histogram without pixels has no largest count to divide by, so the colour must come out as
    // 0 and alpha must stay.
    const SxLuminanceHistogram empty {};
    uint8_t none[4] = { 9, 9, 9, 9 };
    weightedHistogramColour(empty, 8.0f, none);
    EXPECT_EQ(none[0], 9);
    EXPECT_EQ(none[1], 0);
}
}
