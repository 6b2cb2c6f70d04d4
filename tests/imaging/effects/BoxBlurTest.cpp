/*
 * Checks the box blur against means computed directly from each pixel's window, clipped to the
 * image. The tests build a patterned image, blur it into a second image or in place, and either
 * work out which window radius explains the result or compare whole images. They also cover radii
 * that round, exceed the image or are not a number, and images that are empty or differ in size.
 */
#include "core/SxImageRgbaBytes.h"
#include "imaging/effects/SxBoxBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
    // Packs a into the lowest byte and b into the highest, so channel c is read back with a shift
    // of 8 * c. The values must be within 0..255, or their bits would run into the next channel.
    // argb(200, 17, 99, 254) gives 0xFE6311C8.
    uint32_t argb(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    std::unique_ptr<SxImageRgbaBytes> pattern(int w, int h)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->setPixel(argb((x * 37 + y * 11) & 255, (x * 53) & 255, (y * 71) & 255, (x * y * 13) & 255), x, y);
        return image;
    }

    // The clipped-window mean of one channel, written out directly.
    int directMean(const SxImageRgbaBytes& image, int x, int y, int r, int channel)
    {
        long long sum = 0, count = 0;
        for (int yy = std::max(0, y - r); yy <= std::min(image.height - 1, y + r); ++yy)
            for (int xx = std::max(0, x - r); xx <= std::min(image.width - 1, x + r); ++xx)
            {
                sum += (image.getPixel(xx, yy) >> (8 * channel)) & 0xff;
                ++count;
            }
        // The division drops the fraction, and the blur has to do the same to match. The count is
        // that of the clipped window: in a corner with r = 1 it is 4, not 9.
        return (int) (sum / count);
    }

    // The window radius the blur used, found by comparing with direct means.
    int windowRadiusOf(const SxImageRgbaBytes& source, const SxImageRgbaBytes& blurred)
    {
        // Tries the smallest radius first and returns -1 if none up to 3 fits. The source must
        // vary: on a constant image every radius gives the same means and 0 would be returned.
        for (int r = 0; r <= 3; ++r)
        {
            bool all = true;
            for (int y = 0; y < source.height && all; ++y)
                for (int x = 0; x < source.width && all; ++x)
                    for (int c = 0; c < 4 && all; ++c)
                        all = directMean(source, x, y, r, c) == (int) ((blurred.getPixel(x, y) >> (8 * c)) & 0xff);
            if (all)
                return r;
        }
        return -1;
    }
}

TEST(BoxBlur, RadiusRoundsToTheWindow)
{
    auto source = pattern(9, 7);
    // Halves round up, 1.5 to 2, but a radius below 1 gives no blur at all: 0.9 maps to 0, not to
    // 1.
    const std::vector<std::pair<float, int>> cases = { { 0.9f, 0 }, { 1.0f, 1 }, { 1.4f, 1 }, { 1.5f, 2 }, { 2.2f, 2 } };
    for (const auto& [radius, window] : cases)
    {
        SxImageRgbaBytes destination(9, 7);
        boxBlur(*source, destination, radius);
        EXPECT_EQ(windowRadiusOf(*source, destination), window) << "radius " << radius;
    }

    SxImageRgbaBytes copy(9, 7);
    boxBlur(*source, copy, 0.9f);
    EXPECT_TRUE(copy.isEqualTo(*source));
}

TEST(BoxBlur, ConstantImagesAndSinglePixelsStayAsTheyAre)
{
    SxImageRgbaBytes constant(12, 5);
    // The sum over any window is the value times the count, so the division is exact even where
    // the window is clipped.
    constant.fill(argb(200, 17, 99, 254));
    SxImageRgbaBytes blurred(12, 5);
    boxBlur(constant, blurred, 3.0f);
    EXPECT_TRUE(blurred.isEqualTo(constant));

    SxImageRgbaBytes one(1, 1);
    one.fill(argb(1, 2, 3, 4));
    boxBlur(one, 7.0f);
    EXPECT_EQ(one.getPixel(0, 0), argb(1, 2, 3, 4));
}

TEST(BoxBlur, InPlaceEqualsSeparateDestination)
{
    auto source = pattern(15, 11);
    SxImageRgbaBytes separate(15, 11);
    // The separate result must come first, since the in-place call overwrites the source.
    boxBlur(*source, separate, 2.0f);
    boxBlur(*source, 2.0f);
    EXPECT_TRUE(source->isEqualTo(separate));
}

TEST(BoxBlur, SharedAreaOnlyAndHugeRadii)
{
    auto source = pattern(6, 4);
    SxImageRgbaBytes larger(8, 8);
    larger.fill(argb(9, 9, 9, 9));
    boxBlur(*source, larger, 1.0f);
    // The shared area is columns 0 to 5 and rows 0 to 3. These pixels lie beyond both limits, just
    // right of it and just below it, and must keep their fill.
    EXPECT_EQ(larger.getPixel(7, 7), argb(9, 9, 9, 9));
    EXPECT_EQ(larger.getPixel(6, 0), argb(9, 9, 9, 9));
    EXPECT_EQ(larger.getPixel(0, 4), argb(9, 9, 9, 9));

    // A window wider than the image averages the whole image.
    SxImageRgbaBytes whole(6, 4);
    // This radius is far beyond the range of int, so it has to be limited before any conversion to
    // a whole number.
    boxBlur(*source, whole, 1.0e30f);
    EXPECT_EQ(whole.getPixel(0, 0), whole.getPixel(5, 3));

    SxImageRgbaBytes empty;
    boxBlur(*source, empty, 3.0f);
    boxBlur(empty, *source, 3.0f);
    SxImageRgbaBytes nanCopy(6, 4);
    boxBlur(*source, nanCopy, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(nanCopy.isEqualTo(*source));
}
