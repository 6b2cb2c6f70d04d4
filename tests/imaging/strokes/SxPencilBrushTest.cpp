/*
 * Checks how SxPencilBrush builds its stamp, the byte mask that a dab is painted through. Expected
 * values are worked out again in the tests from the distance to the stamp's centre, and the plain
 * SxBrush serves as a comparison. The stamp exists only after buildStamp, which uses the diameter,
 * softness and texture set at that moment, so a change to any of them needs another call.
 */
#include "core/SxImageAlphaByte.h"
#include "imaging/strokes/SxPencilBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SxPencilBrush, NewBrushHasThePencilDefaultsAndNoStamp)
{
    const SxPencilBrush brush;
    EXPECT_EQ(brush.diameter, 20.0f);
    EXPECT_EQ(brush.softness, 0.5f);
    EXPECT_EQ(brush.strength, 1.0f);
    EXPECT_EQ(brush.stamp, nullptr);
    EXPECT_EQ(brush.scaledStamp, nullptr);
    EXPECT_EQ(brush.texture, nullptr);
}

TEST(SxPencilBrush, StampFadesWithAQuarticEdge)
{
    SxPencilBrush brush(10.0f, 0.5f, 1.0f);
    brush.buildStamp();
    ASSERT_NE(brush.stamp, nullptr);
    ASSERT_EQ(brush.stamp->width, 10);
    ASSERT_EQ(brush.stamp->height, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            // The centre is at index 5 and not at 4.5, so the stamp is not symmetrical: column 0
            // is at distance 5 and empty, while column 9 is at distance 4 and still painted.
            const float dx = (float) x - 5.0f, dy = (float) y - 5.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            int expected = 0;
            // Softness 0.5 keeps the inner half of the radius of 5 at full value; the fade fills
            // the rest.
            if (d < 2.5f)
                expected = 255;
            else if (d < 5.0f)
            {
                // g falls from 1 at distance 2.5 to 0 at distance 5. At distance 4 it is 0.4, and
                // 0.4^4 x 255 is 6.5, stored as 6.
                const float g = (5.0f - d) * (1.0f / 2.5f);
                expected = (int) (g * g * g * g * 255.0f);
            }
            EXPECT_EQ(brush.stamp->getValue(x, y), expected) << x << ", " << y;
        }
    EXPECT_EQ(brush.stamp->getValue(5, 5), 255);
    EXPECT_EQ(brush.stamp->getValue(5, 0), 0) << "distance 5 is outside";
    // d = 3: 0.8^4 x 255, where the plain brush's smooth edge gives 228.
    EXPECT_EQ(brush.stamp->getValue(8, 5), 104);
    // At distance 3 both brushes have g = 0.8; 228 is what 3g^2 - 2g^3 gives, 0.896 x 255, cut to
    // a whole number.
    SxBrush plain(10.0f, 0.5f, 1.0f);
    plain.buildStamp();
    EXPECT_EQ(plain.stamp->getValue(8, 5), 228);
}

TEST(SxPencilBrush, SoftnessZeroGivesAHardDisc)
{
    SxPencilBrush brush(10.0f, 0.0f, 1.0f);
    brush.buildStamp();
    ASSERT_NE(brush.stamp, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const float dx = (float) x - 5.0f, dy = (float) y - 5.0f;
            // The comparison is strict, so a pixel at exactly the radius is empty. No value
            // between 0 and 255 may appear, as there is no fade band.
            EXPECT_EQ(brush.stamp->getValue(x, y), std::sqrt(dx * dx + dy * dy) < 5.0f ? 255 : 0) << x << ", " << y;
        }
}

TEST(SxPencilBrush, StampSizes)
{
    struct Case
    {
        float diameter;
        int textureWidth, textureHeight;
        int width, height;
    };
    // A diameter below 1 still gives one pixel, and 10.005 is cut to 10. With a texture the height
    // follows its shape: 20 x 32 / 64 is 10, and 3 x 100 / 1 is 300.
    for (const Case c : { Case { 0.2f, 0, 0, 1, 1 }, Case { 20.0f, 64, 32, 20, 10 }, Case { 10.005f, 0, 0, 10, 10 },
                          Case { 3.0f, 1, 100, 3, 300 } })
    {
        SxPencilBrush brush(c.diameter, 0.5f, 1.0f);
        // A width of 0 in the table means a brush without a texture.
        if (c.textureWidth > 0)
        {
            brush.texture.reset(new SxImageAlphaByte(c.textureWidth, c.textureHeight));
            std::fill_n(brush.texture->pixels, c.textureWidth * c.textureHeight, (uint8_t) 200);
        }
        brush.buildStamp();
        ASSERT_NE(brush.stamp, nullptr) << c.diameter;
        EXPECT_EQ(brush.stamp->width, c.width) << c.diameter;
        EXPECT_EQ(brush.stamp->height, c.height) << c.diameter;
    }
}

TEST(SxPencilBrush, TexturedStampIsThePlainBrushStamp)
{
    SxPencilBrush pencil(20.0f, 0.5f, 1.0f);
    SxBrush plain(20.0f, 0.5f, 1.0f);
    for (SxBrush* brush : { (SxBrush*) &pencil, &plain })
    {
        brush->texture.reset(new SxImageAlphaByte(64, 32));
        // The texels vary from one to the next, so a shift or a different scaling in one of the
        // two stamps would show.
        for (int i = 0; i < 64 * 32; ++i)
            brush->texture->pixels[i] = (uint8_t) (i * 7 % 256);
        brush->buildStamp();
        ASSERT_NE(brush->stamp, nullptr);
    }
    ASSERT_EQ(pencil.stamp->width, plain.stamp->width);
    ASSERT_EQ(pencil.stamp->height, plain.stamp->height);
    for (int i = 0; i < pencil.stamp->width * pencil.stamp->height; ++i)
        EXPECT_EQ(pencil.stamp->pixels[i], plain.stamp->pixels[i]) << i;
}

TEST(SxPencilBrush, RefusedDiametersLeaveNoStamp)
{
    for (const float diameter : { -1.0f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity() })
    {
        SxPencilBrush brush(10.0f, 0.5f, 1.0f);
        // A good stamp is built first, so the refused diameter has to remove it. A stamp left over
        // would let the brush go on painting at its old size.
        brush.buildStamp();
        brush.diameter = diameter;
        brush.buildStamp();
        EXPECT_EQ(brush.stamp, nullptr) << diameter;
        EXPECT_EQ(brush.getStamp(1.0f), nullptr) << diameter;
    }
}
