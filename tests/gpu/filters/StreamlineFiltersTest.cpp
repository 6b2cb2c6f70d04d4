/*
 * Tests smoothing along streamlines that follow a tensor image, both in a rotating filter that
 * makes many passes and in a single-pass one. Shader texts and CPU-built orientation images are
 * checked directly; the other tests render once and compare the result with its input. Where
 * nothing should change, one byte level of rounding is allowed; where noise should shrink, column
 * statistics are compared instead. In the source images byte 0 is alpha and bytes 1 to 3 are
 * colour. Each rendering test needs a filter that accepted its tensor and numbers before it is
 * run.
 */
#include "FilterTestImages.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaFloat.h"
#include "gpu/filters/GPUImageAnisotropic.h"
#include "gpu/filters/StreamlineShaderTexts.h"
#include "gpu/ops/TensorSmoothingOps.h"
#include "imaging/blur/SxAnisotropicSmoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
    // The first channel stays 0 and e, f, g fill the other three as the entries of a symmetric 2 x
    // 2 tensor, so e = g with f = 0 is the identity and favours no direction.
    SxOwned<SxImageRgbaFloat> makeUniformTensor(int width, int height, float e, float f, float g)
    {
        SxOwned<SxImageRgbaFloat> tensor(new SxImageRgbaFloat(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                tensor->setPixel(0.0f, e, f, g, x, y);
        return tensor;
    }

    // Runs the rotating filter over a transparent black input, as the tiled
    // operations feed it, with source as the streamlines' image.
    RasterPtr runRotating(const SxImageRgbaBytes& source, const SxImageRgbaFloat& tensor, float amplitude,
                          float angleStep, float gaussPrecision)
    {
        NodePtr<GPUImageAnisotropic> filter(new GPUImageAnisotropic());
        // Refused numbers come back as nullptr, so callers must assert on the result before
        // reading pixels from it.
        if (! filter->initWithTensor(&tensor, amplitude, 0.8f, angleStep, gaussPrecision))
            return nullptr;
        filter->setSourcePixels(source.getPixels(), source.width, source.height);
        const auto blank = makeFilledImage(source.width, source.height, 0, 0, 0, 0);
        // The one node is passed as both the first and the last of the chain, so its own output is
        // what gets read back.
        return renderOnce(*blank, filter.get(), filter.get());
    }

    // Mean of the squares minus the square of the mean, over columns left to right inclusive.
    // Eight rows at the top and bottom are left out, so the image must be taller than 16 rows or
    // count stays 0 and the division has no meaning. With 128 rows and 16 columns it covers 112 *
    // 16 = 1792 samples.
    double variance(const SxImageRgbaBytes& image, int left, int right, int channel)
    {
        double sum = 0.0, squares = 0.0;
        long long count = 0;
        for (int y = 8; y < image.height - 8; ++y)
            for (int x = left; x <= right; ++x)
            {
                const double v = channelAt(image, x, y, channel);
                sum += v;
                squares += v * v;
                ++count;
            }
        const double mean = sum / (double) count;
        return squares / (double) count - mean * mean;
    }

    // Averaging down the column cancels most of the noise and leaves the band's level. The divisor
    // height - 16 has to match the rows the loop visits, 8 to height - 9.
    double columnMean(const SxImageRgbaBytes& image, int x, int channel)
    {
        double sum = 0.0;
        for (int y = 8; y < image.height - 8; ++y)
            sum += channelAt(image, x, y, channel);
        return sum / (double) (image.height - 16);
    }
}

// Needs no rendering: the numbers are read from passCount and from the loop bound written into the
// fragment text.
TEST(GpuStreamlineFilters, PassCountsAndLengthLiterals)
{
    // A whole number keeps its decimal point, because GLSL reads a bare 1 as an int.
    EXPECT_EQ(streamlineFloatLiteral(1.0f), "1.0");
    EXPECT_EQ(streamlineFloatLiteral(std::sqrt(50.0f)), "7.07107");
    EXPECT_EQ(streamlineFloatLiteral(21.5f), "21.5");

    GpuTestSession session;
    const auto tensor = makeUniformTensor(16, 16, 1.0f, 0.0f, 1.0f);
    // The passes share out a full turn: 360 / 90 = 4 and 360 / 45 = 8, while 360 / 7 = 51.4 gives
    // 51. A step of 400 is more than a turn and must still leave one pass.
    for (const auto& [step, passes] : { std::pair { 90.0f, 4 }, { 45.0f, 8 }, { 7.0f, 51 }, { 400.0f, 1 } })
    {
        SCOPED_TRACE(step);
        NodePtr<GPUImageAnisotropic> filter(new GPUImageAnisotropic());
        ASSERT_TRUE(filter->initWithTensor(tensor.get(), 10.0f, 0.8f, step, 2.0f));
        EXPECT_EQ(filter->passCount, passes);
    }

    // Amplitude 0 would give a length of 0 and a loop that never samples; the bound of 1.0 keeps
    // the start pixel in the sum.
    NodePtr<GPUImageAnisotropic> still(new GPUImageAnisotropic());
    ASSERT_TRUE(still->initWithTensor(tensor.get(), 0.0f, 0.8f, 30.0f, 2.0f));
    EXPECT_TRUE(still->fragmentText.contains("l < 1.0;"));
    EXPECT_FALSE(still->fragmentText.contains("HARD_CODED_LENGTH"));
    NodePtr<GPUImageAnisotropic> longer(new GPUImageAnisotropic());
    // The expected bound is sqrt(2 * 25) = 7.07107 at precision 1, the same value as the literal
    // checked above.
    ASSERT_TRUE(longer->initWithTensor(tensor.get(), 25.0f, 0.8f, 30.0f, 1.0f));
    EXPECT_TRUE(longer->fragmentText.contains("l < 7.07107;"));
    // The single pass keeps at least the start pixel too.
    NodePtr<GPUImageAnisotropicSinglePass> single(new GPUImageAnisotropicSinglePass());
    ASSERT_TRUE(single->initWithTensor(tensor.get(), 0.0f, 0.8f, 2.0f, 0.3f));
    EXPECT_TRUE(single->fragmentText.contains("l < 1.0;"));

    // NaN fails every ordered comparison, so a test such as "value <= 0" lets it through; that is
    // why each of the three numbers gets its own NaN case.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Bad { float amplitude, angleStep, precision; };
    for (const Bad& bad : { Bad { 10.0f, 0.0f, 2.0f }, Bad { 10.0f, -30.0f, 2.0f }, Bad { -1.0f, 30.0f, 2.0f },
                            Bad { nan, 30.0f, 2.0f }, Bad { 10.0f, nan, 2.0f }, Bad { 10.0f, 30.0f, nan } })
    {
        SCOPED_TRACE(juce::String(bad.amplitude) + ", " + juce::String(bad.angleStep));
        NodePtr<GPUImageAnisotropic> filter(new GPUImageAnisotropic());
        EXPECT_FALSE(filter->initWithTensor(tensor.get(), bad.amplitude, 0.8f, bad.angleStep, bad.precision));
    }
    NodePtr<GPUImageAnisotropic> noTensor(new GPUImageAnisotropic());
    EXPECT_FALSE(noTensor->initWithTensor(nullptr, 10.0f, 0.8f, 30.0f, 2.0f));
}

// Bytes 0 and 1 hold the two components of the direction, with 128 standing for zero.
TEST(GpuStreamlineFilters, OrientationImageEncodesTheTurnedDirection)
{
    // A zero tensor has no direction to turn, so both components stay at 128 although the angle is
    // 37 degrees.
    const auto zero = makeUniformTensor(3, 2, 0.0f, 0.0f, 0.0f);
    const SxOwned<SxImageRgbaBytes> still(makeStreamlineOrientationImage(*zero, 37.0f));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(pixelAt(*still, 2, 1)[0], 128);
    EXPECT_EQ(pixelAt(*still, 2, 1)[1], 128);

    const auto identity = makeUniformTensor(3, 2, 1.0f, 0.0f, 1.0f);
    const SxOwned<SxImageRgbaBytes> along(makeStreamlineOrientationImage(*identity, 0.0f));
    // At angle 0 the vector lies wholly on the first component: 128 + 64 * 1.1 = 198.4, stored as
    // 198.
    EXPECT_EQ(pixelAt(*along, 0, 0)[0], 198);
    EXPECT_EQ(pixelAt(*along, 0, 0)[1], 128);
    EXPECT_EQ(pixelAt(*along, 0, 0)[2], 0);
    EXPECT_EQ(pixelAt(*along, 0, 0)[3], 0);

    // 17 does not divide 360, so the angles fall in all four quadrants and mostly off the axes. At
    // 34 degrees the expected pair is about 186.4 and 167.4; the tolerance of 1 covers storing
    // them as bytes.
    for (float angle = 0.0f; angle < 360.0f; angle += 17.0f)
    {
        SCOPED_TRACE(angle);
        const SxOwned<SxImageRgbaBytes> turned(makeStreamlineOrientationImage(*identity, angle));
        const double theta = angle * 3.141592653589793 / 180.0;
        EXPECT_NEAR(pixelAt(*turned, 1, 1)[0], 128.0 + 64.0 * 1.1 * std::cos(theta), 1.0);
        EXPECT_NEAR(pixelAt(*turned, 1, 1)[1], 128.0 + 64.0 * 1.1 * std::sin(theta), 1.0);
    }
}

TEST(GpuStreamlineFilters, UniformGreyStaysWhateverTheAngleStep)
{
    GpuTestSession session;
    const auto grey = makeFilledImage(64, 48, 255, 128, 128, 128);
    const auto tensor = makeUniformTensor(64, 48, 1.0f, 0.3f, 0.6f);
    // Smaller steps mean more passes, 51 at 7 degrees against 4 at 90. If each pass rounded to
    // bytes, the error would grow with that count and break the limit of one level.
    for (const float step : { 7.0f, 30.0f, 90.0f })
    {
        SCOPED_TRACE(step);
        const auto result = runRotating(*grey, *tensor, 20.0f, step, 2.0f);
        ASSERT_NE(result, nullptr);
        EXPECT_LE(maxByteDifference(*result, *grey), 1) << "one running mean, no rounding that adds up";
    }
}

TEST(GpuStreamlineFilters, SmoothsAlongBandsAndKeepsTheirSteps)
{
    GpuTestSession session;
    // Vertical bands 32 pixels wide (period 64), 70 and 170, noise +-10.
    const int width = 256, height = 128;
    RasterPtr bands(new SxImageRgbaBytes(width, height));
    // A fixed seed and wrapping unsigned arithmetic give the same noise on each run.
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // The low bits of such a generator repeat quickly, so the lowest 8 are dropped. The
            // remainder 0 to 20 becomes -10 to 10, which keeps levels within 60 to 80 and 160 to
            // 180 and clear of byte overflow.
            const int noise = (int) ((state >> 8) % 21u) - 10;
            const int level = ((x / 32) % 2 == 0 ? 70 : 170) + noise;
            uint8_t* p = bands->getRow(y) + (size_t) x * 4;
            p[0] = 255;
            p[1] = p[2] = p[3] = (uint8_t) level;
        }
    // The tensors come from the noisy bands themselves, so this also tests that the derived
    // directions follow the bands.
    std::unique_ptr<cimg_library::CImg<float>> field(makeDiffusionTensorsFromMask(SxImageAlphaByte(*bands)));
    ASSERT_NE(field, nullptr);
    const SxOwned<SxImageRgbaFloat> tensor(makeTensorImage(*field));
    ASSERT_NE(tensor, nullptr);

    const auto result = runRotating(*bands, *tensor, 8.0f, 30.0f, 2.0f);
    ASSERT_NE(result, nullptr);
    // Bands 0 and 7 touch the image border and are left out.
    for (const int band : { 1, 2, 3, 4, 5, 6 })
    {
        SCOPED_TRACE(band);
        // Stays 8 columns inside the band: band 1 covers 32 to 63 and is measured over 40 to 55,
        // away from both edges.
        const int left = band * 32 + 8, right = band * 32 + 23;
        EXPECT_LE(variance(*result, left, right, 1), 0.5 * variance(*bands, left, right, 1));
        const int edge = band * 32;
        // The step across the edge, two columns either side of it.
        const double before = std::abs(columnMean(*bands, edge + 1, 1) - columnMean(*bands, edge - 2, 1));
        // For the edge at 32 this compares columns 33 and 30. The step starts near 100 levels, so
        // about 90 must survive; smoothing across the edge would lower it.
        const double after = std::abs(columnMean(*result, edge + 1, 1) - columnMean(*result, edge - 2, 1));
        EXPECT_GE(after, 0.9 * before);
    }
}

TEST(GpuStreamlineFilters, SinglePassAtAmplitudeZeroReturnsTheInputOpaque)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(60, 40, 17);
    const auto tensor = makeUniformTensor(60, 40, 1.0f, 0.2f, 0.5f);
    NodePtr<GPUImageAnisotropicSinglePass> filter(new GPUImageAnisotropicSinglePass());
    // With amplitude 0 the loop keeps just the start pixel, so the weighted mean is that pixel's
    // own colour.
    ASSERT_TRUE(filter->initWithTensor(tensor.get(), 0.0f, 0.8f, 2.0f, 0.7f));
    const auto result = renderOnce(*input, filter.get(), filter.get());
    ASSERT_NE(result, nullptr);
    int worst = 0;
    for (int y = 0; y < input->height; ++y)
        for (int x = 0; x < input->width; ++x)
        {
            // Alpha is compared with 255 and not with the input, so the colour loop starts at
            // channel 1.
            ASSERT_EQ(channelAt(*result, x, y, 0), 255);
            for (int c = 1; c < 4; ++c)
                worst = std::max(worst, std::abs(channelAt(*result, x, y, c) - channelAt(*input, x, y, c)));
        }
    EXPECT_LE(worst, 1);
}
