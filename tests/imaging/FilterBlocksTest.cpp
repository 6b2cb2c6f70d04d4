/*
 * Checks image filters against simple reference versions and hand-worked numbers: histogram
 * median, recursive Gaussian coefficients, swatch grids, difference of Gaussians, mask blends,
 * colour adjustment, soft glow and bump lighting. Seeded noise gives repeatable input, and bytesOf
 * turns images into vectors that can be compared whole, alpha included. Many tests also run the
 * filter in place, after the reference has been taken from the untouched source. Refused calls are
 * checked by filling the destination beforehand and finding it unchanged.
 */
#include "imaging/blur/SxHistogramMedian.h"
#include "imaging/blur/SxMaskGaussianBlur.h"
#include "imaging/blur/SxRecursiveGaussian.h"
#include "imaging/colour/SxSwatchGrid.h"
#include "imaging/relief/SxBumpLight.h"
#include "imaging/tone/SxFilterBlocks.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace filterBlocksTest
{
    // std::mt19937 yields the same sequence on every platform, so a seed names one fixed image.
    // Alpha is random too, which lets the tests see whether a filter keeps it.
    std::unique_ptr<SxImageRgbaBytes> noiseImage(int w, int h, unsigned seed)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(w, h);
        std::mt19937 random(seed);
        for (size_t i = 0; i < (size_t) w * h * 4; ++i)
            image->getPixels()[i] = (uint8_t) (random() & 0xff);
        return image;
    }

    // Copies the pixels as one block, relying on rows that follow each other without padding. The
    // cast to size_t comes first so that the product is not computed in int.
    std::vector<uint8_t> bytesOf(const SxImageRgbaBytes& image)
    {
        return { image.getPixels(), image.getPixels() + (size_t) image.width * image.height * 4 };
    }

    // The median of each colour channel over the window, reading clamped
    // coordinates; alpha copied.
    std::vector<uint8_t> naiveMedian(const SxImageRgbaBytes& source, int a)
    {
        const int w = source.width, h = source.height;
        // Starting from a copy keeps alpha, as the loop below writes channels 1 to 3 only.
        std::vector<uint8_t> out = bytesOf(source);
        std::vector<uint8_t> window;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 1; c < 4; ++c)
                {
                    window.clear();
                    for (int dy = -a; dy <= a; ++dy)
                        for (int dx = -a; dx <= a; ++dx)
                        {
                            const int sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
                            window.push_back(source.getRow(sy)[sx * 4 + c]);
                        }
                    std::sort(window.begin(), window.end());
                    // The count is odd, so this is the true middle: for a = 1 there are 9 values
                    // and index 4 is taken.
                    out[((size_t) y * w + x) * 4 + c] = window[(window.size() - 1) / 2];
                }
        return out;
    }

    uint32_t pack(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }
}

TEST(HistogramMedian, EqualsANaiveClampedMedianBordersIncluded)
{
    using namespace filterBlocksTest;
    struct MedianCase
    {
        int w, h;
        float radius;
    };
    // The fractional radius 1.6 checks rounding: it must act as 2, a 5 x 5 window.
    for (const MedianCase& c : { MedianCase { 23, 17, 1.0f }, MedianCase { 19, 26, 2.0f }, MedianCase { 31, 24, 7.0f },
                                 MedianCase { 12, 12, 1.6f } })
    {
        auto source = noiseImage(c.w, c.h, (unsigned) (c.w * 31 + c.h));
        SxImageRgbaBytes destination(c.w, c.h);
        medianFilterRgbaKeepAlpha(destination, *source, c.radius);
        EXPECT_EQ(bytesOf(destination), naiveMedian(*source, (int) std::round(c.radius))) << c.radius;

        // The in-place run comes last because it destroys the source that naiveMedian reads.
        medianFilterRgbaKeepAlpha(*source, *source, c.radius);
        EXPECT_EQ(bytesOf(*source), bytesOf(destination)) << "in place, radius " << c.radius;
    }
}

