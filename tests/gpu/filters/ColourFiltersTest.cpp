/*
 * Checks the colour filters: plain copy, RGB to Lab and back, saturation with contrast and gamma,
 * and contrast against a second image. Small test images with known colours go through one filter
 * or a linked pair, and the result is compared with values worked out on the CPU. Pixels are four
 * bytes in the order A, R, G, B, so channel 0 is alpha and 1 to 3 are the colours. Most tolerances
 * of one or two levels allow for rounding in the 8-bit result.
 */
#include "FilterTestImages.h"

#include "gpu/filters/GPUImageColorConversion.h"
#include "gpu/filters/GPUImageContrast.h"
#include "gpu/filters/GPUImageSaturateContrastGamma.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    RasterPtr run(const SxImageRgbaBytes& image, GPUImageFilter& filter)
    {
        // The runner works in place, so a copy is passed and the caller's image stays available
        // for comparison. The margin is 0 because these filters need no neighbouring pixels, and
        // at a limit of 2000 the small test images stay in one tile.
        auto result = copyOf(image);
        EXPECT_TRUE(runTiledFilterChain(*result, TestFilterChain(&filter, &filter, 0.0f), 2000));
        return result;
    }

    RasterPtr runChain(const SxImageRgbaBytes& image, GPUImageFilter& first, GPUImageFilter& second)
    {
        // The link is what carries the output of first into second; the chain object only names
        // the two ends.
        first.addTarget(&second);
        auto result = copyOf(image);
        EXPECT_TRUE(runTiledFilterChain(*result, TestFilterChain(&first, &second, 0.0f), 2000));
        return result;
    }

    void setPixel(SxImageRgbaBytes& image, int x, int y, int a, int r, int g, int b)
    {
        uint8_t* p = image.getRow(y) + x * 4;
        p[0] = (uint8_t) a;
        p[1] = (uint8_t) r;
        p[2] = (uint8_t) g;
        p[3] = (uint8_t) b;
    }

    struct Lab
    {
        double l, a, b;
    };

    // CIE 1976 L*a*b* of an sRGB colour, D65 white of the sRGB primaries.
    Lab labOf(int r, int g, int b)
    {
        // This undoes the sRGB transfer curve, because the matrix below holds only for linear
        // light.
        auto linear = [](int v) {
            const double c = v / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        const double lr = linear(r), lg = linear(g), lb = linear(b);
        // Each sum is divided by its value for white, so white gives 1 on all three axes and then
        // L 100, a 0, b 0. The weights of y already add up to 1 and need no division.
        const double x = (0.4124564 * lr + 0.3575761 * lg + 0.1804375 * lb) / 0.95047;
        const double y = 0.2126729 * lr + 0.7151522 * lg + 0.0721750 * lb;
        const double z = (0.0193339 * lr + 0.1191920 * lg + 0.9503041 * lb) / 1.08883;
        // The cube root is too steep near 0, so a straight line replaces it there. The two pieces
        // meet at the threshold, where both give about 0.207.
        auto f = [](double t) { return t > 0.008856452 ? std::cbrt(t) : t * 7.787037 + 4.0 / 29.0; };
        return { 116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z)) };
    }

    double deltaE(const Lab& p, const Lab& q)
    {
        // The plain distance in Lab, so a difference of 3 in l and 4 in a gives 5.
        return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
    }

    RasterPtr greyRamp()
    {
        auto greys = makeFilledImage(16, 16, 255, 0, 0, 0);
        // Grey v sits at column v % 16 and row v / 16: black is at (0, 0) and white at (15, 15).
        for (int v = 0; v < 256; ++v)
            setPixel(*greys, v % 16, v / 16, 255, v, v, v);
        return greys;
    }

    // Each pixel its own colour at one of 16 levels per channel; alphas vary.
    RasterPtr colourCube()
    {
        auto cube = makeFilledImage(64, 64, 255, 0, 0, 0);
        // The three base-16 digits of i are the levels of R, G and B, and 17 x 15 = 255 reaches
        // the full range. For i = 291 the digits from the lowest are 3, 2 and 1, giving 51, 34 and
        // 17. As 37 is odd, the alphas run through all 256 values before they repeat.
        for (int i = 0; i < 4096; ++i)
            setPixel(*cube, i % 64, i / 64, (i * 37) % 256, 17 * (i % 16), 17 * ((i / 16) % 16), 17 * (i / 256));
        return cube;
    }

    NodePtr<GPUImageSaturateContrastGamma> makeAdjustment(float saturation, float contrast, float gamma)
    {
        NodePtr<GPUImageSaturateContrastGamma> adjust(new GPUImageSaturateContrastGamma());
        // The cache flag is set before initialize; the three settings follow it. The neutral
        // values are 1, 0 and 0.
        adjust->useProgramCache = true;
        EXPECT_TRUE(adjust->initialize());
        adjust->setSaturation(saturation);
        adjust->setContrast(contrast);
        adjust->setGamma(gamma);
        return adjust;
    }

    // One pixel per (A, R, G, B) given, in a row.
    RasterPtr rowOf(std::initializer_list<std::array<int, 4>> pixels)
    {
        auto image = makeFilledImage((int) pixels.size(), 1, 0, 0, 0, 0);
        int x = 0;
        for (const auto& p : pixels)
            setPixel(*image, x++, 0, p[0], p[1], p[2], p[3]);
        return image;
    }
}

