/*
 * Checks how height masks are turned into light and dark on images and on other masks. Helpers
 * build solid images and simple masks with known bytes, the shading calls run on them, and single
 * channels are read back. Flat ground, offsets and clipping are compared exactly, since their
 * bytes can be worked out by hand, while slopes are checked by direction: brighter toward the
 * light, darker away from it. The last test changes OpenCV's process-wide thread count and has to
 * put it back.
 */
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/relief/SxEmbossLighting.h"
#include "imaging/relief/SxLight.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <functional>
#include <limits>

namespace
{
    // Asks valueAt for the byte of each pixel; the flat and stepped masks below are both built
    // through it.
    SxImageAlphaByte maskOf(int width, int height, const std::function<uint8_t(int, int)>& valueAt)
    {
        SxImageAlphaByte mask(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask.getRowPointer(y)[x] = valueAt(x, y);
        return mask;
    }

    SxImageAlphaByte flatMask(int width, int height, uint8_t value)
    {
        return maskOf(width, height, [=](int, int) { return value; });
    }

    // A raised square in the middle of the mask.
    SxImageAlphaByte stepMask(int width, int height)
    {
        // Integer division sets the edges: 40 x 40 raises columns and rows 10 to 29, and 40 x 30
        // raises rows 7 to 21.
        return maskOf(width, height,
                      [=](int x, int y)
                      {
                          const bool inside = x >= width / 4 && x < width * 3 / 4 && y >= height / 4
                                           && y < height * 3 / 4;
                          return (uint8_t) (inside ? 255 : 0);
                      });
    }

    SxImageRgbaBytes solidImage(int width, int height, uint8_t grey, uint8_t alpha = 255)
    {
        SxImageRgbaBytes image(width, height);
        // Pixel bytes run alpha, red, green, blue, so index 0 in channel() is alpha and three
        // equal bytes after it give a grey.
        const uint8_t bytes[4] = { alpha, grey, grey, grey };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelBytes(bytes, x, y);
        return image;
    }

    uint8_t channel(const SxImageRgbaBytes& image, int x, int y, int c)
    {
        uint8_t bytes[4];
        image.getPixelBytes(bytes, x, y);
        return bytes[c];
    }
}

TEST(SxEmbossLighting, EmbossWithLightShadesOnlyWhereTheHeightsChange)
{
    struct Case
    {
        const char* name;
        uint8_t weight;         // 0: no weight mask
        float brightness;
        uint8_t expected;
    };
    // Brightness is an offset on the byte range: 0.1 x 255 = 25.5, and 100 is expected to become
    // 125, with the half dropped. The heights are 77 throughout, so there is no slope to shade.
    const Case cases[] = {
        { "flat, no brightness", 0, 0.0f, 100 },
        { "flat, brightness 0.1", 0, 0.1f, 125 },
        { "weight mask of 255, brightness 0.1: the offset alone", 255, 0.1f, 125 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxImageRgbaBytes image = solidImage(12, 9, 100, 200);
        const SxImageAlphaByte weights = flatMask(12, 9, c.weight);
        // A case weight of 0 passes a null pointer, so it covers the call without a weight mask
        // and not one with a mask full of zeros.
        embossWithLight(image, flatMask(12, 9, 77), c.weight > 0 ? &weights : nullptr, 1.0f, -45.0f, 55.0f, 1.0f,
                        c.brightness, 0.5f, nullptr);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
            {
                ASSERT_EQ(channel(image, x, y, 1), c.expected) << x << ", " << y;
                ASSERT_EQ(channel(image, x, y, 0), 200) << "alpha kept";
            }
    }

    // A raised square lit from the upper left: its upper-left edges brighten,
    // its lower-right edges darken, flat ground stays; a weight of 255 stops it.
    SxImageRgbaBytes image = solidImage(40, 40, 100);
    const SxImageAlphaByte step = stepMask(40, 40);
    embossWithLight(image, step, nullptr, 1.0f, -45.0f, 55.0f, 1.0f, 0.0f, 0.0f, nullptr);
    // Column 9 is the last low one before the square and column 29 the last raised one, so each
    // has a change of height right beside it.
    EXPECT_GT(channel(image, 9, 20, 1), 100) << "left edge faces the light";
    EXPECT_LT(channel(image, 29, 20, 1), 100) << "right edge faces away";
    // (2, 2) is low ground and (20, 20) the top of the square. Their heights are 0 and 255, yet
    // both are level, so with brightness 0 they keep their grey.
    EXPECT_EQ(channel(image, 2, 2, 1), 100);
    EXPECT_EQ(channel(image, 20, 20, 1), 100);

    SxImageRgbaBytes held = solidImage(40, 40, 100);
    const SxImageAlphaByte full = flatMask(40, 40, 255);
    // The same call as above except for the mask, read at the pixel that brightened without it.
    embossWithLight(held, step, &full, 1.0f, -45.0f, 55.0f, 1.0f, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(channel(held, 9, 20, 1), 100);
}

TEST(SxEmbossLighting, EmbossWithLightClipsItsRectangle)
{
    SxImageRgbaBytes image = solidImage(20, 10, 100);
    // The numbers are left, top, right and bottom. Left -10 is held to column 0 and the two 500s
    // to the last column and row, which leaves rows 5 to 9 to change.
    const SxRect rect(-10.0f, 5.0f, 500.0f, 500.0f);
    embossWithLight(image, flatMask(20, 10, 0), nullptr, 1.0f, -45.0f, 55.0f, 1.0f, 0.1f, 0.0f, &rect);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(channel(image, x, y, 1), y >= 5 ? 125 : 100) << x << ", " << y;

    // A weight mask smaller than the image clips it as well.
    SxImageRgbaBytes small = solidImage(20, 10, 100);
    // Weight 0 lets the whole effect through, so (4, 4) rises by 25, while column 5 lies outside
    // the mask and stays.
    const SxImageAlphaByte weights = flatMask(5, 5, 0);
    embossWithLight(small, flatMask(20, 10, 0), &weights, 1.0f, -45.0f, 55.0f, 1.0f, 0.1f, 0.0f, nullptr);
    EXPECT_EQ(channel(small, 4, 4, 1), 125);
    EXPECT_EQ(channel(small, 5, 4, 1), 100);

    SxImageRgbaBytes untouched = solidImage(20, 10, 100);
    const SxImageRgbaBytes original(untouched);
    // First the factor after the two angles is not a number, then the height mask is empty;
    // neither call may write a pixel. Brightness stays at 0.1 so that a call that did run would
    // show, as 125 in place of 100.
    embossWithLight(untouched, flatMask(20, 10, 0), nullptr, 1.0f, -45.0f, 55.0f,
                    std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.0f, nullptr);
    embossWithLight(untouched, SxImageAlphaByte(), nullptr, 1.0f, -45.0f, 55.0f, 1.0f, 0.1f, 0.0f, nullptr);
    EXPECT_TRUE(untouched.isEqualTo(original));
}

TEST(SxEmbossLighting, ShadePixelWithLightAddsOrTakesTheLightsColour)
{
    const SxLight light(SxLightDegrees { -45.0f, 55.0f }, 0xff4080ffu);    // red 128, green 64, blue 255
    const auto& L = light.direction;
    // Tilted toward the light: d > L.z.
    const float toward[3] = { L[0] * 4.0f, L[1] * 4.0f, L[2] };
    uint8_t lit[4] = { 9, 100, 100, 100 };
    shadePixelWithLight(lit, toward, 1.0f, light, 0.0f, 0.0f);
    EXPECT_EQ(lit[0], 9);
    EXPECT_GT(lit[1], 100);
    EXPECT_GT(lit[3] - 100, lit[1] - 100) << "more blue than red in the light";

    uint8_t highlighted[4] = { 9, 100, 100, 100 };
    // The same pixel and normal with the last argument raised from 0 to 1, which has to add light
    // to what lit received.
    shadePixelWithLight(highlighted, toward, 1.0f, light, 0.0f, 1.0f);
    EXPECT_GT(highlighted[1], lit[1]);

    // With x and y turned round the dot product is -0.472 - 0.472 + 0.056, about -0.89. That is
    // below the 0.238 of level ground, so the pixel darkens.
    const float away[3] = { -L[0], -L[1], L[2] };
    uint8_t shaded[4] = { 9, 100, 100, 100 };
    shadePixelWithLight(shaded, away, 1.0f, light, 0.0f, 1.0f);
    EXPECT_LT(shaded[1], 100);

    uint8_t weightless[4] = { 9, 100, 100, 100 };
    // A third argument of 0 switches the shading off, even for the normal that darkened above. The
    // weight mask of embossWithLight runs the other way: there 255 stops the relief.
    shadePixelWithLight(weightless, away, 0.0f, light, 0.0f, 1.0f);
    EXPECT_EQ(weightless[1], 100);
}

TEST(SxEmbossLighting, EmbossMaskIsGreyWhereFlat)
{
    // The target starts at 3, so a 128 must have been written by the call, and the source height
    // of 200 must not show in it.
    SxImageAlphaByte relief = flatMask(16, 12, 3);
    embossMask(relief, flatMask(16, 12, 200), 1.0f, -45.0f, 55.0f, 1.0f, nullptr);
    for (int i = 0; i < 16 * 12; ++i)
        ASSERT_EQ(relief.pixels[i], 128) << i;

    SxImageAlphaByte stepped = flatMask(40, 40, 0);
    embossMask(stepped, stepMask(40, 40), 1.0f, -45.0f, 55.0f, 1.0f, nullptr);
    EXPECT_GT(stepped.getValue(9, 20), 128);
    EXPECT_LT(stepped.getValue(29, 20), 128);
    EXPECT_EQ(stepped.getValue(2, 2), 128);

    // Embossing a mask into itself reads the heights as they were.
    SxImageAlphaByte inPlace = stepMask(40, 40);
    // Source and target are one object here. If pixels were written while their neighbours were
    // still being read from the same mask, later pixels would be shaded from finished ones and
    // differ from stepped.
    embossMask(inPlace, inPlace, 1.0f, -45.0f, 55.0f, 1.0f, nullptr);
    for (int i = 0; i < 40 * 40; ++i)
        ASSERT_EQ(inPlace.pixels[i], stepped.pixels[i]) << i;

    SxImageAlphaByte partial = flatMask(16, 12, 3);
    // Right 100 is cut to column 15. Row 5 is shaded and row 6 is not, so the bottom edge itself
    // belongs to the rectangle.
    const SxRect rect(4.0f, 4.0f, 100.0f, 5.0f);
    embossMask(partial, flatMask(16, 12, 200), 1.0f, -45.0f, 55.0f, 1.0f, &rect);
    EXPECT_EQ(partial.getValue(4, 4), 128);
    EXPECT_EQ(partial.getValue(15, 5), 128);
    EXPECT_EQ(partial.getValue(3, 4), 3);
    EXPECT_EQ(partial.getValue(4, 6), 3);
}

TEST(SxEmbossLighting, EmbossClassicKeepsFlatAreasAndItsBorder)
{
    SxImageRgbaBytes flat = solidImage(20, 16, 150);
    const SxImageRgbaBytes original(flat);
    embossClassic(flat, flatMask(20, 16, 90), 1.0f, 30.0f, 90.0f, 1.0f, 0.0f);
    EXPECT_TRUE(flat.isEqualTo(original)) << "elevation 90 leaves flat areas";

    SxImageRgbaBytes image(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            // Alpha runs from 100 to 139 by column, and the colour products stay within a byte (39
            // x 6 = 234, 29 x 8 = 232), so a rewritten alpha or a changed border pixel shows up.
            const uint8_t bytes[4] = { (uint8_t) (100 + x), (uint8_t) (x * 6), (uint8_t) (y * 8), 128 };
            image.setPixelBytes(bytes, x, y);
        }
    const SxImageRgbaBytes before(image);
    embossClassic(image, stepMask(40, 30), 1.0f, 135.0f, 40.0f, 2.0f, 60.0f);
    int changed = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            // The top row, the last two rows and the last two columns must stay byte for byte.
            // Column 0 does not count as border, so between those rows just its alpha is checked.
            const bool border = y == 0 || y >= 28 || x >= 38;
            if (border)
            {
                ASSERT_EQ(image.getPixel(x, y), before.getPixel(x, y)) << x << ", " << y;
            }
            ASSERT_EQ(channel(image, x, y, 0), channel(before, x, y, 0)) << "alpha kept";
            changed += image.getPixel(x, y) != before.getPixel(x, y) ? 1 : 0;
        }
    // Without this count, a call that did nothing at all would pass the loop above.
    EXPECT_GT(changed, 100);
}

TEST(SxEmbossLighting, ApplyEmbossMaskAddsTheReliefAroundMidGrey)
{
    struct Case
    {
        uint8_t relief;
        float strength;
        uint8_t grey, expected;
    };
    // The change is (relief - 127) x 2 x strength: 255 at 0.25 gives 128 x 2 x 0.25 = 64, and 0 at
    // 0.5 gives -127, which takes 90 below 0. The neutral value is 127 here, one less than the 128
    // embossMask writes for flat ground.
    const Case cases[] = {
        { 127, 0.8f, 90, 90 },      // mid grey changes nothing
        { 255, 0.25f, 90, 154 },    // + 64
        { 255, 0.25f, 230, 255 },   // held at 255
        { 0, 0.5f, 90, 0 },         // - 127, held at 0
        { 255, 0.5f, 90, 218 },     // + 128
    };
    for (const Case& c : cases)
    {
        SxImageRgbaBytes image = solidImage(6, 4, c.grey, 77);
        applyEmbossMask(image, flatMask(6, 4, c.relief), c.strength, nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
            {
                ASSERT_EQ(channel(image, x, y, 2), c.expected) << (int) c.relief << " x " << c.strength;
                ASSERT_EQ(channel(image, x, y, 0), 77);
            }
    }

    SxImageRgbaBytes image = solidImage(6, 4, 90);
    // Top -2 is held to row 0 and right 10 to column 5. Of the pixels checked, (3, 0) is just left
    // of the rectangle and (4, 2) just below it.
    const SxRect rect(4.0f, -2.0f, 10.0f, 1.0f);
    applyEmbossMask(image, flatMask(6, 4, 255), 0.25f, &rect);
    EXPECT_EQ(channel(image, 4, 0, 1), 154);
    EXPECT_EQ(channel(image, 3, 0, 1), 90);
    EXPECT_EQ(channel(image, 4, 2, 1), 90);
    SxImageRgbaBytes small = solidImage(6, 4, 90);
    applyEmbossMask(small, flatMask(2, 2, 255), 0.25f, nullptr);
    EXPECT_EQ(channel(small, 1, 1, 1), 154) << "clipped to the mask";
    EXPECT_EQ(channel(small, 2, 1, 1), 90);
}

TEST(SxEmbossLighting, RowBandsGiveTheOneThreadResult)
{
    SxImageRgbaBytes base(900, 500);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 900; ++x)
        {
            const uint8_t bytes[4] = { 255, (uint8_t) x, (uint8_t) y, (uint8_t) (x ^ y) };
            base.setPixelBytes(bytes, x, y);
        }
    // The heights differ between neighbouring rows almost everywhere, so a band that read a wrong
    // row at its edge would give other bytes.
    const SxImageAlphaByte heights = maskOf(300, 200, [](int x, int y) { return (uint8_t) ((x * y) % 251); });
    auto embossed = [&]
    {
        // Fresh copies keep base unchanged, so both runs start from the same pixels.
        SxImageRgbaBytes a(base), b(base);
        embossWithLight(a, heights, nullptr, 0.75f, -45.0f, 55.0f, 1.0f, 0.05f, 0.5f, nullptr);
        embossClassic(b, heights, 1.0f, -45.0f, 55.0f, 1.0f, 20.0f);
        a.compositeOver(b);
        return a;
    };
    // The thread count holds for the whole process, so it is read before the first change and
    // restored after the second run; otherwise later tests would inherit it.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const SxImageRgbaBytes alone = embossed();
    // Asks for at least four threads, since a setting of one would compare the one-thread result
    // with itself.
    cv::setNumThreads(std::max(4, threads));
    const SxImageRgbaBytes banded = embossed();
    cv::setNumThreads(threads);
    EXPECT_TRUE(banded.isEqualTo(alone));
}