TEST(HistogramMedian, SmallImagesAndZeroRadiusCopy)
{
    using namespace filterBlocksTest;
    // Two images are no larger than the window on their shorter side: 2 against 3, and 5 against
    // 5. They are copied, not filtered. Radius 0.4 rounds to 0, and a negative radius copies as
    // well instead of being refused.
    for (const auto& [w, h, r] : { std::tuple { 2, 2, 1.0f }, std::tuple { 40, 5, 2.0f }, std::tuple { 9, 9, 0.0f },
                                   std::tuple { 9, 9, 0.4f }, std::tuple { 9, 9, -3.0f } })
    {
        auto source = noiseImage(w, h, 5);
        SxImageRgbaBytes destination(w, h);
        medianFilterRgbaKeepAlpha(destination, *source, r);
        EXPECT_EQ(bytesOf(destination), bytesOf(*source)) << w << "x" << h << " r " << r;
    }
}

TEST(HistogramMedian, RefusesMismatchedSizesAndBadRadii)
{
    using namespace filterBlocksTest;
    // Drops any message left by earlier code, so the ones read below belong to this test.
    sxTakeOperationError();
    auto source = noiseImage(20, 20, 8);
    for (float r : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // Different noise from the source, so a refused call that copied or filtered anything
        // would show.
        auto destination = noiseImage(20, 20, 9);
        const auto before = bytesOf(*destination);
        EXPECT_FALSE(medianFilterRgbaKeepAlpha(*destination, *source, r));
        EXPECT_EQ(bytesOf(*destination), before);
        EXPECT_EQ(sxTakeOperationError(), "median refused: radius " + juce::String(r));
    }
    auto other = noiseImage(20, 21, 9);
    const auto before = bytesOf(*other);
    EXPECT_FALSE(medianFilterRgbaKeepAlpha(*other, *source, 2.0f));
    EXPECT_EQ(bytesOf(*other), before);
    EXPECT_EQ(sxTakeOperationError(), "median refused: destination 20 x 21 for a source of 20 x 20");
    // The two sizes agree here, so the refusal has to come from the check for an image without
    // pixels.
    SxImageRgbaBytes none(0, 0);
    EXPECT_FALSE(medianFilterRgbaKeepAlpha(none, none, 2.0f));
    EXPECT_EQ(sxTakeOperationError(), "median refused: the image has no pixels");

    SxImageRgbaBytes destination(20, 20);
    // A call that succeeds after the refusals must leave no message behind.
    EXPECT_TRUE(medianFilterRgbaKeepAlpha(destination, *source, 2.0f));
    EXPECT_TRUE(sxTakeOperationError().isEmpty());
}

TEST(HistogramMedian, RowBandsGiveTheResultOfOneThread)
{
    using namespace filterBlocksTest;
    auto source = noiseImage(300, 260, 12);
    SxImageRgbaBytes single(300, 260), split(300, 260);
    // The OpenCV thread count is global to the process, so it is saved here and put back for the
    // tests that follow.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    medianFilterRgbaKeepAlpha(single, *source, 3.0f);
    cv::setNumThreads(std::max(threads, 4));
    medianFilterRgbaKeepAlpha(split, *source, 3.0f);
    cv::setNumThreads(threads);
    // Comparing inside EXPECT_TRUE keeps a failure from printing vectors of 312,000 bytes each.
    EXPECT_TRUE(bytesOf(single) == bytesOf(split));
}

