/*
 * Checks how SxBrush turns its diameter, softness, strength and texture into a stamp of bytes, and
 * how it hands out smaller copies. buildStamp makes the full-size stamp from the current fields,
 * so a changed field takes effect at the next build. getStamp builds that stamp if it is missing,
 * then returns it or a scaled copy kept in the brush, which getScaledValue reads. The returned
 * pointers belong to the brush, and a rebuild or another scale replaces the copy.
 */
#include "core/SxImageAlphaByte.h"
#include "imaging/strokes/SxBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(SxBrush, SoftStampFallsFromTheCentreToZeroAtTheRadius)
{
    SxBrush brush(40.0f, 1.0f, 0.5f);
    brush.buildStamp();
    ASSERT_NE(brush.stamp, nullptr);
    ASSERT_EQ(brush.stamp->width, 40);
    ASSERT_EQ(brush.stamp->height, 40);
    // 0.5 * 255 = 127.5 is truncated to 127 at the centre, which is pixel 40 / 2 = 20.
    EXPECT_EQ(brush.stamp->getValue(20, 20), 127);
    for (int corner : { 0, 39 })
    {
        EXPECT_EQ(brush.stamp->getValue(corner, 0), 0);
        EXPECT_EQ(brush.stamp->getValue(corner, 39), 0);
    }
    for (int x = 21; x < 40; ++x)
        EXPECT_LE(brush.stamp->getValue(x, 20), brush.stamp->getValue(x - 1, 20)) << x;
    EXPECT_EQ(brush.stamp->getValue(0, 20), 0) << "radius 20 reaches no further";
}

TEST(SxBrush, HardStampIsAFlatDisc)
{
    SxBrush brush(10.0f, 0.0f, 0.8f);
    brush.buildStamp();
    const int inside = (int) (0.8f * 255.0f);
    EXPECT_EQ(brush.stamp->getValue(5, 5), inside);
    // Column 1 is 4 from the centre at 5, inside the radius of 5, while (9, 9) is about 5.7 away
    // and stays 0.
    EXPECT_EQ(brush.stamp->getValue(1, 5), inside);
    EXPECT_EQ(brush.stamp->getValue(0, 0), 0);
    EXPECT_EQ(brush.stamp->getValue(9, 9), 0);
}

TEST(SxBrush, FractionalDiameterRoundsTheSideUpButKeepsTheRadius)
{
    SxBrush brush(40.2f, 0.5f, 1.0f);
    brush.buildStamp();
    ASSERT_EQ(brush.stamp->width, 41);
    // Centre 20.5: column 40 lies 19.5 away (inside 20.1), column 0 20.5 away.
    EXPECT_GT(brush.stamp->getValue(40, 20), 0);
    EXPECT_EQ(brush.stamp->getValue(0, 20), 0);
}

TEST(SxBrush, ScaledStampsAreKeptBySize)
{
    SxBrush brush(40.0f, 1.0f, 0.5f);
    SxImageAlphaByte* full = brush.getStamp(1.0f);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full, brush.stamp.get()) << "built on first use";

    SxImageAlphaByte* half = brush.getStamp(0.5f);
    ASSERT_NE(half, nullptr);
    EXPECT_NE(half, full);
    EXPECT_EQ(half->width, 20);
    EXPECT_EQ(half->height, 20);
    EXPECT_EQ(brush.getStamp(0.5f), half);
    // getScaledValue takes no scale: it reads the copy left by the latest scaled getStamp call, so
    // the order of these calls matters.
    EXPECT_EQ(brush.getScaledValue(10, 10), half->getValue(10, 10));
    EXPECT_GT(half->getValue(10, 10), 100);
    EXPECT_EQ(half->getValue(0, 0), 0);

    SxImageAlphaByte* quarter = brush.getStamp(0.25f);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->width, 10);
    // A single scaled copy is kept, so the pointer in half must not be used from here on.
    EXPECT_EQ(brush.scaledStamp.get(), quarter);

    // 40 * 0.01 = 0.4 is less than a pixel; the side is held at 1 or more, also for zero, negative
    // and NaN scales.
    for (float scale : { 0.01f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SxImageAlphaByte* tiny = brush.getStamp(scale);
        ASSERT_NE(tiny, nullptr) << scale;
        EXPECT_EQ(tiny->width, 1);
        EXPECT_EQ(tiny->height, 1);
    }
    EXPECT_EQ(brush.getScaledValue(5, 5), 0) << "outside the kept copy";
}

TEST(SxBrush, RebuildingDropsTheScaledCopyOfTheOldStamp)
{
    SxBrush brush(40.0f, 0.0f, 1.0f);
    // The value is copied out because the rebuild drops the scaled stamp it came from.
    const uint8_t before = brush.getStamp(0.5f)->getValue(10, 10);
    brush.strength = 0.2f;
    brush.buildStamp();
    const uint8_t after = brush.getStamp(0.5f)->getValue(10, 10);
    EXPECT_EQ(before, 255);
    EXPECT_EQ(after, (int) (0.2f * 255.0f));
}

TEST(SxBrush, TextureSetsTheHeightAndModulatesTheStamp)
{
    SxBrush brush(40.0f, 0.0f, 1.0f);
    // The brush takes over the texture, whose 2 : 1 shape gives a stamp height of 40 * 1 / 2 = 20.
    brush.texture.reset(new SxImageAlphaByte(2, 1));
    brush.texture->pixels[0] = 0;
    brush.texture->pixels[1] = 200;
    brush.buildStamp();
    ASSERT_EQ(brush.stamp->width, 40);
    ASSERT_EQ(brush.stamp->height, 20);
    // Stamp columns map onto the two texture columns by proportion: 5 * 2 / 40 gives 0 and 39 * 2
    // / 40 gives 1.
    EXPECT_EQ(brush.stamp->getValue(5, 10), 0) << "texture column 0";
    EXPECT_EQ(brush.stamp->getValue(39, 10), 200) << "texture column 1";
}

TEST(SxBrush, UnusableDiametersGiveATinyStampOrNone)
{
    SxBrush notANumber(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f);
    ASSERT_NE(notANumber.getStamp(1.0f), nullptr);
    EXPECT_EQ(notANumber.stamp->width, 1);

    SxBrush huge(1.0e9f, 1.0f, 1.0f);
    // Callers have to expect null here: a side of 1e9 would need 1e18 bytes.
    EXPECT_EQ(huge.getStamp(1.0f), nullptr) << "too large to allocate";
    EXPECT_EQ(huge.getScaledValue(0, 0), 0);

    // Strengths above 1 saturate instead of wrapping round.
    SxBrush strong(10.0f, 0.0f, 3.0f);
    // 3 * 255 = 765 would leave 253 in a byte if it wrapped.
    EXPECT_EQ(strong.getStamp(1.0f)->getValue(5, 5), 255);
}