TEST(GpuColourConversion, PlainConversionCopiesExactly)
{
    GpuTestSession session;
    const auto image = makeDistinctBytesImage(37, 23);
    NodePtr<GPUImageColorConversion> copy(new GPUImageColorConversion());
    ASSERT_TRUE(copy->initialize());
    // No tolerance here, and alpha is compared too: without a conversion each byte must come back
    // as it went in.
    EXPECT_TRUE(sameBytes(*run(*image, *copy), *image));
}

// Lightness sits in the R byte, rising strictly from 0 (black) to 255 (white);
// every grey has the neutral a and b of 128.
TEST(GpuColourConversion, GreysEncodeAsLightnessWithNeutralAB)
{
    GpuTestSession session;
    const auto greys = greyRamp();
    NodePtr<GPUImageRGBToLabColorConversion> toLab(new GPUImageRGBToLabColorConversion());
    ASSERT_TRUE(toLab->initialize());
    const auto lab = run(*greys, *toLab);

    EXPECT_EQ(channelAt(*lab, 0, 0, 1), 0);
    EXPECT_EQ(channelAt(*lab, 15, 15, 1), 255);
    // Starting at -1 lets black pass with 0. As 256 greys must rise strictly within 0..255, there
    // is no room for a gap or a repeat, so grey v has to come out as exactly v.
    int previous = -1;
    for (int v = 0; v < 256; ++v)
    {
        const int x = v % 16, y = v / 16;
        EXPECT_GT(channelAt(*lab, x, y, 1), previous) << "grey " << v;
        previous = channelAt(*lab, x, y, 1);
        EXPECT_NEAR(channelAt(*lab, x, y, 2), 128, 1) << "grey " << v;
        EXPECT_NEAR(channelAt(*lab, x, y, 3), 128, 1) << "grey " << v;
        EXPECT_EQ(channelAt(*lab, x, y, 0), 255);
    }
}

// RGB -> Lab -> RGB returns every colour of the cube within a colour difference
// of 1.5 and every grey within one level; alpha passes through both.
TEST(GpuColourConversion, LabRoundTripStaysWithinOneAndAHalfDeltaE)
{
    GpuTestSession session;
    const auto cube = colourCube();
    NodePtr<GPUImageRGBToLabColorConversion> toLab(new GPUImageRGBToLabColorConversion());
    NodePtr<GPUImageLabToRGBColorConversion> toRgb(new GPUImageLabToRGBColorConversion());
    ASSERT_TRUE(toLab->initialize());
    ASSERT_TRUE(toRgb->initialize());
    const auto back = runChain(*cube, *toLab, *toRgb);

    double worst = 0.0;
    for (int i = 0; i < 4096; ++i)
    {
        const uint8_t* in = pixelAt(*cube, i % 64, i / 64);
        const uint8_t* out = pixelAt(*back, i % 64, i / 64);
        ASSERT_EQ(out[0], in[0]) << "colour " << i;
        // The difference is measured with the CPU formula above, not with the shaders' own Lab
        // values, so an error that both shaders share cannot cancel itself out of the measure.
        const double difference = deltaE(labOf(in[1], in[2], in[3]), labOf(out[1], out[2], out[3]));
        worst = std::max(worst, difference);
        // EXPECT lets the loop go on, so one run lists all colours that come back too far off.
        EXPECT_LE(difference, 1.5) << "colour " << (int) in[1] << " " << (int) in[2] << " " << (int) in[3]
                                   << " came back " << (int) out[1] << " " << (int) out[2] << " " << (int) out[3];
    }
    RecordProperty("worstDeltaE", juce::String(worst, 3).toStdString());

    const auto greys = greyRamp();
    const auto greysBack = runChain(*greys, *toLab, *toRgb);
    EXPECT_LE(maxByteDifference(*greysBack, *greys), 1);
}

