/*
 * Sends masks and RGBA images through CImg planes of bytes and of floats, and checks what each
 * conversion does with alpha, unequal sizes and values out of range. The two builders supply
 * 256-pixel inputs that hold every byte level, so a loss at a single level shows. Byte forms must
 * come back exact, while float forms may be one level off. A pixel is four bytes with alpha first,
 * which is why the colour comparisons start at byte 1.
 */
#include "imaging/raster/SxCImgConversions.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using cimg_library::CImg;

namespace cimg_conversions_test
{
    // Pixel i holds the value i, so 16 x 16 pixels cover each byte once and a test can compare a
    // pixel with its own index.
    SxImageAlphaByte everyLevelMask()
    {
        SxImageAlphaByte mask(16, 16);
        for (int i = 0; i < 256; ++i)
            mask.pixels[i] = (uint8_t) i;
        return mask;
    }

    // Alpha is i * 7 and the colours are i, 255 - i and i * 3, each cut to a byte, so swapped
    // channels show up: pixel 3 holds 21, 3, 252, 9.
    SxImageRgbaBytes everyLevelImage()
    {
        SxImageRgbaBytes image(16, 16);
        for (int i = 0; i < 256; ++i)
        {
            uint8_t* p = image.getPixels() + i * 4;
            p[0] = (uint8_t) (i * 7);
            p[1] = (uint8_t) i;
            p[2] = (uint8_t) (255 - i);
            p[3] = (uint8_t) (i * 3);
        }
        return image;
    }

    // A firstChannel of 1 leaves alpha out. The size comes from a, so b must have at least as many
    // pixels.
    int largestDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int firstChannel)
    {
        int largest = 0;
        for (int i = 0; i < a.width * a.height; ++i)
            for (int c = firstChannel; c < 4; ++c)
                largest = std::max(largest, std::abs(a.getPixels()[i * 4 + c] - b.getPixels()[i * 4 + c]));
        return largest;
    }

TEST(CImgConversions, MasksRoundTrip)
{
    const SxImageAlphaByte mask = everyLevelMask();

    CImg<unsigned char> bytes;
    ASSERT_TRUE(cimgFromAlpha(mask, bytes));
    EXPECT_EQ(bytes.width(), 16);
    EXPECT_EQ(bytes.height(), 16);
    EXPECT_EQ(bytes.spectrum(), 1);
    SxImageAlphaByte back(16, 16);
    ASSERT_TRUE(alphaFromCImg(back, bytes));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(back.pixels[i], i);

    CImg<float> floats;
    ASSERT_TRUE(cimgFloatFromAlpha(mask, floats));
    EXPECT_FLOAT_EQ(floats(15, 15), 1.0f);
    SxImageAlphaByte fromFloats(16, 16);
    ASSERT_TRUE(alphaFromCImgFloat(fromFloats, floats));
    for (int i = 0; i < 256; ++i)
        ASSERT_LE(std::abs(fromFloats.pixels[i] - i), 1) << i;
}

TEST(CImgConversions, ImagesRoundTripAndTreatAlphaAsTheirNamesSay)
{
    const SxImageRgbaBytes image = everyLevelImage();

    CImg<unsigned char> bytes;
    ASSERT_TRUE(cimgFromRgba(image, bytes));
    EXPECT_EQ(bytes.spectrum(), 3);
    EXPECT_EQ(bytes(3, 0, 0, 0), 3);
    EXPECT_EQ(bytes(3, 0, 0, 1), 252);
    SxImageRgbaBytes back(image);
    // The low byte of the fill value lands in alpha. Pixel 5 of the source has alpha 35, so
    // finding 0x44 there afterwards shows that alpha was kept and not copied.
    back.fill(0x11223344u);
    ASSERT_TRUE(rgbaFromCImg(back, bytes));
    EXPECT_EQ(largestDifference(back, image, 1), 0);
    EXPECT_EQ(back.getPixels()[5 * 4], 0x44);

    CImg<float> floats;
    ASSERT_TRUE(cimgFloatFromRgba(image, floats));
    EXPECT_FLOAT_EQ(floats(1, 0, 0, 1), 254.0f / 255.0f);

    SxImageRgbaBytes opaque(image);
    ASSERT_TRUE(rgbaFromCImgFloat(opaque, floats));
    EXPECT_LE(largestDifference(opaque, image, 1), 1);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(opaque.getPixels()[i * 4], 255);

    SxImageRgbaBytes kept(image);
    kept.fill(0);
    ASSERT_TRUE(rgbaFromCImgFloatKeepAlpha(kept, floats));
    EXPECT_LE(largestDifference(kept, image, 1), 1);
    EXPECT_EQ(kept.getPixels()[9 * 4], 0);
}

TEST(CImgConversions, IntoARasterOnlyTheSharedAreaIsCopied)
{
    CImg<unsigned char> small(2, 3, 1, 3, 77);
    SxImageRgbaBytes image(4, 4);
    image.fill(0xffffffffu);
    ASSERT_TRUE(rgbaFromCImg(image, small));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(image.getRow(y)[x * 4 + 1], x < 2 && y < 3 ? 77 : 255) << x << "," << y;

    CImg<float> plane(3, 2, 1, 1, 0.5f);
    SxImageAlphaByte mask(2, 5);
    ASSERT_TRUE(alphaFromCImgFloat(mask, plane));
    // 0.5 * 255 is 127.5, cut to 127. Row 2 lies below the two-row plane and reads 0.
    EXPECT_EQ(mask.getValue(1, 1), 127);
    EXPECT_EQ(mask.getValue(1, 2), 0);

    // Too few channels, or nothing to read from, change nothing.
    EXPECT_FALSE(rgbaFromCImg(image, CImg<unsigned char>(4, 4, 1, 1, 1)));
    EXPECT_FALSE(alphaFromCImg(mask, CImg<unsigned char>()));
    EXPECT_EQ(image.getRow(3)[3 * 4 + 1], 255);
    // A refused conversion must leave its output as it was, both the size and the sample.
    CImg<unsigned char> untouched(1, 1, 1, 1, 5);
    EXPECT_FALSE(cimgFromAlpha(SxImageAlphaByte(), untouched));
    EXPECT_EQ(untouched(0, 0), 5);
}

TEST(CImgConversions, FloatPlanesKeepTheLowByte)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float value; uint8_t expected; };
    // 1.5 * 255 is 382.5, cut to 382, whose low byte is 382 - 256 = 126. NaN and 1.0e30 do not fit
    // an int and must give 0.
    for (const Case c : { Case { 1.0f, 255 }, Case { 1.5f, 126 }, Case { 0.2f, 51 }, Case { nan, 0 },
                          Case { 1.0e30f, 0 } })
    {
        SxImageAlphaByte mask(1, 1);
        ASSERT_TRUE(alphaFromCImgFloat(mask, CImg<float>(1, 1, 1, 1, c.value)));
        EXPECT_EQ(mask.pixels[0], c.expected) << c.value;
    }

    // The colour forms clamp instead.
    SxImageRgbaBytes image(1, 1);
    CImg<float> planes(1, 1, 1, 3);
    planes(0, 0, 0, 0) = 1.5f;
    planes(0, 0, 0, 1) = -0.5f;
    planes(0, 0, 0, 2) = nan;
    ASSERT_TRUE(rgbaFromCImgFloat(image, planes));
    EXPECT_EQ(image.getPixels()[1], 255);
    EXPECT_EQ(image.getPixels()[2], 0);
    EXPECT_EQ(image.getPixels()[3], 0);
}
} // namespace cimg_conversions_test
