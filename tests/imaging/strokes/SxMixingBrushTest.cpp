/*
 * Checks the mixing brush from its lookup tables up to whole strokes painted into small images
 * built in memory. The lower steps are called directly: tables, the angle-to-index rule, the
 * oriented stamps and a single dab, which works on an image and a colour patch together. The
 * stroke tests go through paintMixingBrushStrokes and compare the result byte for byte with a copy
 * taken before painting, or with a second run. Its arguments after the brush are strength, seed,
 * resampling and pick-up.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxMixingBrush.h"
#include "imaging/strokes/SxPencilBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    constexpr uint32_t mixingTestBlue = 0xff0000ffu;   // A 255, R 0, G 0, B 255

    SxImageRgbaBytes mixingTestPhoto(int width, int height)
    {
        // Every pixel is opaque and the colour varies with x and y, so a dab that lands or picks
        // up colour in the wrong place alters the bytes. Pixel (2, 1) has red 18, green 31 and
        // blue 102.
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(0xffu | (uint32_t) ((x * 9) % 256) << 8 | (uint32_t) ((y * 31) % 256) << 16
                                   | (uint32_t) (100 + (x * y) % 100) << 24, x, y);
        return image;
    }

    bool mixingTestSamePixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        // The sizes are compared first, because memcmp would otherwise read past the end of the
        // smaller image.
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height * 4) == 0;
    }

    // A stroke of n points along a row, spaced apart.
    SxStroke mixingTestStroke(int n, float spacing, float opacity, uint32_t colour = mixingTestBlue)
    {
        // The first point is at (8, 12), so in these images a small brush stays clear of the left
        // and top edges.
        SxStroke stroke;
        stroke.colour = colour;
        stroke.opacity = opacity;
        for (int i = 0; i < n; ++i)
            stroke.points.push_back(SxPoint(8.0f + spacing * (float) i, 12.0f));
        return stroke;
    }
}

TEST(SxMixingBrush, BlendTablesHoldTheirKnownValues)
{
    // The tables are filled before the reference to them is read; the expected values hold only
    // after this call.
    buildMixingBlendTables();
    const SxMixingBlendTables& t = mixingBlendTables();
    EXPECT_EQ(t.multiply[255][255], 255);
    // 128 x 128 / 255 is 64.25, stored as 64.
    EXPECT_EQ(t.multiply[128][128], 64);
    EXPECT_EQ(t.multiply[0][200], 0);
    EXPECT_EQ(t.divide[128][255], 128);
    EXPECT_EQ(t.divide[255][255], 255);
    // 200 x 255 / 100 is 510, which does not fit a byte. A divisor of 0, as in the next check,
    // also ends at 255.
    EXPECT_EQ(t.divide[200][100], 255) << "held to 255";
    EXPECT_EQ(t.divide[5][0], 255);
    // Alpha 0 must leave the other value as it is, and alpha 255 must cover it completely,
    // whatever k is.
    for (int k = 0; k < 256; ++k)
    {
        EXPECT_EQ(t.overAlpha[0][k], k) << k;
        EXPECT_EQ(t.overAlpha[255][k], 255) << k;
    }
}

TEST(SxMixingBrush, StampIndexFollowsTheAngleInWholeDegrees)
{
    const double pi = 3.141592653589793;
    struct Case
    {
        double angle;
        int index;
    };
    // The angle is cut to whole degrees before a turn is added: -0.1 rad is -5.73 degrees, cut to
    // -5, giving 355, where rounding down would give 354. Angles more than a turn out are held to
    // the ends and not wrapped: -540 degrees gives 0 and 900 degrees gives 359, though both would
    // wrap to 180. NaN must still give a usable index.
    for (const Case c : { Case { -0.1, 355 }, Case { 2.0 * pi, 0 }, Case { 0.0, 0 }, Case { 0.5, 28 },
                          Case { pi, 180 }, Case { -3.0 * pi, 0 }, Case { 5.0 * pi, 359 },
                          Case { std::numeric_limits<double>::quiet_NaN(), 0 } })
        EXPECT_EQ(mixingStampIndex(c.angle), c.index) << c.angle;
}

TEST(SxMixingBrush, OrientedStampsSampleTheBrushStampAndZeroBeyondIt)
{
    // ceil(10.005) = 11 reaches one column and one row past the 10 x 10 stamp.
    SxPencilBrush brush(10.005f, 0.5f, 1.0f);
    SxOrientedStamps stamps;
    // The brush has had no buildStamp call, yet its stamp is read below, so building the
    // orientations has to build the stamp as well.
    ASSERT_TRUE(buildOrientedStamps(stamps, brush));
    ASSERT_EQ(stamps.count, 11);
    ASSERT_EQ(brush.stamp->width, 10);
    ASSERT_EQ(stamps.masks.size(), 360u);
    // The first, a middle and the last mask are all held to the same unrotated stamp values.
    // Column 10 and row 10 lie outside the 10 x 10 stamp.
    for (const int orientation : { 0, 123, 359 })
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
                EXPECT_EQ(stamps.valueAt(orientation, x, y), brush.stamp->getValue(x, y)) << x << ", " << y;
    EXPECT_EQ(brush.scaledStamp, nullptr) << "the brush's own stamp is read, not a scaled copy";
}

TEST(SxMixingBrush, ShortStrokesLeaveTheImageUnchanged)
{
    SxPencilBrush brush(6.0f, 0.5f, 1.0f);
    const SxImageRgbaBytes photo = mixingTestPhoto(40, 24);
    // Resampling is off, so n is exactly the number of points the painter sees. Five is the
    // longest stroke that paints nothing.
    for (int n = 1; n <= 5; ++n)
    {
        SxImageRgbaBytes image(photo);
        paintMixingBrushStrokes(image, { mixingTestStroke(n, 3.0f, 1.0f) }, brush, 1.0f, 7, false, 0.5f);
        EXPECT_TRUE(mixingTestSamePixels(image, photo)) << n;
    }
    SxImageRgbaBytes image(photo);
    paintMixingBrushStrokes(image, { mixingTestStroke(6, 3.0f, 1.0f) }, brush, 1.0f, 7, false, 0.5f);
    EXPECT_FALSE(mixingTestSamePixels(image, photo)) << "six points paint";
}

TEST(SxMixingBrush, StrengthOrOpacityZeroPaintsNothing)
{
    SxPencilBrush brush(6.0f, 0.5f, 1.0f);
    const SxImageRgbaBytes photo = mixingTestPhoto(40, 24);
    // Eight points are enough to paint, so only the zero factor can be what keeps the photo
    // unchanged.
    for (const auto& [strength, opacity] : { std::pair { 0.0f, 1.0f }, std::pair { 1.0f, 0.0f } })
    {
        SxImageRgbaBytes image(photo);
        paintMixingBrushStrokes(image, { mixingTestStroke(8, 2.0f, opacity) }, brush, strength, 3, true, 0.5f);
        EXPECT_TRUE(mixingTestSamePixels(image, photo)) << strength << " " << opacity;
    }
}

TEST(SxMixingBrush, FullStrengthLaysAtMost151OfAnOpaquePatch)
{
    // Softness 0 makes the stamp a hard disc, so its bytes inside are 255 and do not lower the
    // result.
    SxPencilBrush brush(6.0f, 0.0f, 1.0f);
    // Points 8 px apart: each pixel gets one dab, on a transparent image.
    SxImageRgbaBytes image(80, 24);
    paintMixingBrushStrokes(image, { mixingTestStroke(8, 8.0f, 1.0f) }, brush, 1.0f, 1, false, 1.0f);
    int largest = 0;
    for (int i = 0; i < 80 * 24; ++i)
        largest = std::max<int>(largest, image.pixels[i * 4]);
    // 0.6 x 255 is 153, and 153 x 255 x 255 is 9948825. The shift divides by 65536 and not by
    // 65025, so the result is 151 and not 153.
    EXPECT_EQ(largest, (((int) (0.6f * 255.0f)) * 255 * 255) >> 16);
    EXPECT_EQ(largest, 151);
    // This is the centre of the fourth point, x = 32. Pick-up is 1 here, but the transparent image
    // has no colour to give to the patch.
    EXPECT_EQ(image.getPixel(8 + 8 * 3, 12), 151u | 0xff000000u) << "the patch's own blue";
}

TEST(SxMixingBrush, PickUpZeroNeverChangesThePatch)
{
    SxPencilBrush brush(8.0f, 0.5f, 1.0f);
    SxOrientedStamps stamps;
    ASSERT_TRUE(buildOrientedStamps(stamps, brush));
    SxImageRgbaBytes image = mixingTestPhoto(30, 30);
    SxImageRgbaBytes patch(9, 9);
    patch.fill(mixingTestBlue);
    const SxImageRgbaBytes before(patch);
    // The angle grows to 3.3 rad, so the dabs go through several orientations while the image
    // beneath them changes.
    for (int i = 0; i < 12; ++i)
        stampMixingDab(image, patch, SxPoint(10.0f + (float) i, 12.0f), stamps, 0.6f, 0.3 * i, 0.0f);
    EXPECT_TRUE(mixingTestSamePixels(patch, before));

    // With pick-up the patch takes on the photo's colours.
    stampMixingDab(image, patch, SxPoint(20.0f, 20.0f), stamps, 0.6f, 0.0, 1.0f);
    EXPECT_FALSE(mixingTestSamePixels(patch, before));
}

TEST(SxMixingBrush, SameSeedPaintsTheSameAndStrengthsAreHeld)
{
    SxPencilBrush brush(7.0f, 0.5f, 1.0f);
    const SxImageRgbaBytes photo = mixingTestPhoto(60, 30);
    // The second stroke differs in length, spacing, colour and opacity, so the repeat also covers
    // what carries over from one stroke to the next.
    SxStrokeList strokes { mixingTestStroke(12, 3.0f, 1.0f), mixingTestStroke(9, 4.0f, 0.5f, 0x80ff00ffu) };
    SxImageRgbaBytes first(photo), second(photo);
    paintMixingBrushStrokes(first, strokes, brush, 0.8f, 42, true, 0.4f);
    paintMixingBrushStrokes(second, strokes, brush, 0.8f, 42, true, 0.4f);
    EXPECT_TRUE(mixingTestSamePixels(first, second));
    // Resampling was on in both runs; it has to work on a copy, since the same list is passed
    // again.
    EXPECT_EQ(strokes[0].points.size(), 12u) << "the caller's strokes are not resampled";

    // Strength and pick-up beyond 1 act as 1.
    SxImageRgbaBytes held(photo), full(photo);
    const SxStrokeList opaque { strokes[0] };
    // Both strengths are above 1, so equal images show that they are held to the same limit.
    // Pick-up 9 is compared with exactly 1.
    paintMixingBrushStrokes(held, opaque, brush, 50.0f, 42, false, 9.0f);
    paintMixingBrushStrokes(full, opaque, brush, 2.0f, 42, false, 1.0f);
    EXPECT_TRUE(mixingTestSamePixels(held, full));
}

TEST(SxMixingBrush, RefusedDiametersPaintNothing)
{
    const SxImageRgbaBytes photo = mixingTestPhoto(30, 20);
    // Neither value can give a stamp size, so the painter must return before it touches a pixel.
    for (const float diameter : { -2.0f, std::numeric_limits<float>::infinity() })
    {
        SxPencilBrush brush(diameter, 0.5f, 1.0f);
        SxImageRgbaBytes image(photo);
        paintMixingBrushStrokes(image, { mixingTestStroke(8, 2.0f, 1.0f) }, brush, 1.0f, 0, true, 0.5f);
        EXPECT_TRUE(mixingTestSamePixels(image, photo)) << diameter;
    }
}