TEST(RecursiveGaussian, CoefficientsNormaliseToOne)
{
    for (double sigma : { 1.0, 2.0, 5.0, 10.0 })
    {
        SxRecursiveGaussianCoefficients c;
        ASSERT_TRUE(computeRecursiveGaussianCoefficients(sigma, c));
        EXPECT_NEAR(c.n[0], 1.0 / (std::sqrt(2.0 * 3.14159265358979323846) * sigma), 1e-9) << sigma;
        const double sumN = std::accumulate(c.n.begin(), c.n.end(), 0.0);
        const double sumM = std::accumulate(c.m.begin(), c.m.end(), 0.0);
        const double sumD = std::accumulate(c.d.begin(), c.d.end(), 0.0);
        // This ratio must be close to 1, or blurring a flat area would change its level.
        EXPECT_NEAR((sumN + sumM) / (1.0 + sumD), 1.0, 1e-3) << sigma;
        EXPECT_EQ(c.e, c.d);
        EXPECT_EQ(c.m[0], 0.0);
        EXPECT_EQ(c.n[4], 0.0);
        EXPECT_EQ(c.d[0], 0.0);
        EXPECT_NEAR(c.bc[1], c.d[1] * sumN / (1.0 + sumD), 1e-12);
    }
    SxRecursiveGaussianCoefficients one;
    ASSERT_TRUE(computeRecursiveGaussianCoefficients(1.0, one));
    // The peak of a Gaussian with sigma 1 is 1 / sqrt(2 pi) = 0.398942.
    EXPECT_NEAR(one.n[0], 0.398942, 1e-6);
}

TEST(RecursiveGaussian, RefusesSigmaThatIsNotPositiveAndFinite)
{
    SxRecursiveGaussianCoefficients c;
    // The 42 is a marker: a refused sigma must leave the caller's record as it was.
    c.n[0] = 42.0;
    for (double sigma : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        EXPECT_FALSE(computeRecursiveGaussianCoefficients(sigma, c)) << sigma;
        EXPECT_EQ(c.n[0], 42.0);
    }
}

TEST(RecursiveGaussian, PassSumsAreClampedAndStepped)
{
    // The sums are clamped and cut, not rounded: -5 + 2 gives 0, 100 + 200 gives 255, 199.5 gives
    // 199, 10.75 gives 10, and NaN gives 0.
    const double causal[] = { -5.0, 100.0, 200.0, 10.25, std::numeric_limits<double>::quiet_NaN() };
    const double anticausal[] = { 2.0, 200.0, -0.5, 0.5, 1.0 };
    uint8_t out[10];
    // With a step of 2 every second byte belongs to someone else, and the 77s show that it is not
    // touched.
    std::memset(out, 77, sizeof out);
    sumRecursiveGaussianPasses(causal, anticausal, out, 2, 5);
    const uint8_t expected[10] = { 0, 77, 255, 77, 199, 77, 10, 77, 0, 77 };
    EXPECT_TRUE(std::equal(out, out + 10, expected));
}

TEST(SwatchGrid, FiveColoursOnHundredByNinety)
{
    using namespace filterBlocksTest;
    SxImageRgbaBytes image(100, 90);
    std::vector<uint32_t> colours;
    for (int k = 0; k < 5; ++k)
        colours.push_back(pack(255, 40 * (k + 1), 10, 200));
    drawColourSwatchGrid(image, colours);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x)
        {
            // Five colours make 2 columns and 3 rows of 50 x 30 cells, filled row by row. Pixel
            // (60, 40) is in cell 1 x 2 + 1 = 3. Cell 5 has no colour and stays opaque black.
            const int k = (y / 30) * 2 + x / 50;
            const uint32_t expected = k < 5 ? colours[(size_t) k] : pack(255, 0, 0, 0);
            ASSERT_EQ(image.getPixel(x, y), expected) << x << "," << y;
        }
}

TEST(SwatchGrid, NoColourOrMoreCellsThanPixelsLeavesBlack)
{
    using namespace filterBlocksTest;
    struct GridCase
    {
        int w, h;
        size_t colours;
    };
    // A 3 x 40 image has 120 pixels, more than 27 colours, yet it stays black: the cells must fit
    // along each side, not just in the area. Likewise five colours need three rows, which two
    // pixel rows cannot hold. The 1 x 1 case is the smallest that does draw.
    for (const GridCase& c : { GridCase { 10, 8, 0 }, GridCase { 3, 40, 27 }, GridCase { 2, 2, 5 }, GridCase { 1, 1, 1 } })
    {
        // Starting from noise shows that the image is cleared to opaque black even when no cell is
        // drawn.
        auto image = noiseImage(c.w, c.h, 3);
        drawColourSwatchGrid(*image, std::vector<uint32_t>(c.colours, pack(255, 9, 9, 9)));
        const uint32_t expected = c.colours == 1 ? pack(255, 9, 9, 9) : pack(255, 0, 0, 0);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(image->getPixel(x, y), expected) << c.w << "x" << c.h << " with " << c.colours;
    }
}

