/*
 * Checks brightness and contrast in four forms: on a whole image, on one packed pixel, on one byte
 * and on one float. A shift form that moves values by a fixed number of levels is tested as well.
 * A ramp image with one column per value turns each image result into a table of the curve, which
 * then serves as the reference for the pixel and byte forms. Those two keep tables between calls,
 * so their tests change settings from call to call, also on two threads at once.
 */
#include "core/SxGeometry.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/tone/SxBrightnessContrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
    // One row of 256 pixels: every colour channel holds the column, alpha
    // holds 255 minus it.
    SxImageRgbaBytes rampImage()
    {
        SxImageRgbaBytes image(256, 1);
        for (int x = 0; x < 256; ++x)
        {
            // Alpha runs against the colours, so a channel mix-up or a changed alpha cannot go
            // unnoticed.
            uint8_t* p = image.getRow(0) + x * 4;
            p[0] = (uint8_t) (255 - x);
            p[1] = p[2] = p[3] = (uint8_t) x;
        }
        return image;
    }

    uint8_t redAt(const SxImageRgbaBytes& image, int x, int y = 0) { return image.getRow(y)[x * 4 + 1]; }

    // Column x of the result holds the curve's output for input x, so callers can look up any
    // value with redAt.
    SxImageRgbaBytes adjusted(float brightness, float contrast)
    {
        const auto ramp = rampImage();
        SxImageRgbaBytes out(256, 1);
        adjustBrightnessContrast(out, ramp, brightness, contrast);
        return out;
    }

    bool sameBytes(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return a.width == b.width && a.height == b.height
               && std::memcmp(a.getRow(0), b.getRow(0), (size_t) a.width * (size_t) a.height * 4) == 0;
    }
}

TEST(ImageBrightnessContrastTest, TheCurvesGiveTheirBytes)
{
    // Positive brightness moves a value towards 255 by that share: 100 + 155 * 0.5 = 177.5, cut to
    // 177. Negative brightness scales it: 201 * 0.5 gives 100. Contrast bends each half about the
    // middle: at 0.5 the exponent is 2, so 64 becomes 127.5 * (128 / 255)^2 = 32; at -0.5 it is
    // 0.5, giving 90. With both at 0.5, brightness acts first: 100 becomes 177.5 and then 207; the
    // other order would give 166.
    struct Case { float brightness, contrast; int in, out; };
    const Case cases[] = {
        { -1.0f, 0.0f, 200, 0 },     { 1.0f, 0.0f, 3, 255 },
        { 0.0f, 0.5f, 32, 8 },       { 0.0f, 0.5f, 64, 32 },    { 0.0f, 0.5f, 127, 126 },
        { 0.0f, 0.5f, 128, 128 },    { 0.0f, 0.5f, 192, 223 },
        { 0.0f, -0.5f, 32, 63 },     { 0.0f, -0.5f, 64, 90 },   { 0.0f, -0.5f, 192, 165 },
        { 0.5f, 0.0f, 0, 127 },      { 0.5f, 0.0f, 100, 177 },  { 0.5f, 0.0f, 200, 227 },
        { -0.5f, 0.0f, 100, 50 },    { -0.5f, 0.0f, 201, 100 }, { -0.5f, 0.0f, 255, 127 },
        { 0.5f, 0.5f, 100, 207 },
    };
    for (const auto& c : cases)
    {
        const auto out = adjusted(c.brightness, c.contrast);
        EXPECT_EQ(redAt(out, c.in), c.out) << c.brightness << ", " << c.contrast << " on " << c.in;
    }

    // Contrast at its ends acts as 0.99 and -0.99; alpha never changes.
    EXPECT_TRUE(sameBytes(adjusted(0.0f, 1.0f), adjusted(0.0f, 0.99f)));
    EXPECT_TRUE(sameBytes(adjusted(0.0f, -1.0f), adjusted(0.0f, -0.99f)));
    EXPECT_TRUE(sameBytes(adjusted(0.0f, 0.0f), rampImage()));
    // Both settings are strong here, so an alpha byte passed through the curve would differ
    // clearly from 255 - x.
    const auto strong = adjusted(0.7f, 0.8f);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(strong.getRow(0)[x * 4], 255 - x) << x;
}

