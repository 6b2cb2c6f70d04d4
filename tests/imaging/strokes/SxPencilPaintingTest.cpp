/*
 * Checks the two stroke painters and the texture step they build on. paintPencilStrokes lays dabs
 * with opacity and taper and can pass the result through a paper texture, while
 * paintPencilStrokesFlat lays the plain colour. Many tests use a brush that marks a single pixel,
 * so each dab can be found by its position; the others compare with a copy of the photo. The last
 * argument of both painters turns resampling on, and it is off where the test counts dabs.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxPencilBrush.h"
#include "imaging/strokes/SxPencilPainting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
    constexpr uint32_t pencilTestRed = 0x0000ffffu;   // A 255, R 255, G 0, B 0

    // Diameter 2, softness 0: a 2 x 2 stamp whose only non-zero byte (255)
    // is at (1, 1), so a dab at (x, y) touches the pixel (trunc(x - 1) + 1,
    // trunc(y - 1) + 1) alone.
    struct PencilTestPixelBrush : SxPencilBrush
    {
        // The radius is 1 and the centre is at (1, 1). The other three pixels lie at distance 1 or
        // 1.41, which is not below the radius, so they stay 0.
        PencilTestPixelBrush() : SxPencilBrush(2.0f, 0.0f, 1.0f) { buildStamp(); }
    };

    SxStroke pencilTestStroke(std::initializer_list<SxPoint> points, float opacity, uint32_t colour = pencilTestRed)
    {
        return SxStroke(SxPointList(points), colour, opacity);
    }

    // Alpha is the first of a pixel's four bytes.
    uint8_t pencilTestAlpha(const SxImageRgbaBytes& image, int x, int y) { return image.getRow(y)[x * 4]; }

    SxImageRgbaBytes pencilTestPhoto(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(0xffu | (uint32_t) ((x * 13) % 256) << 8 | (uint32_t) ((y * 29) % 256) << 16
                                   | (uint32_t) ((x + y) % 256) << 24, x, y);
        return image;
    }

    bool pencilTestSamePixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height * 4) == 0;
    }

    SxImageAlphaByte pencilTestUniformTexture(uint8_t value)
    {
        // With one value throughout, the result does not depend on how the texture is tiled or
        // scaled.
        SxImageAlphaByte texture(8, 8);
        std::fill_n(texture.pixels, 64, value);
        return texture;
    }
}

TEST(SxPencilPainting, OnePointStrokeGetsItsDabAndTwoPointsOneDabAtTheSecond)
{
    PencilTestPixelBrush brush;
    for (const bool flat : { false, true })
    {
        SxImageRgbaBytes image(30, 20);
        // The strokes lie on different rows, so their dabs cannot cover each other.
        const SxStrokeList strokes { pencilTestStroke({ { 10.0f, 10.0f } }, 1.0f),
                                     pencilTestStroke({ { 5.0f, 4.0f }, { 20.0f, 4.0f } }, 1.0f) };
        if (flat)
            paintPencilStrokesFlat(image, strokes, brush, false);
        else
            paintPencilStrokes(image, strokes, brush, 0.0f, nullptr, 1.0f, false);
        EXPECT_EQ(image.getPixel(10, 10), pencilTestRed) << flat;
        EXPECT_EQ(image.getPixel(20, 4), pencilTestRed) << flat;
        EXPECT_EQ(image.getPixel(5, 4), 0u) << flat << ": the first point repeats itself";
        // Counting every painted pixel also rules out dabs between x = 5 and x = 20, which the
        // checks above would miss.
        int painted = 0;
        for (int i = 0; i < 30 * 20; ++i)
            painted += image.pixels[i * 4] != 0;
        EXPECT_EQ(painted, 2) << flat;
    }
}

TEST(SxPencilPainting, TenPointStrokeTapersOverItsSecondHalf)
{
    PencilTestPixelBrush brush;
    SxStroke stroke;
    stroke.colour = pencilTestRed;
    stroke.opacity = 0.8f;
    for (int k = 0; k < 10; ++k)
        stroke.points.push_back(SxPoint(3.0f + 3.0f * (float) k, 5.0f));
    SxImageRgbaBytes image(40, 10);
    paintPencilStrokes(image, { stroke }, brush, 0.0f, nullptr, 1.0f, false);

    // Point k lands on pixel 3 + 3k; k = 0 gets no dab.
    EXPECT_EQ(pencilTestAlpha(image, 3, 5), 0);
    // From k = 5 on the taper is ((10 - k) / 5)^2: k = 6 gives 0.8^2 = 0.64 and k = 9 gives 0.2^2
    // = 0.04. Entry 0 only keeps the index equal to k.
    const float tapers[10] = { 0, 1, 1, 1, 1, 1, 0.64f, 0.36f, 0.16f, 0.04f };
    for (int k = 1; k < 10; ++k)
    {
        // For k = 6 this is 255 x 0.8 x 0.64 = 130.56, cut to 130. The margin of 1 leaves room for
        // the painter to round at a different step.
        const int expected = (int) (255.0f * 0.8f * tapers[k]);
        EXPECT_NEAR(pencilTestAlpha(image, 3 + 3 * k, 5), expected, 1) << k;
    }
}

TEST(SxPencilPainting, FlatPaintingIgnoresOpacityAndTaper)
{
    PencilTestPixelBrush brush;
    SxImageRgbaBytes image(40, 10);
    // Opacity 0.1 would leave an alpha of about 25, and with four points a taper would weaken the
    // last ones, so full red at all three shows that neither is applied.
    paintPencilStrokesFlat(image, { pencilTestStroke({ { 3, 5 }, { 6, 5 }, { 9, 5 }, { 12, 5 } }, 0.1f) }, brush,
                           false);
    for (const int x : { 6, 9, 12 })
        EXPECT_EQ(image.getPixel(x, 5), pencilTestRed) << x;
    EXPECT_EQ(image.getPixel(3, 5), 0u);
}

TEST(SxPencilPainting, OpacityAboveOneLaysTheColourWithoutGoingPastIt)
{
    SxPencilBrush brush(6.0f, 0.5f, 1.0f);
    brush.buildStamp();
    SxImageRgbaBytes image(20, 20);
    image.fill(0xffffffffu);
    // Alpha 255, red 10, green 20, blue 30. Each is far from the white beneath, so a blend that
    // went past the colour would fall below these values or wrap round to a wrong one.
    const uint32_t colour = 0xff | 10u << 8 | 20u << 16 | 30u << 24;
    paintPencilStrokes(image, { pencilTestStroke({ { 10, 10 } }, 300.0f, colour) }, brush, 0.0f, nullptr, 1.0f, false);
    EXPECT_EQ(image.getPixel(10, 10), colour);
    // Around the dab every channel lies between the colour and white.
    for (int x = 6; x < 14; ++x)
    {
        // The row runs through the middle of the dab and a little beyond it on the left, so it
        // covers full, faded and untouched pixels.
        const uint8_t* p = image.getRow(10) + x * 4;
        EXPECT_EQ(p[0], 255);
        EXPECT_GE(p[1], 10);
        EXPECT_GE(p[2], 20);
        EXPECT_GE(p[3], 30);
    }
}

TEST(SxPencilPainting, TextureAmountSetsTheGrainCut)
{
    SxPencilBrush brush(6.0f, 0.0f, 1.0f);
    brush.buildStamp();
    const SxImageRgbaBytes photo = pencilTestPhoto(24, 24);
    const SxStrokeList strokes { pencilTestStroke({ { 12, 12 } }, 1.0f) };

    struct Case
    {
        float amount;
        uint8_t texel;
        // Whether the photo may differ at all after painting; the exact bytes are left to the last
        // test.
        bool changes;
    };
    // Amount 0: c = 255, every v is 0 and the painted copy vanishes. Amount 1:
    // a = 0.75 and c = 63, so texels up to 63 hide the strokes too.
    for (const Case c : { Case { 0.0f, 255, false }, Case { 1.0f, 62, false }, Case { 1.0f, 63, false },
                          Case { 1.0f, 128, true }, Case { 1.0f, 255, true } })
    {
        SxImageRgbaBytes image(photo);
        const SxImageAlphaByte texture = pencilTestUniformTexture(c.texel);
        paintPencilStrokes(image, strokes, brush, c.amount, &texture, 1.0f, false);
        EXPECT_EQ(! pencilTestSamePixels(image, photo), c.changes) << c.amount << " " << (int) c.texel;
    }
}

TEST(SxPencilPainting, EmptyListChangesNothingButTheTexturePass)
{
    SxPencilBrush brush(6.0f, 0.5f, 1.0f);
    const SxImageRgbaBytes photo = pencilTestPhoto(16, 12);
    SxImageRgbaBytes plain(photo);
    // Without a texture there is no second pass, so not even a rounding difference is allowed
    // here.
    paintPencilStrokes(plain, {}, brush, 0.0f, nullptr, 1.0f, true);
    EXPECT_TRUE(pencilTestSamePixels(plain, photo));

    // The grained copy of an opaque photo over itself keeps its colours.
    SxImageRgbaBytes textured(photo);
    const SxImageAlphaByte texture = pencilTestUniformTexture(180);
    // The texture pass runs even without strokes. Texel 180 gives the copy an alpha of about 155,
    // and blending a colour over itself returns that colour, give or take 1 for rounding.
    paintPencilStrokes(textured, {}, brush, 1.0f, &texture, 1.0f, true);
    for (int i = 0; i < 16 * 12 * 4; ++i)
        EXPECT_NEAR(textured.pixels[i], photo.pixels[i], 1) << i;
}

TEST(SxPencilPainting, ResampledHorizontalStrokeIsPaintedAlongItsLength)
{
    SxPencilBrush brush(4.0f, 0.0f, 1.0f);
    brush.buildStamp();
    SxImageRgbaBytes image(40, 10);
    // Without resampling these two points would give one dab at x = 30. The points put in between
    // are what fill the row.
    paintPencilStrokesFlat(image, { pencilTestStroke({ { 5, 5 }, { 30, 5 } }, 1.0f) }, brush, true);
    for (int x = 6; x < 30; ++x)
        EXPECT_EQ(image.getPixel(x, 5), pencilTestRed) << x;
    // Six pixels past the last point is well outside the brush's radius of 2, so the stroke must
    // not run on beyond its end.
    EXPECT_EQ(image.getPixel(36, 5), 0u);
}

TEST(SxPencilPainting, RefusedBrushDiameterPaintsNothing)
{
    for (const float diameter : { -3.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        // No stamp is built beforehand, so the painters have to cope with a brush that has none
        // and cannot get one.
        SxPencilBrush brush(diameter, 0.5f, 1.0f);
        const SxImageRgbaBytes photo = pencilTestPhoto(16, 12);
        SxImageRgbaBytes image(photo);
        paintPencilStrokes(image, { pencilTestStroke({ { 3, 3 }, { 9, 9 } }, 1.0f) }, brush, 0.0f, nullptr, 1.0f,
                           true);
        // Both painters work on the same image in turn, so the single comparison covers them both.
        paintPencilStrokesFlat(image, { pencilTestStroke({ { 3, 3 }, { 9, 9 } }, 1.0f) }, brush, true);
        EXPECT_TRUE(pencilTestSamePixels(image, photo)) << diameter;
    }
}

TEST(SxPencilPainting, TextureToAlphaFollowsTheGrainCurve)
{
    SxImageRgbaBytes source(12, 6);
    // Alpha falls from 200 in the top row to 100 in the bottom one, so the test can tell scaling
    // the source's alpha from replacing it. The colour is the same everywhere.
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 6; ++y)
            source.setPixel((uint32_t) (200 - y * 20) | 0x112233u << 8, x, y);
    SxImageAlphaByte texture(4, 3);
    // The texels run from 0 to 253 in steps of 23, so they lie on both sides of the cut at 63.
    for (int i = 0; i < 12; ++i)
        texture.pixels[i] = (uint8_t) (i * 23);

    SxImageRgbaBytes destination(12, 6);
    applyTextureToAlpha(destination, source, texture, 1.0f, 0.75f);
    // 255 - 191.25 is 63.75, cut to 63.
    const int c = (int) (255.0f - 0.75f * 255.0f);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
        {
            // The 4 x 3 texture repeats across the 12 x 6 image, three times across and twice
            // down.
            const int t = texture.getValue(x % 4, y % 3);
            // Texels below c give 0 and the rest are stretched over 0 to 255. Texel 253 gives 190
            // / 192 x 255 = 252.3, cut to 252; in row 2, where alpha is 160, the pixel ends at
            // 158.
            const int v = t < c ? 0 : (int) ((double) (t - c) / (double) (255 - c) * 255.0);
            const int alpha = 200 - y * 20;
            const uint8_t* d = destination.getRow(y) + x * 4;
            EXPECT_EQ(d[0], (int) ((float) v / 255.0f * (float) alpha)) << x << ", " << y;
            // Only alpha is scaled. The colour bytes are copied as they are, even where alpha
            // becomes 0.
            EXPECT_EQ(d[1], 0x33);
            EXPECT_EQ(d[2], 0x22);
            EXPECT_EQ(d[3], 0x11);
        }

    // The source may be the destination; a texture scaled to nothing keeps
    // one texel.
    SxImageRgbaBytes inPlace(source);
    applyTextureToAlpha(inPlace, inPlace, texture, 1.0e-6f, 0.75f);
    // A single texel scales a whole row alike, so each row has one alpha. Rows are not compared
    // with each other, because the source's alpha differs between them.
    for (int y = 0; y < 6; ++y)
        for (int x = 1; x < 12; ++x)
            EXPECT_EQ(inPlace.getRow(y)[x * 4], inPlace.getRow(y)[0]) << x << ", " << y;
}
