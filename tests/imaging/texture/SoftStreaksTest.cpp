/*
 * Checks the drawing of a single soft-edged segment and the scattering of many streaks over a
 * mask. Images start from a flat opaque colour, so every drawn pixel stands out against it. Bytes
 * read through getRow are in the order alpha, red, green, blue, and in the pixel words alpha is
 * the lowest byte.
 */
#include "imaging/texture/SxSoftStreaks.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SoftStreaks, ASegmentIsFullOnItsLineAndFadesAcross)
{
    SxImageRgbaBytes image(60, 40);
    image.fill(0x000000ffu);
    // The line runs along row 20 from column 10 to column 50 with a half width of 4. Row 22 is 2
    // pixels off and gets a partial value, while row 24 is exactly 4 off and gets none. Column 8
    // lies 2 pixels before the start, inside the round cap; column 5 lies 5 before it, outside.
    drawSoftSegment(image, 0xffffffffu, 10.0f, 20.0f, 4.0f, 1.0f, 50.0f, 20.0f, 4.0f, 1.0f, 1.0f);
    EXPECT_EQ(image.getPixel(30, 20), 0xffffffffu);
    EXPECT_GT(image.getRow(22)[30 * 4 + 1], 0);
    EXPECT_LT(image.getRow(22)[30 * 4 + 1], 255);
    EXPECT_EQ(image.getPixel(30, 24), 0x000000ffu) << "a half width away";
    EXPECT_EQ(image.getPixel(30, 10), 0x000000ffu);
    EXPECT_EQ(image.getPixel(5, 20), 0x000000ffu) << "beyond the round cap";
    EXPECT_GT(image.getRow(20)[8 * 4 + 1], 0) << "inside the cap";
}

TEST(SoftStreaks, ASegmentOfNoLengthOrNotFiniteDrawsNothing)
{
    SxImageRgbaBytes image(30, 30);
    image.fill(0x204060ffu);
    const SxImageRgbaBytes before(image);
    // Both ends are the same point, so the segment has no direction. The next call has a NaN end
    // coordinate. White over this background would show even at low strength.
    drawSoftSegment(image, 0xffffffffu, 15.0f, 15.0f, 5.0f, 1.0f, 15.0f, 15.0f, 5.0f, 1.0f, 1.0f);
    drawSoftSegment(image, 0xffffffffu, 1.0f, 1.0f, 5.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 15.0f,
                    5.0f, 1.0f, 1.0f);
    EXPECT_TRUE(image.isEqualTo(before));
}

TEST(SoftStreaks, StreaksFollowTheMaskAndRepeatForTheSameInputs)
{
    SxImageAlphaByte mask(80, 60);
    mask.clear();
    SxStreakSettings settings;
    settings.spacing = 2.0f;
    settings.length = 12.0f;
    settings.colour = 0xffffffffu;
    settings.width = 1.5f;

    SxImageRgbaBytes empty(80, 60);
    empty.fill(0x000000ffu);
    const SxImageRgbaBytes before(empty);
    scatterStreaks(empty, nullptr, mask, settings);
    EXPECT_TRUE(empty.isEqualTo(before)) << "a mask of 0 draws nothing";

    // Sets columns 20 to 59 of rows 20 to 39. Pixel (2, 2), tested below, is 18 pixels away from
    // this block in both directions, further than the streak length of 12.
    for (int y = 20; y < 40; ++y)
        std::memset(mask.getRowPointer(y) + 20, 255, 40);
    SxImageRgbaBytes first(80, 60), second(80, 60);
    first.fill(0x000000ffu);
    second.fill(0x000000ffu);
    scatterStreaks(first, nullptr, mask, settings);
    scatterStreaks(second, nullptr, mask, settings);
    EXPECT_TRUE(first.isEqualTo(second));
    EXPECT_FALSE(first.isEqualTo(before));
    EXPECT_EQ(first.getPixel(2, 2), 0x000000ffu) << "far from the mask";

    // The colour source is 40 x 30 against a target of 80 x 60, so the two sizes need not match.
    // It is pure opaque red, while settings.colour is still white.
    SxImageRgbaBytes colours(40, 30);
    colours.fill(0x0000ffffu);
    settings.useSourceColours = true;
    SxImageRgbaBytes sourced(80, 60);
    sourced.fill(0x000000ffu);
    scatterStreaks(sourced, &colours, mask, settings);
    bool anyRed = false, anyOther = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
        {
            // The target starts black, so any green or blue could only come from the white of
            // settings.colour, and any red proves that streaks were drawn.
            const uint8_t* p = sourced.getRow(y) + x * 4;
            anyRed = anyRed || p[1] > 0;
            anyOther = anyOther || p[2] > 0 || p[3] > 0;
        }
    EXPECT_TRUE(anyRed);
    EXPECT_FALSE(anyOther) << "the source's red, not the colour's white";
}