TEST(ImageBrightnessContrastTest, TheShiftFormOffsetsByLevels)
{
    const auto ramp = rampImage();
    SxImageRgbaBytes out(256, 1);
    // A setting of 0.5 adds 50 levels to every value, unlike the curve above, which turns 100 into
    // 177. Results are held in 0 to 255: 230 + 50 stops at 255 and 10 - 50 at 0.
    shiftBrightnessContrast(out, ramp, 0.5f, 0.0f);
    EXPECT_EQ(redAt(out, 100), 150);
    EXPECT_EQ(redAt(out, 230), 255);
    shiftBrightnessContrast(out, ramp, -0.5f, 0.0f);
    EXPECT_EQ(redAt(out, 10), 0);
    EXPECT_EQ(redAt(out, 230), 180);
}

TEST(ImageBrightnessContrastTest, ARectangleLimitsTheWorkAndNothingIsWrittenOutside)
{
    SxImageRgbaBytes source(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            source.setPixel(0xff646464u, x, y); // every colour 100, alpha 255
    // A new image holds 0 everywhere, while every source pixel has alpha 255. A written pixel can
    // therefore never be 0.
    const auto untouched = [](const SxImageRgbaBytes& image, int x, int y) { return image.getPixel(x, y) == 0u; };

    SxImageRgbaBytes clipped(8, 6);
    // Clipping leaves columns 5 to 7 and rows 0 to 2. The bottom edge of 2 is inclusive, so row 2
    // is still processed.
    const SxRect partlyOutside(5.0f, -3.0f, 20.0f, 2.0f);
    adjustBrightnessContrast(clipped, source, 0.5f, 0.0f, &partlyOutside);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool inside = x >= 5 && y <= 2;
            EXPECT_EQ(untouched(clipped, x, y), ! inside) << x << ", " << y;
            if (inside)
            {
                EXPECT_EQ(redAt(clipped, x, y), 177);
            }
        }

    SxImageRgbaBytes missed(8, 6);
    const SxRect outside(30.0f, 30.0f, 40.0f, 40.0f);
    // A rectangle with a NaN edge selects nothing; it does not fall back to the whole image.
    const SxRect notANumber(std::nanf(""), 0.0f, 4.0f, 4.0f);
    adjustBrightnessContrast(missed, source, 0.5f, 0.0f, &outside);
    adjustBrightnessContrast(missed, source, 0.5f, 0.0f, &notANumber);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_TRUE(untouched(missed, x, y)) << x << ", " << y;

    // A destination smaller than the source takes only what fits.
    SxImageRgbaBytes small(3, 2);
    adjustBrightnessContrast(small, source, 0.5f, 0.0f);
    EXPECT_EQ(redAt(small, 2, 1), 177);

    // Null and empty rasters, and NaN settings, change nothing.
    SxImageRgbaBytes empty;
    adjustBrightnessContrast(empty, source, 0.5f, 0.5f);
    adjustBrightnessContrast(small, empty, 0.5f, 0.5f);
    // NaN settings act as neutral ones, but the call still copies: the destination starts at 0 and
    // ends up with the source's pixel.
    SxImageRgbaBytes copy(8, 6);
    adjustBrightnessContrast(copy, source, std::nanf(""), std::nanf(""));
    EXPECT_EQ(copy.getPixel(3, 3), source.getPixel(3, 3));
}

TEST(ImageBrightnessContrastTest, InPlaceEqualsASeparateDestination)
{
    const auto ramp = rampImage();
    SxImageRgbaBytes separate(256, 1);
    adjustBrightnessContrast(separate, ramp, 0.3f, -0.4f);
    auto inPlace = rampImage();
    adjustBrightnessContrast(inPlace, inPlace, 0.3f, -0.4f);
    EXPECT_TRUE(sameBytes(inPlace, separate));
}