TEST(FilterBlocks, DifferenceOfGaussians)
{
    SxImageAlphaByte black(30, 20), destination(30, 20);
    // The 99s must be replaced by 0. With a black source there is no difference to stretch, so the
    // scaling must not divide by a largest value of 0.
    std::memset(destination.pixels, 99, 600);
    differenceOfGaussians(destination, black, 3.0f);
    EXPECT_TRUE(std::all_of(destination.pixels, destination.pixels + 600, [](uint8_t v) { return v == 0; }));

    SxImageAlphaByte dot(31, 31);
    dot.pixels[15 * 31 + 15] = 255;
    SxImageAlphaByte band(31, 31);
    differenceOfGaussians(band, dot, 2.0f);
    EXPECT_EQ(*std::max_element(band.pixels, band.pixels + 31 * 31), 255);
    // The narrow blur keeps more of the dot at its centre than the wide one, so the largest
    // difference lies there and is stretched to 255.
    EXPECT_EQ(band.pixels[15 * 31 + 15], 255);

    // One row too few, so the call must leave the 5s alone; a NaN radius must do the same.
    SxImageAlphaByte wrong(31, 30);
    std::memset(wrong.pixels, 5, 31 * 30);
    differenceOfGaussians(wrong, dot, 2.0f);
    differenceOfGaussians(wrong, wrong, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::all_of(wrong.pixels, wrong.pixels + 31 * 30, [](uint8_t v) { return v == 5; }));
}

// The difference as it was made before the narrow blur moved into the
// destination: two blurred copies, the clipped difference stretched to 255.
TEST(FilterBlocks, DifferenceOfGaussiansKeepsTheTwoCopyBytes)
{
    const auto twoCopies = [](const SxImageAlphaByte& source, float radius) {
        // The radius is cut to a whole number and held to 1..20, separately for both blurs. Radius
        // 0.5 blurs by 1 and by trunc(2.5) = 2; radius 18 blurs by 18 and by 20, the upper limit.
        const auto amount = [](double r) { return std::clamp(std::trunc(r), 1.0, 20.0); };
        SxImageAlphaByte wide(source), narrow(source), out(source.width, source.height);
        gaussianBlur(wide, amount((double) radius + 2.0));
        gaussianBlur(narrow, amount((double) radius));
        const size_t count = (size_t) source.width * (size_t) source.height;
        int largest = 0;
        for (size_t i = 0; i < count; ++i)
        {
            // Where the wide blur is brighter the difference is negative and becomes 0 instead of
            // wrapping.
            out.pixels[i] = (uint8_t) std::max((int) narrow.pixels[i] - (int) wide.pixels[i], 0);
            largest = std::max(largest, (int) out.pixels[i]);
        }
        // With a largest difference of 51 the factor is 5, so 20 becomes 100. The factor is
        // rounded to float and then multiplied in double; the bytes depend on that mix, so a
        // change of type here could break the exact comparison.
        const float factor = largest == 0 ? 1.0f : 255.0f / (float) largest;
        for (size_t i = 0; largest != 0 && i < count; ++i)
            out.pixels[i] = (uint8_t) std::min(255.0, (double) out.pixels[i] * (double) factor);
        return out;
    };
    std::mt19937 random(4);
    // Single pixels, thin strips and a row of 1501 sit beside ordinary sizes, to reach the edge
    // handling of the blur at various radii.
    for (const auto& size : { std::pair { 1, 1 }, std::pair { 2, 1 }, std::pair { 17, 13 }, std::pair { 40, 3 },
                              std::pair { 9, 31 }, std::pair { 1501, 3 }, std::pair { 301, 257 } })
        for (float radius : { 0.5f, 2.0f, 3.0f, 7.0f, 18.0f })
        {
            SxImageAlphaByte source(size.first, size.second);
            // About one pixel in five is white and the rest are below 90, which gives strong
            // differences to stretch.
            for (int i = 0; i < size.first * size.second; ++i)
                source.pixels[i] = (uint8_t) (random() % 5 == 0 ? 255 : random() % 90);
            const SxImageAlphaByte expected = twoCopies(source, radius);
            const size_t bytes = (size_t) size.first * (size_t) size.second;
            SxImageAlphaByte separate(size.first, size.second);
            differenceOfGaussians(separate, source, radius);
            EXPECT_EQ(std::memcmp(separate.pixels, expected.pixels, bytes), 0) << size.first << " x " << size.second << " r " << radius;
            // Overwrites the source, so it has to follow both the reference and the separate run.
            differenceOfGaussians(source, source, radius);
            EXPECT_EQ(std::memcmp(source.pixels, expected.pixels, bytes), 0) << "in place, r " << radius;
        }
}