// The neutral settings leave each pixel within one level and keep alpha.
TEST(GpuSaturateContrastGamma, NeutralSettingsKeepTheImage)
{
    GpuTestSession session;
    const auto image = makeDistinctBytesImage(29, 17);
    // The filter is a temporary, which lives until the whole statement ends and so outlasts the
    // run.
    const auto result = run(*image, *makeAdjustment(1.0f, 0.0f, 0.0f));
    EXPECT_LE(maxByteDifference(*result, *image), 1);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            ASSERT_EQ(channelAt(*result, x, y, 0), channelAt(*image, x, y, 0));
}

// Saturation 0 turns the primaries into the greys of the luma weights; the
// first of the four weight values has no effect.
TEST(GpuSaturateContrastGamma, SaturationZeroGivesTheLumaGreys)
{
    GpuTestSession session;
    // Each primary has its own alpha, which shows both that alpha is kept and that it does not
    // scale the colours.
    const auto primaries = rowOf({ { 255, 255, 0, 0 }, { 200, 0, 255, 0 }, { 90, 0, 0, 255 } });
    // The luma weights times 255: 0.2125 gives 54.2, 0.7154 gives 182.4 and 0.0721 gives 18.4.
    const int greys[3] = { 54, 182, 18 };

    auto expectGreys = [&](const SxImageRgbaBytes& result, const char* label) {
        for (int x = 0; x < 3; ++x)
        {
            EXPECT_EQ(channelAt(result, x, 0, 0), channelAt(*primaries, x, 0, 0)) << label;
            for (int c = 1; c <= 3; ++c)
                EXPECT_NEAR(channelAt(result, x, 0, c), greys[x], 2) << label << " pixel " << x << " channel " << c;
        }
    };

    auto adjust = makeAdjustment(0.0f, 0.0f, 0.0f);
    expectGreys(*run(*primaries, *adjust), "default weights");

    adjust->setLumaWeights(0.0f, 0.2125f, 0.7154f, 0.0721f);
    expectGreys(*run(*primaries, *adjust), "the same weights given");
    adjust->setLumaWeights(7.0f, 0.2125f, 0.7154f, 0.0721f);
    expectGreys(*run(*primaries, *adjust), "first value changed");

    // With all the weight on blue, red turns black and blue turns white. The weights are changed
    // on a filter that has already rendered, so they must take effect without another initialize.
    adjust->setLumaWeights(0.0f, 0.0f, 0.0f, 1.0f);
    const auto blueOnly = run(*primaries, *adjust);
    EXPECT_NEAR(channelAt(*blueOnly, 0, 0, 1), 0, 1);
    EXPECT_NEAR(channelAt(*blueOnly, 2, 0, 1), 255, 1);
}

