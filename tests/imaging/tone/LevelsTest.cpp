/*
 * Checks the levels curve and what is built on it: applying it to images and masks, the brightness
 * histogram, automatic levels and a mask of a tonal range. The curve is a table of 256 entries,
 * tested first by itself; later tests use it to work out the expected pixels. Images are built
 * from packed words with alpha in the lowest byte. Transparent pixels are neither changed by the
 * curve nor counted in the histogram.
 */
#include "imaging/tone/SxLevels.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace levels_test
{
    // Each part must lie in 0 to 255, since a larger one would spill into the next channel.
    // argbWord(255, 30, 60, 90) is 0x5a3c1eff.
    uint32_t argbWord(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // Every value 0..255 in red, a reversed ramp in green, a step in blue.
    SxImageRgbaBytes rampImage()
    {
        SxImageRgbaBytes image(256, 4);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.setPixel(argbWord(255, x, 255 - x, (x / 32) * 32), x, y);
        return image;
    }

    // c is the byte position in the word: 0 for alpha, 1 for red, 2 for green, 3 for blue.
    int channel(uint32_t pixel, int c)
    {
        return (int) ((pixel >> (8 * c)) & 255);
    }


TEST(Levels, NeutralSettingsAndNoAmountKeepEveryValue)
{
    // Gamma 0.5 is the neutral setting, giving the exponent 1; with the full range 0 to 255 the
    // curve is then the identity.
    const auto neutral = buildLevelsCurve(0, 255, 0.5f, 1.0f);
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(neutral[(size_t) j], j);

    struct Settings { int black, white; float gamma; };
    // Amount 0 must give the identity whatever the other settings are, even with black above white
    // as in the last case.
    for (const Settings& s : { Settings { 30, 200, 0.1f }, Settings { 0, 255, 1.0f }, Settings { 250, 5, 0.7f } })
    {
        const auto curve = buildLevelsCurve(s.black, s.white, s.gamma, 0.0f);
        for (int j = 0; j < 256; ++j)
            ASSERT_EQ(curve[(size_t) j], j) << s.black << " " << s.white << " " << s.gamma;
    }

    SxImageRgbaBytes image = rampImage();
    const SxImageRgbaBytes before(image);
    applyLevels(image, 0, 255, 0.5f, 1.0f);
    EXPECT_TRUE(image.isEqualTo(before));
}

TEST(Levels, GammaSetsTheExponent)
{
    // Gamma 0 gives the exponent 0.5.
    const auto bright = buildLevelsCurve(0, 255, 0.0f, 1.0f);
    EXPECT_NEAR(bright[128], 180, 1);
    // Results are cut, not rounded: 1 becomes 255 * sqrt(1 / 255) = 15.97, stored as 15.
    for (int j : { 1, 64, 200, 254 })
        EXPECT_EQ(bright[(size_t) j], (int) (std::pow((float) j / 255.0f, 0.5f) * 255.0f)) << j;
    // Gamma 1 gives (1 - 0.49) x 15 + 1 = 8.65, which darkens.
    EXPECT_LT(buildLevelsCurve(0, 255, 1.0f, 1.0f)[128], 5);
    // Half the amount is half way to the identity.
    EXPECT_NEAR(buildLevelsCurve(0, 255, 0.0f, 0.5f)[128], (128 + 180) / 2, 1);
}

TEST(Levels, PointsCutAndStretchTheRange)
{
    const auto curve = buildLevelsCurve(50, 150, 0.5f, 1.0f);
    for (int j = 0; j <= 50; ++j)
        EXPECT_EQ(curve[(size_t) j], 0) << j;
    for (int j = 150; j < 256; ++j)
        EXPECT_EQ(curve[(size_t) j], 255) << j;
    // 100 lies half way between the points: (100 - 50) / (150 - 50) = 0.5, and 0.5 * 255 is cut to
    // 127.
    EXPECT_NEAR(curve[100], 127, 1);

    // Black above white keeps its literal curve: everything from white up is 255.
    const auto crossed = buildLevelsCurve(200, 100, 0.5f, 1.0f);
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(crossed[(size_t) j], j >= 100 ? 255 : 0) << j;
    // Points outside 0..255 are clamped.
    EXPECT_EQ(buildLevelsCurve(-40, 900, 0.5f, 1.0f), buildLevelsCurve(0, 255, 0.5f, 1.0f));
}

TEST(Levels, TransparentPixelsAndZeroMaskValuesNeverChange)
{
    SxImageRgbaBytes image(3, 1);
    // The first two pixels differ only in alpha. At 0 the pixel is skipped, while an alpha of 1 is
    // already enough for its colours to go through the curve in full; the alpha itself stays.
    image.setPixel(argbWord(0, 128, 10, 250), 0, 0);
    image.setPixel(argbWord(1, 128, 10, 250), 1, 0);
    image.setPixel(argbWord(255, 0, 0, 0), 2, 0);
    applyLevels(image, 20, 200, 0.0f, 1.0f);
    const auto curve = buildLevelsCurve(20, 200, 0.0f, 1.0f);
    EXPECT_EQ(image.getPixel(0, 0), argbWord(0, 128, 10, 250));
    EXPECT_EQ(image.getPixel(1, 0), argbWord(1, curve[128], curve[10], curve[250]));

    // For a mask the value itself decides: 0 is skipped, and everything from 1 up reaches the
    // white point and becomes 255.
    SxImageAlphaByte mask(4, 1);
    const uint8_t values[] = { 0, 1, 128, 255 };
    std::copy(values, values + 4, mask.pixels);
    // A curve that lifts everything: 0 would become 255 if it went through.
    applyLevels(mask, 0, 1, 0.5f, 1.0f);
    EXPECT_EQ(mask.pixels[0], 0);
    EXPECT_EQ(mask.pixels[1], 255);
    EXPECT_EQ(mask.pixels[3], 255);
}

TEST(Levels, RectanglesAreClippedToTheRaster)
{
    const SxImageRgbaBytes before = rampImage();
    struct Case { SxRect rect; int left, top, right, bottom; };
    // The four integers are the expected inclusive pixel bounds. A right edge of 20.9 still ends
    // at column 20, and edges far outside are held at the last column, 255, or the last row, 3.
    // The last rectangle misses the image, which is written as left 1 and right 0, so no pixel
    // counts as inside.
    for (const Case& c : { Case { { 10.0f, 1.0f, 20.9f, 2.0f }, 10, 1, 20, 2 },
                           Case { { 250.0f, -5.0f, 900.0f, 1.0f }, 250, 0, 255, 1 },
                           Case { { -1.0e9f, 3.0f, 3.0f, 1.0e9f }, 0, 3, 3, 3 },
                           Case { { 300.0f, 0.0f, 400.0f, 3.0f }, 1, 1, 0, 0 } })
    {
        SxImageRgbaBytes image(before);
        applyLevels(image, 0, 255, 0.0f, 1.0f, &c.rect);
        // The mask and its reference copy are built from the same image in the same way, so the
        // test needs no knowledge of which values the conversion yields.
        SxImageAlphaByte mask(before);
        const SxImageAlphaByte maskBefore(before);
        applyLevels(mask, 0, 255, 0.0f, 1.0f, &c.rect);
        const auto curve = buildLevelsCurve(0, 255, 0.0f, 1.0f);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                const uint32_t p = before.getPixel(x, y);
                // Alpha is 255 throughout the ramp, so every pixel inside the rectangle goes
                // through the curve and keeps that alpha.
                const uint32_t expected = inside ? argbWord(255, curve[(size_t) channel(p, 1)], curve[(size_t) channel(p, 2)],
                                                            curve[(size_t) channel(p, 3)])
                                                 : p;
                ASSERT_EQ(image.getPixel(x, y), expected) << x << "," << y;
                const uint8_t m = maskBefore.getValue(x, y);
                ASSERT_EQ(mask.getValue(x, y), inside && m != 0 ? curve[m] : m) << x << "," << y;
            }
    }
    // Gamma or amount not finite: nothing changes.
    SxImageRgbaBytes image(before);
    applyLevels(image, 10, 100, std::numeric_limits<float>::quiet_NaN(), 1.0f);
    applyLevels(image, 10, 100, 0.5f, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(image.isEqualTo(before));
}

TEST(Levels, BrightnessHistogramCountsAHundredByHundredCopy)
{
    struct Case { int width, height; };
    // The sizes lie above, below and exactly at 100 x 100, plus one very narrow image. The
    // histogram always counts the scaled copy, so a flat opaque image gives 10000 whatever its
    // size.
    for (const Case& c : { Case { 1000, 700 }, Case { 3, 2 }, Case { 100, 100 }, Case { 1, 400 } })
    {
        SxImageRgbaBytes image(c.width, c.height);
        image.fill(argbWord(255, 30, 60, 90));
        const auto bins = brightnessHistogram(image);
        // The average of 30, 60 and 90 is 60, and that single bin takes all the counts.
        EXPECT_EQ(bins[60], 10000) << c.width << "x" << c.height;
        EXPECT_EQ(std::accumulate(bins.begin(), bins.end(), 0), 10000);
    }
    // Transparent pixels are not counted.
    SxImageRgbaBytes half(200, 200);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            half.setPixel(argbWord(x < 100 ? 0 : 255, 255, 255, 255), x, y);
    const auto bins = brightnessHistogram(half);
    // The left 100 of 200 columns are transparent, which leaves half of the 10000 copied pixels.
    EXPECT_EQ(bins[255], 5000);
    EXPECT_EQ(std::accumulate(bins.begin(), bins.end(), 0), 5000);
    const auto none = brightnessHistogram(SxImageRgbaBytes());
    EXPECT_EQ(std::accumulate(none.begin(), none.end(), 0), 0);
}

TEST(Levels, AutoLevelsStretchesShadowsAndHighlights)
{
    // Shadows at 40, highlights at 200, a ramp between.
    SxImageRgbaBytes image(300, 200);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            // The outer 60 columns on each side are flat, a fifth of the image each, so both ends
            // of the histogram have a clear peak. Between them the value climbs evenly: column 150
            // has 40 + 90 * 160 / 180 = 120.
            const int v = x < 60 ? 40 : x >= 240 ? 200 : 40 + (x - 60) * 160 / 180;
            image.setPixel(argbWord(255, v, v, v), x, y);
        }
    autoLevels(image, 1.0f);
    // Shadows of 40 must land near 0 and highlights of 200 near 255. The small margins leave room
    // for end points that are not found exactly at 40 and 200.
    EXPECT_LE(channel(image.getPixel(10, 50), 1), 2);
    EXPECT_GE(channel(image.getPixel(290, 50), 1), 252);
    // The mid tones stay in order between them.
    EXPECT_LT(channel(image.getPixel(100, 50), 1), channel(image.getPixel(200, 50), 1));

    // Amount 0 leaves the image as it was.
    SxImageRgbaBytes untouched(image);
    autoLevels(untouched, 0.0f);
    EXPECT_TRUE(untouched.isEqualTo(image));
}

TEST(Levels, AutoLevelsWithoutClearEndsLeavesTheImage)
{
    // A small opaque area on transparency: too few counts for either end.
    SxImageRgbaBytes image(100, 100);
    // Transparent pixels do not enter the histogram, so only the small spot is counted, and the
    // image must come back unchanged.
    image.fill(argbWord(0, 0, 0, 0));
    SxRect spot { 40.0f, 40.0f, 42.0f, 42.0f };
    image.fillRect(spot, argbWord(255, 90, 90, 90));
    const SxImageRgbaBytes before(image);
    autoLevels(image, 1.0f);
    EXPECT_TRUE(image.isEqualTo(before));
    SxImageRgbaBytes empty;
    // There is nothing to compare here; the call only has to return for an image without pixels.
    autoLevels(empty, 1.0f);
}

TEST(Levels, UpperTonalMaskFallsOffAboveHigh)
{
    SxImageRgbaBytes image(256, 1);
    for (int x = 0; x < 256; ++x)
        image.setPixel(argbWord(255, x, x, x), x, 0);
    struct Case { int m, expected; };
    SxImageAlphaByte mask(300, 2);
    // 600 is the whole 300 x 2 mask. The 7s mark the pixels that the call must not touch.
    std::fill(mask.pixels, mask.pixels + 600, 7);
    // Column x of the image has brightness x, so a mask column shows the answer for that value.
    // From 50 to 150 it is 255, then it falls to 0 over the softness of 20: 160 gives 255 * (1 -
    // 10 / 20) = 127 and 169 gives 255 / 20 = 12, both cut.
    upperTonalMask(mask, image, 50, 150, 20.0f);
    for (const Case& c : { Case { 0, 0 }, Case { 49, 0 }, Case { 50, 255 }, Case { 149, 255 }, Case { 150, 255 },
                           Case { 160, 127 }, Case { 169, 12 }, Case { 170, 0 }, Case { 255, 0 } })
        EXPECT_EQ(mask.getValue(c.m, 0), c.expected) << c.m;
    // Outside the image's area the mask is left alone.
    EXPECT_EQ(mask.getValue(280, 0), 7);
    // The image is 256 x 1, so column 280 lies to the right of it and row 1 below it.
    EXPECT_EQ(mask.getValue(10, 1), 7);

    SxImageAlphaByte hard(256, 1);
    for (float softness : { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        upperTonalMask(hard, image, 50, 150, softness);
        // Without a usable softness there is no slope, and the upper bound itself drops out: 150
        // gives 0 here but 255 in the soft case above.
        EXPECT_EQ(hard.getValue(150, 0), 0) << softness;
        EXPECT_EQ(hard.getValue(100, 0), 255) << softness;
    }
}
}
