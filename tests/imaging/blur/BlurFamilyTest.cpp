/*
 * Holds the blur family to results worked out independently: direct weighted sums, hand-computed
 * bytes, or simpler blurs put together. Small patterned images from familyMask and familyImage
 * need no random source, so the inputs repeat from run to run. The same questions return across
 * the tests: whether blurring in place equals blurring to another image, what a zero, negative or
 * non-finite setting does, and how ends are treated. The thread test changes OpenCV's global
 * thread count and restores it before comparing.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/blur/SxCosineBlur.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/blur/SxMaskGaussianBlur.h"
#include "imaging/blur/SxMotionBlur.h"
#include "imaging/blur/SxStackBlur.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxMaskMixing.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    uint32_t familyArgb(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // A step of 97 moves around the byte range, so neighbours differ sharply: pixels 0, 1 and 2 of
    // a mask with seed 0 are 0, 97 and 194.
    std::unique_ptr<SxImageAlphaByte> familyMask(int w, int h, int seed = 0)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(w, h);
        for (int i = 0; i < w * h; ++i)
            mask->pixels[i] = (uint8_t) ((i * 97 + seed * 13 + (i / w) * 41) % 256);
        return mask;
    }

    std::unique_ptr<SxImageRgbaBytes> familyImage(int w, int h)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(w, h);
        for (int i = 0; i < w * h * 4; ++i)
            image->pixels[i] = (uint8_t) ((i * 29 + (i / (w * 4)) * 17) % 256);
        return image;
    }

    // Sizes are compared first, so memcmp never reads past the smaller mask.
    bool sameMask(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
               && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }

    const float familyNaN = std::numeric_limits<float>::quiet_NaN();
    const float familyInfinity = std::numeric_limits<float>::infinity();
}

TEST(SmoothBlur, WholeFractionalAndLargeRadii)
{
    const auto source = familyMask(13, 9);
    auto boxOf = [&](float radius)
    {
        SxImageAlphaByte out(13, 9);
        boxBlur(out, *source, radius);
        return out.clone();
    };

    SxImageAlphaByte two(13, 9);
    blurAlphaSmooth(two, *source, 2.0f);
    EXPECT_TRUE(sameMask(two, *std::unique_ptr<SxImageAlphaByte>(boxOf(2.0f))));

    SxImageAlphaByte fractional(13, 9);
    blurAlphaSmooth(fractional, *source, 2.25f);
    std::unique_ptr<SxImageAlphaByte> expected(boxOf(2.0f));
    std::unique_ptr<SxImageAlphaByte> three(boxOf(3.0f));
    // A radius of 2.25 is box 2 mixed a quarter of the way toward box 3, and the result lands in
    // expected.
    mixWith(*expected, *three, 0.25f); // d = 64
    EXPECT_TRUE(sameMask(fractional, *expected));
    EXPECT_FALSE(sameMask(fractional, two));

    SxImageAlphaByte four(13, 9);
    // At radius 4 the blur becomes two box passes of half the radius, the second reading the first
    // one's output.
    blurAlphaSmooth(four, *source, 4.0f);
    std::unique_ptr<SxImageAlphaByte> twoPasses(boxOf(2.0f));
    boxBlur(*twoPasses, *twoPasses, 2.0f);
    EXPECT_TRUE(sameMask(four, *twoPasses));

    // Settings that cannot blur must still fill the destination with a copy of the source; leaving
    // it unwritten would fail here.
    for (float radius : { 0.0f, -2.0f, familyNaN, familyInfinity })
    {
        SxImageAlphaByte copy(13, 9);
        blurAlphaSmooth(copy, *source, radius);
        EXPECT_TRUE(sameMask(copy, *source)) << radius;
        blurAlphaSmoother(copy, *source, radius);
        EXPECT_TRUE(sameMask(copy, *source)) << radius;
    }

    // In place equals a separate destination, for the RGBA form as well.
    SxImageAlphaByte inPlace(13, 9);
    inPlace.copyPixelsFrom(*source);
    blurAlphaSmooth(inPlace, inPlace, 2.25f);
    EXPECT_TRUE(sameMask(inPlace, fractional));
    const auto image = familyImage(11, 7);
    SxImageRgbaBytes separate(11, 7);
    blurRgbaSmooth(separate, *image, 1.5f);
    blurRgbaSmooth(*image, *image, 1.5f);
    EXPECT_TRUE(image->isEqualTo(separate));
}

TEST(SmoothBlur, SmootherMixesTwoSmoothBlurs)
{
    const auto source = familyMask(12, 10, 3);
    SxImageAlphaByte whole(12, 10), smooth(12, 10);
    blurAlphaSmoother(whole, *source, 3.0f);
    blurAlphaSmooth(smooth, *source, 3.0f);
    EXPECT_TRUE(sameMask(whole, smooth));

    // Between whole radii the smoother form mixes two complete smooth blurs, here 2 and 3, whereas
    // blurAlphaSmooth at a fraction mixes two boxes.
    SxImageAlphaByte smoother(12, 10), low(12, 10), high(12, 10);
    blurAlphaSmoother(smoother, *source, 2.5f);
    blurAlphaSmooth(low, *source, 2.0f);
    blurAlphaSmooth(high, *source, 3.0f);
    mixWith(low, high, 0.5f);
    EXPECT_TRUE(sameMask(smoother, low));

    const auto image = familyImage(9, 9);
    SxImageRgbaBytes rgba(9, 9), rgbaLow(9, 9), rgbaHigh(9, 9);
    blurRgbaSmoother(rgba, *image, 1.75f);
    blurRgbaSmooth(rgbaLow, *image, 1.0f);
    blurRgbaSmooth(rgbaHigh, *image, 2.0f);
    rgbaLow.mixWith(rgbaHigh, 0.75f);
    EXPECT_TRUE(rgba.isEqualTo(rgbaLow));
}

TEST(MaskGaussianBlur, WeightsOfAmountOne)
{
    SxImageAlphaByte line(9, 1);
    // One full pixel on black copies the kernel into the output: 93 * 255 / 449 = 52 beside the
    // centre and 255 * 255 / 449 = 144 at it, both truncated.
    line.pixels[4] = 255;
    gaussianBlur(line, 1.0);
    // Weights 255, 93, 4, 0 over a sum of 449.
    const int expected[9] = { 0, 0, 2, 52, 144, 52, 2, 0, 0 };
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(line.pixels[x], expected[x]) << x;

    // The same down a column.
    SxImageAlphaByte column(1, 9);
    column.pixels[4] = 255;
    gaussianBlur(column, 1.0);
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(column.pixels[y], expected[y]) << y;
}

TEST(MaskGaussianBlur, EdgesRepeatAndSettingsThatDoNothing)
{
    // With ends repeated the weights add up to their full total at each pixel, so a flat mask
    // stays exactly 180. Ends taken as 0 would darken the border.
    SxImageAlphaByte constant(7, 5);
    std::memset(constant.pixels, 180, 35);
    gaussianBlur(constant, 3.0);
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(constant.pixels[i], 180);

    const auto source = familyMask(8, 6);
    for (double amount : { 0.0, -1.0, (double) familyNaN, (double) familyInfinity })
    {
        std::unique_ptr<SxImageAlphaByte> mask(source->clone());
        gaussianBlur(*mask, amount);
        EXPECT_TRUE(sameMask(*mask, *source)) << amount;
    }

    // A kernel far longer than the lines finishes and keeps values in range;
    // with ends repeated the two end values dominate.
    SxImageAlphaByte wide(5, 1);
    wide.pixels[0] = 200;
    // Almost all the weight falls beyond the line, half on the repeated 200 and half on the
    // repeated 0, so each pixel comes near 100, less what truncation takes.
    gaussianBlur(wide, 1.0e12);
    for (int x = 0; x < 5; ++x)
        EXPECT_NEAR(wide.pixels[x], 99, 1) << x;

    SxImageAlphaByte empty;
    // No expectation follows: returning from an empty mask is the whole check.
    gaussianBlur(empty, 2.0);
}

TEST(MaskGaussianBlur, RunsMatchTheDirectSum)
{
    // A mask with runs of equal values and single changes; the run-length
    // road must give the plain weighted sum with clamped ends.
    SxImageAlphaByte mask(40, 1);
    for (int x = 0; x < 40; ++x)
        mask.pixels[x] = (uint8_t) (x < 10 ? 30 : (x < 25 ? 220 : (x % 3) * 60));
    std::vector<int> before(mask.pixels, mask.pixels + 40);
    const double amount = 4.0;
    gaussianBlur(mask, amount);

    // Amount 4 gives b = 6.4 and n = 7. Widening 1.35f instead of writing 1.35 keeps the float's
    // rounding, which could otherwise tip a truncated weight.
    const double b = std::fabs(amount * (double) 1.35f) + 1.0;
    const int n = (int) std::ceil(b);
    std::vector<long long> w((size_t) n + 1);
    long long total = 0;
    for (int k = 0; k <= n; ++k)
    {
        // The weight is 255 raised to 1 - k * k / (b * b): 255 at the centre, 1 at distance b, and
        // 0 after truncation beyond it. For k = 6 it is about 1.96, stored as 1.
        w[(size_t) k] = k == 0 ? 255 : (long long) (255.0 * std::exp(-(double) k * k * std::log(255.0) / (b * b)));
        total += k == 0 ? w[0] : 2 * w[(size_t) k];
    }
    for (int x = 0; x < 40; ++x)
    {
        long long sum = 0;
        for (int k = -n; k <= n; ++k)
            sum += w[(size_t) std::abs(k)] * before[(size_t) std::clamp(x + k, 0, 39)];
        EXPECT_EQ(mask.pixels[x], sum / total) << x;
    }
}

TEST(StackBlur, TruncatedRadiusTriangleWeights)
{
    const auto source = familyImage(10, 8);
    SxImageRgbaBytes oneNine(10, 8), one(10, 8);
    // The radius is cut to a whole number, so 1.9 behaves as 1 rather than mixing toward 2.
    stackBlurRgba(oneNine, *source, 1.9f);
    stackBlurRgba(one, *source, 1.0f);
    EXPECT_TRUE(oneNine.isEqualTo(one));

    // Radius 1 is weights 1, 2, 1 each way over 16, ends repeated: check one
    // channel against the direct sum.
    auto at = [&](int x, int y, int c)
    {
        return (int) source->pixels[((size_t) std::clamp(y, 0, 7) * 10 + (size_t) std::clamp(x, 0, 9)) * 4 + c];
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            for (int c = 0; c < 4; ++c)
            {
                // The horizontal pass is truncated before the vertical one.
                auto row = [&](int yy) { return (at(x - 1, yy, c) + 2 * at(x, yy, c) + at(x + 1, yy, c)) / 4; };
                // Truncating after each pass matters: a row of 10, 20, 33 gives 83 / 4 = 20 before
                // the column is summed, and dividing once by 16 could differ by a level.
                const int expected = (row(y - 1) + 2 * row(y) + row(y + 1)) / 4;
                ASSERT_EQ(one.pixels[((size_t) y * 10 + x) * 4 + c], expected) << x << ", " << y << ", " << c;
            }

    SxImageRgbaBytes copy(10, 8);
    stackBlurRgba(copy, *source, 0.9f);
    EXPECT_TRUE(copy.isEqualTo(*source));
    stackBlurRgba(copy, *source, familyNaN);
    EXPECT_TRUE(copy.isEqualTo(*source));

    SxImageRgbaBytes constant(9, 9);
    constant.fill(familyArgb(10, 20, 30, 40));
    stackBlurRgba(constant, constant, 30.0f);
    EXPECT_EQ(constant.getPixel(0, 0), familyArgb(10, 20, 30, 40));
    EXPECT_EQ(constant.getPixel(8, 4), familyArgb(10, 20, 30, 40));
}

TEST(StackBlur, InPlaceAndMismatchedSizes)
{
    const auto source = familyImage(12, 9);
    SxImageRgbaBytes separate(12, 9);
    stackBlurRgba(separate, *source, 3.0f);
    std::unique_ptr<SxImageRgbaBytes> inPlace(source->clone());
    stackBlurRgba(*inPlace, *inPlace, 3.0f);
    EXPECT_TRUE(inPlace->isEqualTo(separate));

    // A destination larger than the source reads only the source and keeps
    // its own pixels outside it; a smaller one is written only within itself.
    SxImageRgbaBytes larger(20, 15);
    larger.fill(familyArgb(1, 2, 3, 4));
    stackBlurRgba(larger, *source, 3.0f);
    EXPECT_EQ(larger.getPixel(12, 0), familyArgb(1, 2, 3, 4));
    EXPECT_EQ(larger.getPixel(0, 9), familyArgb(1, 2, 3, 4));
    EXPECT_EQ(larger.getPixel(5, 5), separate.getPixel(5, 5));

    // For a smaller destination the source is cut to its size before blurring, so ends repeat at
    // column 3 and row 2 and pixels beyond them have no influence.
    SxImageRgbaBytes smaller(4, 3);
    stackBlurRgba(smaller, *source, 3.0f);
    SxImageRgbaBytes corner(4, 3);
    corner.copyPixelsFrom(*source);
    SxImageRgbaBytes cornerBlurred(4, 3);
    stackBlurRgba(cornerBlurred, corner, 3.0f);
    EXPECT_TRUE(smaller.isEqualTo(cornerBlurred));
}

TEST(MotionBlur, ForwardBothDirectionsAndNothing)
{
    SxImageRgbaBytes row(3, 1);
    row.setPixel(familyArgb(255, 100, 0, 0), 0, 0);
    row.setPixel(familyArgb(255, 0, 0, 0), 1, 0);
    row.setPixel(familyArgb(255, 0, 0, 0), 2, 0);

    SxImageRgbaBytes forward(3, 1);
    // Length 2 forward averages a pixel with the one after it: (100 + 0) / 2 = 50.
    motionBlurRgba(forward, row, 2.0f, 0.0f, 0);
    EXPECT_EQ(forward.getPixel(0, 0), familyArgb(255, 50, 0, 0));

    SxImageRgbaBytes both(3, 1);
    // Forward gives 100 and 0, backward gives the pixel again and one sample off the image that is
    // not counted: 200 / 3 = 66.
    motionBlurRgba(both, row, 2.0f, 0.0f, 1);
    EXPECT_EQ(both.getPixel(0, 0), familyArgb(255, 66, 0, 0)); // the pixel counts twice

    // Unlike the smooth and stack blurs, a length below 1 or not finite leaves the destination
    // unwritten instead of copying the source.
    for (float length : { 0.0f, 0.9f, -3.0f, familyNaN, familyInfinity })
    {
        SxImageRgbaBytes untouched(3, 1);
        untouched.fill(familyArgb(9, 8, 7, 6));
        motionBlurRgba(untouched, row, length, 0.0f, 1);
        EXPECT_EQ(untouched.getPixel(0, 0), familyArgb(9, 8, 7, 6)) << length;
        EXPECT_EQ(untouched.getPixel(2, 0), familyArgb(9, 8, 7, 6)) << length;
    }
}

TEST(MotionBlur, AlphaWeightsAndDirections)
{
    // A column blurred straight down: angle pi / 2.
    SxImageRgbaBytes column(1, 4);
    // An opaque pixel above a transparent one shows the weighting: alpha is 255 / 2 = 127, but red
    // stays 200 because the transparent 50 has no weight.
    column.setPixel(familyArgb(255, 200, 0, 0), 0, 0);
    column.setPixel(familyArgb(0, 50, 50, 50), 0, 1);
    SxImageRgbaBytes out(1, 4);
    out.fill(familyArgb(0, 11, 12, 13));
    motionBlurRgba(out, column, 2.0f, 1.5707964f, 0);
    // Transparent samples add to the count but not to the colour.
    EXPECT_EQ(out.getPixel(0, 0), familyArgb(127, 200, 0, 0));
    // All samples transparent: alpha 0 and the colour bytes kept.
    EXPECT_EQ(out.getPixel(0, 2), familyArgb(0, 11, 12, 13));

    // In place equals a separate destination; a huge length stops at the edges.
    const auto image = familyImage(9, 7);
    SxImageRgbaBytes separate(9, 7);
    motionBlurRgba(separate, *image, 1.0e9f, 0.7f, 1);
    motionBlurRgba(*image, *image, 1.0e9f, 0.7f, 1);
    EXPECT_TRUE(image->isEqualTo(separate));
}

TEST(CosineBlur, NormalisedRaisedCosine)
{
    FloatPlane plane(5, 1);
    plane.data[2] = 1.0f;
    FloatPlane out(5, 1);
    cosineBlurFloatPlane(out, plane, 1.0f);
    // r = 1: weights 0.5, 1, 0.5 (cos(pi / 2) = 0), only the row dimension varies.
    EXPECT_NEAR(out.data[2], 1.0f / 2.0f, 1.0e-5f);
    EXPECT_NEAR(out.data[1], 0.5f / 2.0f, 1.0e-5f);
    EXPECT_NEAR(out.data[0], 0.0f, 1.0e-6f);

    FloatPlane constant(6, 4);
    for (int i = 0; i < 24; ++i)
        constant.data[i] = 0.75f;
    // Dividing by the sum of the weights keeps a flat plane flat, at the borders too.
    cosineBlurFloatPlane(constant, constant, 3.0f);
    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR(constant.data[i], 0.75f, 1.0e-6f);

    // A rectangle keeps everything outside it.
    FloatPlane marked(5, 1);
    // Blurring values of 0 and 1 cannot give -1, so it marks elements that were not written.
    for (int i = 0; i < 5; ++i)
        marked.data[i] = -1.0f;
    // The rectangle's edges are inclusive and clipped to the plane, leaving columns 0 and 1 of the
    // only row.
    const SxRect rect(-3.0f, 0.0f, 1.0f, 0.0f);
    cosineBlurFloatPlane(marked, plane, 1.0f, &rect);
    EXPECT_NEAR(marked.data[1], 0.25f, 1.0e-5f);
    EXPECT_EQ(marked.data[2], -1.0f);
}

TEST(MaskMixing, MixAndMultiply)
{
    const auto mask = familyMask(6, 5);
    const auto other = familyMask(6, 5, 7);
    std::unique_ptr<SxImageAlphaByte> none(mask->clone()), all(mask->clone());
    mixWith(*none, *other, 0.0f);
    EXPECT_TRUE(sameMask(*none, *mask));
    mixWith(*all, *other, 1.0f);
    EXPECT_TRUE(sameMask(*all, *other));

    SxImageAlphaByte half(1, 1), white(1, 1);
    half.pixels[0] = 100;
    white.pixels[0] = 255;
    mixWith(half, white, 0.5f);
    // The sum is 32640 + 127 + 12800 = 45567, and 45567 >> 8 = 177, one short of the 45568 that
    // would give 178.
    EXPECT_EQ(half.pixels[0], (255 * 128 + 127 + 100 * 128) >> 8);

    // A smaller other mask: only the shared area changes.
    std::unique_ptr<SxImageAlphaByte> partly(mask->clone());
    SxImageAlphaByte small(2, 2);
    // The 2 by 2 zero mask reaches columns 0 and 1 only; pixel 2 lies outside it in the same row.
    mixWith(*partly, small, 1.0f);
    EXPECT_EQ(partly->pixels[0], 0);
    EXPECT_EQ(partly->pixels[2], mask->pixels[2]);

    SxImageAlphaByte multiplied(3, 1), factor(3, 1);
    multiplied.pixels[0] = multiplied.pixels[1] = multiplied.pixels[2] = 200;
    factor.pixels[0] = 255;
    factor.pixels[1] = 128;
    factor.pixels[2] = 0;
    // The right edge 1.9 takes in column 1 and not column 2, whose factor 0 would otherwise have
    // cleared it.
    const SxRect firstTwo(-4.0f, -1.0f, 1.9f, 9.0f);
    multiplyBy(multiplied, factor, &firstTwo);
    EXPECT_EQ(multiplied.pixels[0], 200);
    EXPECT_EQ(multiplied.pixels[1], (int) (128.0f / 255.0f * 200.0f));
    EXPECT_EQ(multiplied.pixels[2], 200);
    multiplyBy(multiplied, small);
    EXPECT_EQ(multiplied.pixels[0], 0);
    EXPECT_EQ(multiplied.pixels[2], 200);
}

TEST(BlurThreads, SplitGivesTheSameBytesAsOneThread)
{
    // Large enough for every pass (the column sums of a mask included) to
    // split over the pool.
    const int w = 1500, h = 400;
    const auto image = familyImage(w, h);
    const auto mask = familyMask(w, h);
    // The order of results gives the operation number in the failure message: box, stack, motion,
    // mask box, gaussian, counted from 0.
    auto runAll = [&]
    {
        std::vector<std::vector<uint8_t>> results;
        SxImageRgbaBytes box(w, h), stack(w, h), motion(w, h);
        boxBlur(box, *image, 9.0f);
        stackBlurRgba(stack, *image, 7.0f);
        motionBlurRgba(motion, *image, 6.0f, 0.3f, 1);
        SxImageAlphaByte maskBox(w, h);
        boxBlur(maskBox, *mask, 12.0f);
        std::unique_ptr<SxImageAlphaByte> gauss(mask->clone());
        gaussianBlur(*gauss, 3.0);
        for (const SxImageRgbaBytes* r : { &box, &stack, &motion })
            results.emplace_back(r->pixels, r->pixels + (size_t) w * h * 4);
        for (const SxImageAlphaByte* m : { &maskBox, gauss.get() })
            results.emplace_back(m->pixels, m->pixels + (size_t) w * h);
        return results;
    };
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const auto single = runAll();
    cv::setNumThreads(std::max(threads, 4));
    const auto split = runAll();
    // Restored before the ASSERT_EQ, which returns from the test when it fails and would leave the
    // thread count changed.
    cv::setNumThreads(threads);
    ASSERT_EQ(single.size(), split.size());
    for (size_t i = 0; i < single.size(); ++i)
        EXPECT_TRUE(single[i] == split[i]) << "operation " << i;
}

TEST(FloatPlaneClone, OwnsACopy)
{
    FloatPlane plane(3, 2);
    plane.data[4] = 2.5f;
    std::unique_ptr<FloatPlane> copy(plane.clone());
    // ASSERT stops the test here on null, because the lines below dereference copy.
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->ownsData);
    EXPECT_NE(copy->data, plane.data);
    EXPECT_EQ(copy->data[4], 2.5f);
    EXPECT_EQ(copy->width, 3);
    // A plane without data clones to null, so callers must check the result before using it.
    EXPECT_EQ(FloatPlane().clone(), nullptr);
}
