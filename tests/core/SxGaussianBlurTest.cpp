/*
 * Checks the Gaussian blur on RGBA images, along with the kernel, box width and line functions
 * beneath it. Images are filled with repeatable noise, a single bright pixel or one colour, then
 * run through gaussianBlurRgba(), mostly by way of blurred(). The amount sets the result as source
 * + amount * (source - blur), so -1 gives the plain blur, 0 the source, and positive values
 * sharpen. The tests also cover lines shorter than the kernel, blurring in place, and refused
 * input that must leave the destination alone.
 */
#include "core/SxGaussianBlur.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
    void fillNoise(SxImageRgbaBytes& image, uint32_t seed)
    {
        for (size_t i = 0; i < (size_t) image.width * image.height * 4; ++i)
        {
            // The unsigned product wraps at 32 bits, so a seed gives the same image on each run.
            // The top byte is used because the low bits of such a generator repeat quickly.
            seed = seed * 1664525u + 1013904223u;
            image.pixels[i] = (uint8_t) (seed >> 24);
        }
    }

    std::unique_ptr<SxImageRgbaBytes> blurred(const SxImageRgbaBytes& source, double radius, double amount)
    {
        auto result = std::make_unique<SxImageRgbaBytes>(source.width, source.height);
        // A refused blur is reported here, but the result is still returned, so the caller's
        // comparisons run as well.
        EXPECT_TRUE(gaussianBlurRgba(*result, source, radius, amount));
        return result;
    }
}

TEST(SxGaussianBlur, KernelLengthsAndShape)
{
    struct Case
    {
        double radius;
        int length;
    };
    // The sign of the radius doesn't change the length: -0.65 and 0.65 both give 7. Radius 0 still
    // gives five taps.
    const Case cases[] = { { 0.65, 7 }, { 9.99, 45 }, { 0.0, 5 }, { -0.65, 7 }, { 3.0, 17 } };
    for (const auto& c : cases)
    {
        std::unique_ptr<double[]> kernel;
        ASSERT_EQ(makeGaussianKernel(c.radius, kernel), c.length) << c.radius;
        double sum = 0.0;
        const int r = c.length / 2;
        for (int i = 0; i < c.length; ++i)
            sum += kernel[(size_t) i];
        // Weights must add up to 1, or the blur would brighten or darken the image.
        EXPECT_NEAR(sum, 1.0, 1e-12);
        for (int h = 1; h <= r; ++h)
        {
            // The centre is at r = length / 2. Weights mirror around it and fall strictly with
            // each step outwards.
            EXPECT_DOUBLE_EQ(kernel[(size_t) (r - h)], kernel[(size_t) (r + h)]);
            EXPECT_LT(kernel[(size_t) (r + h)], kernel[(size_t) (r + h - 1)]);
        }
    }

    std::unique_ptr<double[]> kernel;
    // NaN gives the same length as radius 0, so the kernel size stays usable.
    EXPECT_EQ(makeGaussianKernel(std::numeric_limits<double>::quiet_NaN(), kernel), 5);
}

TEST(SxGaussianBlur, BoxWidthsFromRadiusTen)
{
    // The widths fit 1.88 * radius + 0.5 with the fraction dropped: 10 gives 19.3, so 19, and 30
    // gives 56.9, so 56.
    EXPECT_EQ(gaussianBoxSize(10.0), 19);
    EXPECT_EQ(gaussianBoxSize(10.5), 20);
    EXPECT_EQ(gaussianBoxSize(12.0), 23);
    EXPECT_EQ(gaussianBoxSize(30.0), 56);
}

TEST(SxGaussianBlur, EvenBoxWidthsStaySymmetric)
{
    // Width 20 is run as boxes shifted left and right and one of 21: an
    // impulse spreads evenly to both sides. Odd widths are centred anyway.
    for (double radius : { 10.0, 10.5, 12.0, 30.0 })
    {
        // With 301 pixels the bright one at 150 has 150 neighbours on both sides, so the line's
        // ends can't cause a difference between them.
        SxImageRgbaBytes line(301, 1);
        const uint8_t bright[4] = { 255, 255, 255, 255 };
        line.setPixelBytes(bright, 150, 0);
        const auto result = blurred(line, radius, -1.0);
        // A line blurred away to zeros would also be symmetric, so the peak has to be above 0.
        EXPECT_GT(result->getRow(0)[150 * 4], 0);
        for (int k = 1; k <= 150; ++k)
            ASSERT_EQ(result->getPixel(150 - k, 0), result->getPixel(150 + k, 0)) << "radius " << radius << " offset " << k;
    }
}

