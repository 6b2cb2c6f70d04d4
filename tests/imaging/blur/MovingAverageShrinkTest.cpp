/*
 * Compares resizeLanczos, when it shrinks an image, with CImg's own Lanczos resize, byte for byte.
 * Noise images are resized both ways, the reference splitting the interleaved pixels into CImg
 * planes and joining them again afterwards. A second test pins down which pairs of sides
 * canShrinkByMovingAverage accepts.
 */
#include "imaging/blur/SxCImgFilters.h"
#include "imaging/blur/detail/SxMovingAverageShrink.h"

#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cstdint>

using cimg_library::CImg;

namespace moving_average_shrink_test
{
    // The same seed gives the same image on each run. The byte comes from the top of the state
    // because the low bits of such a generator repeat after short periods.
    SxImageRgbaBytes noisyImage(int width, int height, uint32_t seed)
    {
        SxImageRgbaBytes image(width, height);
        uint32_t state = seed;
        for (size_t i = 0; i < (size_t) width * height * 4; ++i)
        {
            state = state * 1664525u + 1013904223u;
            image.getPixels()[i] = (uint8_t) (state >> 24);
        }
        return image;
    }

    // The resize as it was: the planes through CImg's Lanczos resize.
    SxImageRgbaBytes resizedThroughCImg(const SxImageRgbaBytes& image, int width, int height)
    {
        // CImg keeps each channel as a separate plane, whereas the image holds four bytes side by
        // side per pixel, so the bytes are moved one at a time.
        CImg<unsigned char> planes(image.width, image.height, 1, 4);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                for (int c = 0; c < 4; ++c)
                    planes(x, y, 0, c) = image.getRow(y)[x * 4 + c];
        const CImg<unsigned char> resized = planes.get_resize(width, height, 1, 4, 6, 0, 0, 0, 0, 0);
        SxImageRgbaBytes out(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    out.getRow(y)[x * 4 + c] = resized(x, y, 0, c);
        return out;
    }

    // Returns -1 when the images are equal, -2 when their sizes differ, and otherwise the index of
    // the first differing byte. Index 9, for instance, is channel 1 of pixel 2.
    int firstDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        if (a.width != b.width || a.height != b.height)
            return -2;
        for (size_t i = 0; i < (size_t) a.width * a.height * 4; ++i)
            if (a.getPixels()[i] != b.getPixels()[i])
                return (int) i;
        return -1;
    }

TEST(MovingAverageShrink, LanczosShrinkGivesCImgsBytes)
{
    struct Case { int width, height, toWidth, toHeight; };
    // Odd sides and ratios, a side kept, sides down to 1 pixel, 1 x 1
    // sources, and halvings whose rows end with fewer pixels than a vector;
    // the values are noise, so every edge pixel is its own.
    for (const Case c : { Case { 1, 1, 1, 1 }, Case { 7, 5, 3, 2 }, Case { 13, 1, 5, 1 }, Case { 1, 9, 1, 4 },
                          Case { 9, 11, 9, 4 }, Case { 11, 9, 4, 9 }, Case { 17, 13, 1, 1 }, Case { 301, 203, 100, 67 },
                          Case { 256, 255, 255, 254 }, Case { 64, 48, 32, 24 }, Case { 97, 3, 96, 2 },
                          Case { 2, 2, 1, 1 }, Case { 38, 6, 19, 3 }, Case { 130, 2, 65, 1 } })
    {
        const SxImageRgbaBytes source = noisyImage(c.width, c.height, (uint32_t) (c.width * 131 + c.height));
        // resizeLanczos works in place, so it gets a copy and the source stays intact for the
        // reference.
        SxImageRgbaBytes resized(source);
        ASSERT_TRUE(resizeLanczos(resized, (float) c.toWidth, (float) c.toHeight));
        EXPECT_EQ(firstDifference(resized, resizedThroughCImg(source, c.toWidth, c.toHeight)), -1)
            << c.width << " x " << c.height << " to " << c.toWidth << " x " << c.toHeight;
    }
}

TEST(MovingAverageShrink, RoadHoldsOnlyExactSides)
{
    // An unchanged side is accepted, while growing from 5 to 6 or shrinking to 0 is refused. For a
    // target of 2 the limit lies between 65793 and 65794.
    EXPECT_TRUE(canShrinkByMovingAverage(1, 1));
    EXPECT_TRUE(canShrinkByMovingAverage(65793, 2));
    EXPECT_FALSE(canShrinkByMovingAverage(65794, 2));
    EXPECT_FALSE(canShrinkByMovingAverage(5, 6));
    EXPECT_FALSE(canShrinkByMovingAverage(5, 0));
}
}
