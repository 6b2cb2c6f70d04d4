/*
 * Tests processor-side effects on masks and pixels: grey masks from colour images, brightness and
 * contrast curves, fractal noise settings with their lattice hash, and anisotropic smoothing.
 * Expected values are worked out by hand or recomputed from the formula, and where truncation
 * costs levels the test states a bound instead. The helpers setArgb and rampMask supply the
 * inputs. Several tests also fix how outputs behave: masks are resized to their source, in-place
 * calls match separate ones, and refused settings leave the pixels alone.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxAnisotropicSmoothing.h"
#include "imaging/texture/SxFractalNoise.h"
#include "imaging/tone/SxBrightnessContrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace
{
// Writes the bytes directly as alpha, red, green, blue, with no bounds check, so x and y must lie
// inside the image.
void setArgb(SxImageRgbaBytes& image, int x, int y, uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* p = image.getRow(y) + x * 4;
    p[0] = a; p[1] = r; p[2] = g; p[3] = b;
}

// Builds a slanted ramp that differs along both axes, so swapped rows and columns would show. It
// wraps at 256: in a 23 x 11 mask the last pixel is 22 x 7 + 10 x 13 = 284, stored as 28.
SxImageAlphaByte rampMask(int width, int height)
{
    SxImageAlphaByte mask(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.getRowPointer(y)[x] = (uint8_t) ((x * 7 + y * 13) % 256);
    return mask;
}
} // namespace

TEST(SetFromGreyTest, TakesTheImageSizeAndTheMeanOfTheColours)
{
    SxImageRgbaBytes image(3, 2);
    // Integer means: (10 + 10 + 11) / 3 = 10 and (1 + 1 + 0) / 3 = 0. The alphas 0, 255 and 7
    // would shift the results if they were counted.
    setArgb(image, 0, 0, 0, 10, 10, 11);
    setArgb(image, 1, 0, 255, 255, 255, 255);
    setArgb(image, 2, 1, 7, 1, 1, 0);

    // The mask starts empty, too small or too large, and must end at the image's 3 x 2 each time.
    for (const auto& old : { std::pair<int, int> { 0, 0 }, { 1, 1 }, { 9, 4 } })
    {
        SxImageAlphaByte mask(old.first, old.second);
        mask.setFromGrey(image);
        ASSERT_EQ(mask.width, 3);
        ASSERT_EQ(mask.height, 2);
        EXPECT_EQ(mask.getValue(0, 0), 10) << "alpha is ignored, integer division";
        EXPECT_EQ(mask.getValue(1, 0), 255);
        EXPECT_EQ(mask.getValue(2, 1), 0);
        EXPECT_EQ(mask.getValue(0, 1), 0);
    }

    SxImageAlphaByte fromEmpty(4, 4);
    // An empty image must also empty the 4 x 4 mask instead of leaving its old size.
    fromEmpty.setFromGrey(SxImageRgbaBytes());
    EXPECT_EQ(fromEmpty.width, 0);
    EXPECT_FALSE(fromEmpty.isValid());
}

TEST(MaskBrightnessContrastTest, CurvesAtTheirEdges)
{
    // One pixel per byte value, so pixels[i] of a result reads the curve at input i.
    SxImageAlphaByte all(256, 1);
    for (int i = 0; i < 256; ++i)
        all.pixels[i] = (uint8_t) i;

    // The 3 x 3 output has to be resized to 256 x 1. The checks use EXPECT because ASSERT needs a
    // function returning void, and this lambda returns the mask.
    auto adjusted = [&](float brightness, float contrast) {
        SxImageAlphaByte out(3, 3);
        adjustBrightnessContrast(out, all, brightness, contrast);
        EXPECT_EQ(out.width, 256);
        EXPECT_EQ(out.height, 1);
        return out;
    };

    const auto same = adjusted(0.0f, 0.0f);
    const auto black = adjusted(-1.0f, 0.0f);
    const auto white = adjusted(1.0f, 0.0f);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(same.pixels[i], i);
        EXPECT_EQ(black.pixels[i], 0) << i;
        // Truncation may cost white one level in the middle of the range, but both ends must be
        // exactly 255.
        EXPECT_GE(white.pixels[i], 254) << i;
    }
    EXPECT_EQ(white.pixels[0], 255);
    EXPECT_EQ(white.pixels[255], 255);

    // Contrast 1 acts as 0.99 (exponent 100); -1 as -0.99.
    const auto one = adjusted(0.0f, 1.0f);
    const auto almostOne = adjusted(0.0f, 0.99f);
    const auto minusOne = adjusted(0.0f, -1.0f);
    const auto almostMinusOne = adjusted(0.0f, -0.99f);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(one.pixels[i], almostOne.pixels[i]) << i;
        EXPECT_EQ(minusOne.pixels[i], almostMinusOne.pixels[i]) << i;
    }
    // At exponent 100 the curve is almost a step, yet 127 is so near the centre that it stays
    // between: (254 / 255)^100 = 0.675, and 0.675 x 127.5 is cut to 86. The ratio is divided in
    // float and then widened.
    EXPECT_EQ(one.pixels[127], (int) (std::pow(2.0 * (double) (127.0f / 255.0f), 100.0) * 0.5 * 255.0));
    EXPECT_LE(one.pixels[100], 1);
    EXPECT_GE(one.pixels[155], 254);
    // Contrast near -1 flattens the curve, so a dark and a light input both come out close to 127.
    EXPECT_NEAR(minusOne.pixels[20], 127, 2);
    EXPECT_NEAR(minusOne.pixels[230], 127, 2);

    // 127 goes through the lower table, 128 through the upper one.
    std::array<uint8_t, 256> upper {}, lower {};
    // Contrast 0.5 gives exponent 2, as the last two checks spell out: 127 becomes 126.5, cut to
    // 126, and 128 becomes 128.5, cut to 128. buildContrastTables takes the upper table before the
    // lower one.
    const double exponent = SxBrightnessContrastCurve::contrastExponent(0.5f);
    SxBrightnessContrastCurve::buildContrastTables(exponent, upper, lower);
    const auto half = adjusted(0.0f, 0.5f);
    EXPECT_EQ(half.pixels[127], lower[127]);
    EXPECT_EQ(half.pixels[128], upper[128]);
    EXPECT_EQ(half.pixels[128], (int) ((1.0 - std::pow(2.0 * (1.0 - 128.0 / 255.0), 2.0) * 0.5) * 255.0));
    EXPECT_EQ(half.pixels[127], (int) (std::pow(2.0 * 127.0 / 255.0, 2.0) * 0.5 * 255.0));
}

TEST(MaskBrightnessContrastTest, InPlaceEqualsOutOfPlace)
{
    // The pairs cover lifting, lowering, contrast alone and brightness alone.
    for (const auto& settings : { std::pair<float, float> { 0.3f, 0.25f }, { -0.4f, -0.5f }, { 0.0f, 0.2f }, { 0.7f, 0.0f } })
    {
        const auto source = rampMask(17, 9);
        SxImageAlphaByte outOfPlace;
        adjustBrightnessContrast(outOfPlace, source, settings.first, settings.second);
        SxImageAlphaByte inPlace(source);
        adjustBrightnessContrast(inPlace, inPlace, settings.first, settings.second);
        // Stops the test before the loop if the empty output was not resized, as the loop would
        // then read past its pixels.
        ASSERT_EQ(outOfPlace.width, 17);
        for (int i = 0; i < 17 * 9; ++i)
            ASSERT_EQ(inPlace.pixels[i], outOfPlace.pixels[i]) << i;
    }
}

TEST(FractalNoiseTest, OctaveTables)
{
    // Amplitudes are listed before normalising, as powers of the persistence; the check divides
    // them by their sum. For persistence 0.75 that is 1, 0.75, 0.5625 and 0.421875 over 2.734375.
    struct Case
    {
        float scale, frequency, persistence;
        std::array<int, 4> cells;
        std::array<float, 4> frequencies;
        std::array<float, 4> amplitudes;
        float amplitudeSum;
    };
    // In these rows the first lattice frequency is 1 / frequency: 1, 0.05 and 0.2. Cells divided
    // by lattice frequency stay constant along a row, at 10, 40 and 20.
    const Case cases[] = {
        { 10, 1, 0.5f, { 10, 19, 37, 72 }, { 1.0f, 1.9f, 3.7f, 7.2f }, { 1, 0.5f, 0.25f, 0.125f }, 1.875f },
        { 10, 20, 0.5f, { 2, 3, 5, 9 }, { 0.05f, 0.075f, 0.125f, 0.225f }, { 1, 0.5f, 0.25f, 0.125f }, 1.875f },
        { 20, 5, 0.75f, { 4, 7, 13, 25 }, { 0.2f, 0.35f, 0.65f, 1.25f }, { 1, 0.75f, 0.5625f, 0.421875f }, 2.734375f },
    };
    for (const auto& c : cases)
    {
        // The setters run after construction, so the octave tables must follow the latest
        // settings.
        FractalNoise noise(42);
        noise.setScale(c.scale);
        noise.setFrequency(c.frequency);
        noise.setPersistence(c.persistence);
        EXPECT_EQ(noise.getSeed(), 42.0f);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(noise.getCellCount(i), c.cells[(size_t) i]) << c.scale << " octave " << i;
            EXPECT_NEAR(noise.getLatticeFrequency(i), c.frequencies[(size_t) i], 1e-5f) << c.scale << " octave " << i;
            EXPECT_NEAR(noise.getAmplitude(i), c.amplitudes[(size_t) i] / c.amplitudeSum, 1e-6f) << c.scale << " octave " << i;
        }
    }

    FractalNoise defaults(3);
    EXPECT_EQ(defaults.getOctaves(), 4);
    EXPECT_EQ(defaults.getScale(), 10.0f);
    // Octaves are held at 8. The amplitudes must be normalised again for the new count, or their
    // sum would leave 1.
    defaults.setOctaves(20);
    EXPECT_EQ(defaults.getOctaves(), 8);
    float total = 0;
    for (int i = 0; i < 8; ++i)
        total += defaults.getAmplitude(i);
    EXPECT_NEAR(total, 1.0f, 1e-5f);
    defaults.setSeed(9);
    EXPECT_EQ(defaults.getSeed(), 9.0f);
}

TEST(HashLatticePointTest, DependsOnlyOnTheLow16BitsOfTheXor)
{
    EXPECT_EQ(hashLatticePoint(0, 0) >> 8, 202);
    // The pairs include equal arguments, whose xor is 0, and bits above the low 16: 65535 and
    // 65536 give 0x1FFFF, of which 0xFFFF counts.
    const std::pair<uint32_t, uint32_t> pairs[] = { { 1, 2 }, { 0x1234, 0xABCD }, { 0xFFFFFFFF, 7 }, { 65535, 65536 }, { 300, 300 } };
    for (const auto& p : pairs)
    {
        const int value = hashLatticePoint(p.first, p.second);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 65535);
        EXPECT_EQ(value, hashLatticePoint(p.first ^ p.second, 0));
        EXPECT_EQ(value, hashLatticePoint((p.first ^ p.second) & 0xFFFF, 0));
        // Setting the same high bits in both arguments cancels in the xor, so the hash must not
        // move.
        EXPECT_EQ(value, hashLatticePoint(p.first | 0xABC0000u, p.second | 0xABC0000u));
    }
    // Each byte of the result takes every value over the 65536 inputs' rows.
    std::set<int> highBytes;
    // 256 inputs giving 256 different high bytes means that the low input byte maps one to one
    // onto the high result byte.
    for (uint32_t lo = 0; lo < 256; ++lo)
        highBytes.insert(hashLatticePoint(lo, 0) >> 8);
    EXPECT_EQ(highBytes.size(), 256u);
}

TEST(AnisotropicSmoothingTest, DiffusionTensorsHaveTheMaskSize)
{
    const auto mask = rampMask(23, 11);
    // The caller owns the returned image. Its three channels hold a symmetric 2 x 2 tensor, whose
    // off-diagonal values are equal. An empty mask gives null.
    std::unique_ptr<cimg_library::CImg<float>> tensors(makeDiffusionTensorsFromMask(mask));
    ASSERT_NE(tensors, nullptr);
    EXPECT_EQ(tensors->width(), 23);
    EXPECT_EQ(tensors->height(), 11);
    EXPECT_EQ(tensors->spectrum(), 3);
    EXPECT_EQ(makeDiffusionTensorsFromMask(SxImageAlphaByte()), nullptr);
}

TEST(AnisotropicSmoothingTest, KeepsAlphaAndUniformImagesStayUniform)
{
    SxImageRgbaBytes image(20, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            setArgb(image, x, y, (uint8_t) (x * 10), 100, 150, 200);

    smoothAnisotropic(image, 60.0f, 0.8f, 30.0f, 1.0f, nullptr, nullptr);
    const uint8_t* first = image.getRow(0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const uint8_t* p = image.getRow(y) + x * 4;
            ASSERT_EQ(p[0], x * 10);
            for (int c = 1; c < 4; ++c)
                ASSERT_EQ(p[c], first[c]) << x << "," << y;
        }
    // Each of the 12 directions may lose one level to truncation.
    EXPECT_GE(first[1], 100 - 12);
    EXPECT_LE(first[1], 100);
    EXPECT_GE(first[3], 200 - 12);
}

TEST(AnisotropicSmoothingTest, SmoothsAnEdgeAlongItNotAcrossIt)
{
    SxImageRgbaBytes image(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
        {
            // The sides are 40 and 220 with their middle at 130, so the limits of 80 and 180 below
            // leave 50 levels on either side of it.
            const uint8_t v = x < 12 ? 40 : 220;
            setArgb(image, x, y, 255, v, v, v);
        }
    SxImageRgbaBytes noisy(image);
    setArgb(noisy, 5, 10, 255, 90, 90, 90);
    smoothAnisotropic(noisy, 20.0f, 0.8f, 30.0f, 1.0f, nullptr, nullptr);

    // The speck is pulled toward its side's value; the two sides stay apart.
    EXPECT_LT(noisy.getRow(10)[5 * 4 + 1], 90);
    EXPECT_LT(noisy.getRow(3)[2 * 4 + 1], 80);
    EXPECT_GT(noisy.getRow(3)[21 * 4 + 1], 180);
}

TEST(AnisotropicSmoothingTest, ZeroStrengthKeepsEachColourAndBadSettingsChangeNothing)
{
    SxImageRgbaBytes image(10, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            setArgb(image, x, y, 255, (uint8_t) (x * 20), (uint8_t) (y * 30), 77);
    const SxImageRgbaBytes original(image);

    // A mask of zeros stops the smoothing but the directions are still summed, so up to 12 levels
    // can be lost to truncation and none gained. Adding 12 is done in int and cannot wrap.
    SxImageAlphaByte zero(10, 8);
    smoothAnisotropic(image, 60.0f, 0.8f, 30.0f, 1.0f, nullptr, &zero);
    for (int i = 0; i < 10 * 8 * 4; ++i)
    {
        EXPECT_LE(image.pixels[i], original.pixels[i]) << i;
        EXPECT_GE(image.pixels[i] + 12, original.pixels[i]) << i;
    }

    struct Bad { float step, angleStep; };
    // A zero or negative step, a zero angle step and an angle step as small as 0.5 are refused,
    // and the copy must stay byte for byte the same.
    for (const auto& bad : { Bad { 0.0f, 30.0f }, Bad { -1.0f, 30.0f }, Bad { 0.8f, 0.0f }, Bad { 0.8f, 0.5f } })
    {
        SxImageRgbaBytes copy(original);
        smoothAnisotropic(copy, 60.0f, bad.step, bad.angleStep, 1.0f, nullptr, nullptr);
        for (int i = 0; i < 10 * 8 * 4; ++i)
            ASSERT_EQ(copy.pixels[i], original.pixels[i]);
    }
}