// The single-value forms agree with the image form byte for byte, and keep
// their tables only while the settings stay the same.
TEST(SingleValueBrightnessContrastTest, PixelAndByteFormsMatchTheImageForm)
{
    const float settings[][2] = { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { -0.3f, 0.7f }, { 0.2f, -0.6f }, { -1.0f, 0.2f } };
    for (const auto& s : settings)
    {
        // The image form gives the expected value for every input, so only agreement between the
        // forms is tested here, not the curve itself.
        const auto image = adjusted(s[0], s[1]);
        for (int v = 0; v < 256; ++v)
        {
            uint8_t byte = (uint8_t) v;
            adjustByteBrightnessContrast(byte, s[0], s[1]);
            ASSERT_EQ(byte, redAt(image, v)) << s[0] << ", " << s[1] << " on " << v;

            // The lowest byte is alpha and must stay 0x12. Red and green carry v and blue carries
            // 255 - v, so one pixel looks up two different curve entries.
            uint32_t pixel = 0x12u | (uint32_t) v << 8 | (uint32_t) v << 16 | (uint32_t) (255 - v) << 24;
            adjustPixelBrightnessContrast(pixel, s[0], s[1]);
            ASSERT_EQ(pixel & 0xffu, 0x12u);
            ASSERT_EQ((pixel >> 8) & 0xffu, redAt(image, v));
            ASSERT_EQ((pixel >> 24) & 0xffu, redAt(image, 255 - v));
        }
    }

    uint8_t value = 64;
    adjustByteBrightnessContrast(value, 0.0f, 0.5f);
    EXPECT_EQ(value, 32);
    // The same input follows with only the contrast changed. A table kept from the previous call
    // would give 32 again in place of 90.
    value = 64;
    adjustByteBrightnessContrast(value, 0.0f, -0.5f);
    EXPECT_EQ(value, 90);

    // Brightness beyond its range is held at it: 1.5 does not wrap black round.
    value = 0;
    // Unclamped, 0 + 1.5 * 255 would be 382, which a byte stores as 126.
    adjustByteBrightnessContrast(value, 1.5f, 0.0f);
    EXPECT_EQ(value, 255);
}

// Each thread keeps its own tables: two threads with different settings
// never see each other's.
TEST(SingleValueBrightnessContrastTest, ThreadsKeepTheirOwnTables)
{
    // Each counter is written by one thread only and read after both joins, so neither needs a
    // lock.
    int wrongOnFirst = 0, wrongOnSecond = 0;
    std::thread first([&] {
        for (int i = 0; i < 20000; ++i)
        {
            uint8_t v = 64;
            // The contrast flips on each pass, so tables kept from the pass before would give the
            // wrong one of 32 and 90. The other thread flips brightness in the same way, between
            // 177 and 50.
            adjustByteBrightnessContrast(v, 0.0f, i % 2 == 0 ? 0.5f : -0.5f);
            wrongOnFirst += v != (i % 2 == 0 ? 32 : 90);
        }
    });
    std::thread second([&] {
        for (int i = 0; i < 20000; ++i)
        {
            uint8_t v = 100;
            adjustByteBrightnessContrast(v, i % 2 == 0 ? 0.5f : -0.5f, 0.0f);
            wrongOnSecond += v != (i % 2 == 0 ? 177 : 50);
        }
    });
    // Joining makes the counters' final values visible here, and a std::thread destroyed while
    // still joinable would end the program.
    first.join();
    second.join();
    EXPECT_EQ(wrongOnFirst, 0);
    EXPECT_EQ(wrongOnSecond, 0);
}

TEST(ValueBrightnessContrastTest, TheCurveOnOneValue)
{
    // The lower half is 0.5 * (2 * 0.25)^2 = 0.125, and the upper half mirrors it: 1 - 0.125 =
    // 0.875.
    EXPECT_FLOAT_EQ(adjustBrightnessContrastValue(0.25f, 0.0f, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(adjustBrightnessContrastValue(0.75f, 0.0f, 0.5f), 0.875f);

    // Contrast exactly 1: the exponent 127.
    const float low = adjustBrightnessContrastValue(0.25f, 0.0f, 1.0f);
    // 0.5 * 0.5^127 is 2^-128, about 2.9e-39. That is below the smallest normal float, so the
    // checks accept a tiny value or 0. Mirrored, 1 - 2^-128 rounds to exactly 1.
    EXPECT_TRUE(std::isfinite(low));
    EXPECT_LT(low, 1e-30f);
    EXPECT_GE(low, 0.0f);
    EXPECT_EQ(adjustBrightnessContrastValue(0.75f, 0.0f, 1.0f), 1.0f);

    EXPECT_EQ(adjustBrightnessContrastValue(0.6f, -1.0f, 0.0f), 0.0f);
    EXPECT_EQ(adjustBrightnessContrastValue(0.6f, 1.0f, 0.0f), 1.0f);
    // Neutral settings return the input bit for bit, which is why this is an exact comparison.
    EXPECT_EQ(adjustBrightnessContrastValue(0.6f, 0.0f, 0.0f), 0.6f);
    EXPECT_EQ(adjustBrightnessContrastValue(0.6f, std::nanf(""), std::nanf("")), 0.6f);
    EXPECT_EQ(adjustBrightnessContrastValue(0.2f, 3.0f, 0.0f), 1.0f) << "brightness is held at 1";
}