TEST(GpuSaturateContrastGamma, ContrastGammaAndStrongSaturation)
{
    GpuTestSession session;
    const auto levels = rowOf({ { 255, 0, 0, 0 }, { 255, 64, 64, 64 }, { 255, 128, 128, 128 },
                                { 255, 191, 191, 191 }, { 255, 255, 255, 255 } });
    auto level = [](const SxImageRgbaBytes& image, int x) { return channelAt(image, x, 0, 2); };

    const auto contrasted = run(*levels, *makeAdjustment(1.0f, 0.5f, 0.0f));
    // Contrast turns about the middle: 128 stays, darker levels fall and brighter ones rise. The
    // distance of 10 keeps mere rounding from passing as an effect.
    EXPECT_LT(level(*contrasted, 1), 64 - 10);
    EXPECT_NEAR(level(*contrasted, 2), 128, 1);
    EXPECT_GT(level(*contrasted, 3), 191 + 10);

    const auto brighter = run(*levels, *makeAdjustment(1.0f, 0.0f, 1.0f));
    const auto darker = run(*levels, *makeAdjustment(1.0f, 0.0f, -0.5f));
    // Only the middle levels are compared. Black and white are fixed points of the gamma curve and
    // are checked on their own below.
    for (int x : { 1, 2, 3 })
    {
        EXPECT_GT(level(*brighter, x), level(*levels, x) + 10) << x;
        EXPECT_LT(level(*darker, x), level(*levels, x) - 10) << x;
    }
    for (const auto* image : { brighter.get(), darker.get() })
    {
        EXPECT_EQ(level(*image, 0), 0);
        EXPECT_EQ(level(*image, 4), 255);
    }

    // Saturation 3 pushes each channel away from the grey and clamps at the ends.
    const auto colour = rowOf({ { 255, 200, 120, 60 }, { 255, 40, 90, 230 } });
    // The first colour has a luma grey of about 132.7, so red goes to 132.7 + 3 x 67.3, about 335,
    // and blue to 132.7 - 3 x 72.7, about -85. The second has a grey of about 89.5 and leaves the
    // range the opposite way round.
    const auto vivid = run(*colour, *makeAdjustment(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(channelAt(*vivid, 0, 0, 1), 255);
    EXPECT_EQ(channelAt(*vivid, 0, 0, 3), 0);
    EXPECT_EQ(channelAt(*vivid, 1, 0, 1), 0);
    EXPECT_EQ(channelAt(*vivid, 1, 0, 3), 255);
}

namespace
{
    NodePtr<GPUImageContrast> makeLocalContrast(const SxImageRgbaBytes& second, float intensity)
    {
        NodePtr<GPUImageContrast> contrast(new GPUImageContrast());
        EXPECT_TRUE(contrast->initialize());
        // The filter is handed a pixel pointer and a size, and the tests here keep the second
        // image alive until the run is over.
        contrast->setSecondImage(second.getPixels(), second.width, second.height);
        contrast->setIntensity(intensity);
        return contrast;
    }

    // Box blur of the grey channels over 2 radius + 1 columns, edges clamped.
    RasterPtr rowBlurred(const SxImageRgbaBytes& image, int radius)
    {
        auto blurred = copyOf(image);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                for (int c = 1; c <= 3; ++c)
                {
                    int sum = 0;
                    // The sum reads from the input, not from the copy being written, so columns
                    // that are already blurred do not feed into later ones. Repeating the edge
                    // column keeps the divisor the same everywhere.
                    for (int d = -radius; d <= radius; ++d)
                        sum += channelAt(image, std::clamp(x + d, 0, image.width - 1), y, c);
                    // Adding radius, the whole part of half the odd divisor, rounds to the nearest
                    // level: for radius 3 a sum of 956 gives 959 / 7 = 137, where plain division
                    // would give 136.
                    blurred->getRow(y)[x * 4 + c] = (uint8_t) ((sum + radius) / (2 * radius + 1));
                }
        return blurred;
    }
}

// input + (input - second) x intensity: no change at intensity 0 or with the
// input as the second image; against a blur a step overshoots both ways, and
// the 8-bit target clamps a large overshoot.
TEST(GpuLocalContrast, RaisesContrastAgainstTheSecondImage)
{
    GpuTestSession session;
    const auto noise = makeNoiseImage(32, 20, 5);
    const auto other = makeNoiseImage(32, 20, 6);
    EXPECT_LE(maxByteDifference(*run(*noise, *makeLocalContrast(*other, 0.0f)), *noise), 1);
    EXPECT_LE(maxByteDifference(*run(*noise, *makeLocalContrast(*noise, 1.0f)), *noise), 1);

    const int edge = 16;
    const auto step = makeStepImage(32, 8, edge, 64, 191);
    // Beside the edge the seven columns mix both levels: column 15 averages four of 64 and three
    // of 191 to 118, and column 16 the reverse to 137.
    const auto blurred = rowBlurred(*step, 3);
    const auto sharper = run(*step, *makeLocalContrast(*blurred, 1.0f));
    // By the formula column 15 becomes 64 + (64 - 118) = 10 and column 16 becomes 191 + (191 -
    // 137) = 245, both well past the limits of 34 and 221.
    EXPECT_LT(channelAt(*sharper, edge - 1, 4, 1), 64 - 30);
    EXPECT_GT(channelAt(*sharper, edge, 4, 1), 191 + 30);
    EXPECT_NEAR(channelAt(*sharper, 2, 4, 1), 64, 1);   // flat far from the edge
    EXPECT_NEAR(channelAt(*sharper, 29, 4, 1), 191, 1);
    EXPECT_EQ(channelAt(*sharper, edge, 4, 0), 255);

    // At intensity 6 the same differences of 54 give 64 - 324 = -260 and 191 + 324 = 515, far
    // outside the byte range on both sides.
    const auto clamped = run(*step, *makeLocalContrast(*blurred, 6.0f));
    EXPECT_EQ(channelAt(*clamped, edge - 1, 4, 1), 0);
    EXPECT_EQ(channelAt(*clamped, edge, 4, 1), 255);
}

// A second image of another size is stretched over the output.
TEST(GpuLocalContrast, SecondImageOfAnotherSizeIsStretched)
{
    GpuTestSession session;
    const auto flat = makeFilledImage(40, 10, 255, 100, 100, 100);
    const auto halves = makeStepImage(4, 2, 2, 80, 120); // left half 80, right half 120
    // The darker half of the second image brightens the output and the brighter half darkens it:
    // 100 + (100 - 80) = 120 on the left and 100 + (100 - 120) = 80 on the right.
    const auto result = run(*flat, *makeLocalContrast(*halves, 1.0f));
    EXPECT_NEAR(channelAt(*result, 2, 5, 1), 120, 1);
    EXPECT_NEAR(channelAt(*result, 37, 5, 1), 80, 1);
    // Pixel 19 samples the second image at 1.95 of its 4 columns: 80 + 0.45 x 40 = 98.
    EXPECT_NEAR(channelAt(*result, 19, 5, 1), 102, 2);
}