TEST(FilterBlocks, FourLevelBlendEnds)
{
    using namespace filterBlocksTest;
    auto levelZero = noiseImage(8, 8, 1);
    const auto zeroBefore = bytesOf(*levelZero);
    auto levelOne = noiseImage(8, 8, 2);
    // The last check compares alpha as well, so the image that should win is made opaque
    // beforehand.
    for (int i = 0; i < 64; ++i)
        levelOne->getPixels()[i * 4] = 255;
    auto half = noiseImage(8, 8, 3);
    auto quarter = noiseImage(8, 8, 4);
    SxImageAlphaByte mask(8, 8);
    // The first image is an input and also receives the result. A fresh mask is 0 and must leave
    // it unchanged; a mask of 255 must turn it into the second image.
    blendFourByMask(*levelZero, *levelOne, *half, *quarter, mask);
    EXPECT_EQ(bytesOf(*levelZero), zeroBefore);
    std::memset(mask.pixels, 255, 64);
    blendFourByMask(*levelZero, *levelOne, *half, *quarter, mask);
    EXPECT_EQ(bytesOf(*levelZero), bytesOf(*levelOne));
}

TEST(FilterBlocks, AdjustColourWithNothingSetCopies)
{
    using namespace filterBlocksTest;
    auto source = noiseImage(9, 7, 6);
    SxImageRgbaBytes destination(9, 7);
    // The tint amount is 1, but the tint colour has alpha 0, so it must not show.
    adjustColour(destination, *source, 0.0f, 0.0f, pack(0, 255, 0, 0), 1.0f, 0.0f);
    EXPECT_EQ(bytesOf(destination), bytesOf(*source));

    // Pixels beyond a smaller source read as transparent black.
    auto small = noiseImage(4, 3, 7);
    // The destination still holds the first result, so pixel (8, 6) has to be cleared and not
    // merely skipped.
    adjustColour(destination, *small, 0.0f, 0.0f, 0, 0.0f, 0.0f);
    EXPECT_EQ(destination.getPixel(8, 6), 0u);
    EXPECT_EQ(destination.getPixel(1, 1), small->getPixel(1, 1));
}

TEST(FilterBlocks, GreyStaysGreyThroughAdjustColour)
{
    using namespace filterBlocksTest;
    SxImageRgbaBytes grey(16, 1), out(16, 1);
    for (int x = 0; x < 16; ++x)
        grey.setPixel(pack(255, x * 16, x * 16, x * 16), x, 0);
    // With no tint, equal channels must stay equal. The settings lift the upper half, so inputs
    // from 128 up may not get darker.
    adjustColour(out, grey, 0.3f, 0.5f, 0, 0.0f, 0.0f);
    for (int x = 0; x < 16; ++x)
    {
        const uint8_t* p = out.getRow(0) + x * 4;
        EXPECT_EQ(p[1], p[2]);
        EXPECT_EQ(p[2], p[3]);
        EXPECT_GE(p[1], x * 16 > 127 ? x * 16 : 0);
    }
}