TEST(SxGaussianBlur, AmountCombinesSourceAndBlur)
{
    SxImageRgbaBytes source(23, 17);
    fillNoise(source, 4);

    for (double radius : { 0.65, 4.0, 10.5 })
    {
        const auto unchanged = blurred(source, radius, 0.0);
        EXPECT_TRUE(unchanged->isEqualTo(source)) << radius;

        const auto blur = blurred(source, radius, -1.0);
        EXPECT_FALSE(blur->isEqualTo(source));
        const auto sharpened = blurred(source, radius, 0.65);
        for (size_t i = 0; i < (size_t) 23 * 17 * 4; ++i)
        {
            const double o = source.pixels[i], t = blur->pixels[i];
            // The formula works on the blur already rounded to bytes, then truncates and clamps:
            // source 100 and blur 90 give 106.5, stored as 106, while 200 and 100 give 265, stored
            // as 255.
            const double expected = std::clamp(std::trunc(o + 0.65 * (o - t)), 0.0, 255.0);
            ASSERT_EQ(sharpened->pixels[i], (uint8_t) expected) << "radius " << radius << " byte " << i;
        }
    }
}

TEST(SxGaussianBlur, UniformImagesStayUniform)
{
    struct Size
    {
        int width, height;
    };
    // Include lines shorter than the kernel (renormalised) and than the boxes.
    const Size sizes[] = { { 40, 30 }, { 3, 2 }, { 1, 50 }, { 60, 1 } };
    for (const auto& size : sizes)
        for (double radius : { 0.65, 3.0, 10.0, 10.5, 30.0 })
            for (double amount : { -1.0, 0.65, 2.0 })
            {
                SxImageRgbaBytes image(size.width, size.height);
                // The four bytes differ, so swapped channels would show. Where source and blur are
                // equal their difference is 0 and the amount has no effect.
                image.fill(0x40a0c8e6u);
                ASSERT_TRUE(gaussianBlurRgba(image, image, radius, amount));
                for (int y = 0; y < size.height; ++y)
                    for (int x = 0; x < size.width; ++x)
                        ASSERT_EQ(image.getPixel(x, y), 0x40a0c8e6u)
                            << size.width << " x " << size.height << ", radius " << radius << ", amount " << amount;
            }
}

TEST(SxGaussianBlur, InPlaceEqualsIntoAnotherRaster)
{
    for (double radius : { 0.65, 10.5 })
    {
        SxImageRgbaBytes source(31, 19);
        fillNoise(source, 12);
        // Must run before the next call, which overwrites source with its own result.
        const auto separate = blurred(source, radius, 0.65);
        ASSERT_TRUE(gaussianBlurRgba(source, source, radius, 0.65));
        EXPECT_TRUE(source.isEqualTo(*separate)) << radius;
    }
}

TEST(SxGaussianBlur, OnePixelWideImagesUseTheShortLineRule)
{
    // A 1 x 40 column is blurred only vertically (each one-pixel row keeps its
    // value), so it equals the transposed blur of the 40 x 1 row.
    SxImageRgbaBytes column(1, 40), row(40, 1);
    fillNoise(column, 17);
    // Copy the column into a row so that both blurs work on the same 40 values.
    for (int i = 0; i < 40; ++i)
        row.setPixel(column.getPixel(0, i), i, 0);
    const auto blurredColumn = blurred(column, 0.65, -1.0);
    const auto blurredRow = blurred(row, 0.65, -1.0);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(blurredColumn->getPixel(0, i), blurredRow->getPixel(i, 0)) << i;
    // Two images left unblurred would also match each other, so check that the blur changed
    // something.
    EXPECT_FALSE(blurredColumn->isEqualTo(column));

    // On a line shorter than the kernel each output is the renormalised sum
    // of the taps that fall on it: a 2-pixel line averages towards its twin.
    std::unique_ptr<double[]> kernel;
    const int length = makeGaussianKernel(0.65, kernel);
    const uint8_t source[2] = { 0, 200 };
    uint8_t out[2] = {};
    convolveLine(kernel.get(), length, source, out, 2, 1);
    // The kernel has 7 taps, so index 3 is the centre and index 4 its neighbour. On two pixels
    // just these weights land on the line, and dividing by k0 + k1 makes up for the lost ones; 0.5
    // rounds to nearest.
    const double k0 = kernel[3], k1 = kernel[4];
    EXPECT_EQ(out[0], (uint8_t) std::trunc(200.0 * k1 / (k0 + k1) + 0.5));
    EXPECT_EQ(out[1], (uint8_t) std::trunc(200.0 * k0 / (k0 + k1) + 0.5));
}

TEST(SxGaussianBlur, RefusesMismatchedOrUnusableInput)
{
    SxImageRgbaBytes source(8, 8), other(8, 9), empty;
    fillNoise(source, 1);
    SxImageRgbaBytes destination(8, 8);
    destination.fill(0x11223344u);
    // A copy taken before the refused calls, to show that they write nothing to the destination.
    SxImageRgbaBytes before(destination);

    EXPECT_FALSE(gaussianBlurRgba(other, source, 1.0, 0.0));
    EXPECT_FALSE(gaussianBlurRgba(empty, empty, 1.0, 0.0));
    EXPECT_FALSE(gaussianBlurRgba(destination, source, std::numeric_limits<double>::quiet_NaN(), 0.0));
    EXPECT_FALSE(gaussianBlurRgba(destination, source, 1.0, std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(destination.isEqualTo(before));

    // An enormous radius averages whole lines and still ends.
    ASSERT_TRUE(gaussianBlurRgba(destination, source, 1.0e12, -1.0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(destination.getPixel(x, y), destination.getPixel(0, 0));
}