TEST(FilterBlocks, MultiplyColourByMask)
{
    using namespace filterBlocksTest;
    SxImageRgbaBytes image(2, 1);
    image.setPixel(pack(200, 200, 100, 50), 0, 0);
    image.setPixel(pack(200, 200, 100, 50), 1, 0);
    SxImageAlphaByte mask(2, 1);
    // The first mask pixel stays at 0, so the first image pixel must not change.
    mask.pixels[1] = 255;
    multiplyColourByMask(image, mask, pack(255, 128, 255, 0));
    EXPECT_EQ(image.getPixel(0, 0), pack(200, 200, 100, 50));
    // k = 254, f = 1/255: channels move almost to x x C / 256.
    const uint8_t* p = image.getRow(0) + 4;
    EXPECT_EQ(p[0], 200);
    // Worked out: 200 x 128 / 256 = 100, 100 x 255 / 256 = 99.6, and 50 x 0 = 0. Alpha takes no
    // part.
    EXPECT_NEAR(p[1], 100, 1);
    EXPECT_NEAR(p[2], 99, 1);
    EXPECT_NEAR(p[3], 0, 1);
}

TEST(FilterBlocks, SoftGlowKeepsAFlatImageFlatAndRefusesBadSettings)
{
    using namespace filterBlocksTest;
    SxImageRgbaBytes image(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(pack(255, 90, 90, 90), x, y);
    applySoftGlow(image, 0, 0.0f, 3.0f, 0.5f, 0.0f);
    // The glow may change the level of 90, so the pixels are compared with the first one and not
    // with the input. A blur that darkened the borders would fail here.
    const uint32_t first = image.getPixel(0, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(image.getPixel(x, y), first);
    const uint8_t* p = image.getRow(0);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_EQ(p[2], p[3]);

    auto noisy = noiseImage(10, 10, 4);
    const auto before = bytesOf(*noisy);
    applySoftGlow(*noisy, 0, 0.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0f);
    EXPECT_EQ(bytesOf(*noisy), before);
}

TEST(BumpLight, RecordAndRowHeights)
{
    SxBumpLight light;
    // The second angle is the height of the light: at 90 degrees it stands straight overhead, so
    // the direction of 30 does not matter and x and y are 0. The depth follows 1530 / 3 = 510.
    initBumpLight(light, 30.0, 90.0, 3.0);
    EXPECT_EQ(light.lightX, 0);
    EXPECT_EQ(light.lightY, 0);
    EXPECT_EQ(light.lightZ, 255);
    EXPECT_EQ(light.normalDepthSquared, 510 * 510);
    EXPECT_EQ(light.normalDepthTimesLightZ, 255 * 510);
    EXPECT_DOUBLE_EQ(light.backgroundShade, 1.0);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(light.heightTable[i], i);

    // With both angles 0 the light lies along x. A depth setting of 0.5 gives 1530, which is what
    // 1 would give, so smaller values are held at 1.
    initBumpLight(light, 0.0, 0.0, 0.5);
    EXPECT_EQ(light.lightX, 255);
    EXPECT_EQ(light.normalDepthSquared, 1530 * 1530);
    // A NaN angle is refused, and the record keeps the light set just before.
    initBumpLight(light, std::numeric_limits<double>::quiet_NaN(), 45.0, 1.0);
    EXPECT_EQ(light.lightX, 255);

    // Here alpha is the last byte of a pixel, unlike in pack. Heights are written over the start
    // of the row, one byte per pixel, so the second height lands in byte 1.
    uint8_t rgba[] = { 255, 255, 255, 255, 100, 0, 0, 128 };
    bumpRowToHeights(rgba, 2, 4, true, light.heightTable);
    EXPECT_EQ(rgba[0], 255);
    // Red weighs 0.2126: 21.26 + 0.5 is cut to 21, and 21 x 128 / 255 = 10.5 is cut to 10.
    EXPECT_EQ(rgba[1], (int) ((int) (0.2126 * 100 + 0.5) * (128.0 / 255.0)));
    uint8_t greyAlpha[] = { 200, 255, 200, 51 };
    // With two channels the grey value is used as it is and scaled by alpha: 200 x 51 / 255 = 40.
    bumpRowToHeights(greyAlpha, 2, 2, true, light.heightTable);
    EXPECT_EQ(greyAlpha[0], 200);
    EXPECT_EQ(greyAlpha[1], 40);
}
