/*
 * Runs the GPU gaussian, box and motion blurs and both unsharp masks in place, on colour images
 * and, for the gaussian, on alpha masks. Many tests share one shape: copy the input, run the
 * operation on the copy, then compare the copy with the input or with a second run. Refused
 * settings must return false and leave the pixels alone, while empty images succeed. Reasons for
 * refusals are read with sxTakeOperationError, which also clears them, so tests that check the
 * text empty it first.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxOperationError.h"
#include "gpu/ops/BlurOps.h"
#include "gpu/ops/UnsharpMaskOps.h"
#include "imaging/blur/SxMotionBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
    using Operation = std::function<bool(SxImageRgbaBytes&)>;

    // Runs the operation once in one tile and once with the limit lowered to 512.
    void expectTiledEqualsOneTile(const Operation& operation, int tolerance)
    {
        // At 1100 x 800 a limit of 512 needs at least three by two tiles. Noise differs from pixel
        // to pixel, so a margin shorter than the blur's reach shows up along the seams.
        const auto input = makeNoiseImage(1100, 800, 7);
        auto whole = copyOf(*input);
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // caller goes on with its next case.
        ASSERT_TRUE(operation(*whole));
        EXPECT_FALSE(sameBytes(*whole, *input)) << "the operation changed nothing";

        auto tiled = copyOf(*input);
        {
            // The lowered limit ends with this block, so the next case's whole run again has the
            // normal limit.
            LoweredTextureLimit limit(512);
            ASSERT_TRUE(operation(*tiled));
        }
        EXPECT_LE(maxByteDifference(*tiled, *whole), tolerance);
    }
}

TEST(GpuBlurAndUnsharpOps, UnsharpAmountZeroKeepsTheImage)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(300, 200, 3);
    auto result = copyOf(*input);
    // Unsharp masking adds amount x (image - blur), so with amount 0 the blurred copy must drop
    // out whatever the radius.
    ASSERT_TRUE(applyUnsharpMaskGpu(*result, 4.0f, 0.0f));
    EXPECT_LE(maxByteDifference(*result, *input), 1);
}

TEST(GpuBlurAndUnsharpOps, TiledRunsEqualTheOneTileRun)
{
    GpuTestSession session;
    struct Case { const char* name; Operation operation; };
    // Each operation has its own reach, which its tile margin must cover. The motion blur runs at
    // 0.7 radians, about 40 degrees, so it crosses both upright and level seams.
    const Case cases[] = {
        { "unsharp radius 10", [](SxImageRgbaBytes& i) { return applyUnsharpMaskGpu(i, 10.0f, 1.5f); } },
        { "gaussian radius 3", [](SxImageRgbaBytes& i) { return gaussianBlurGpu(i, 3.0f, false); } },
        { "gaussian radius 20", [](SxImageRgbaBytes& i) { return gaussianBlurGpu(i, 20.0f, false); } },
        { "gaussian radius 20 alpha-weighted", [](SxImageRgbaBytes& i) { return gaussianBlurGpu(i, 20.0f, true); } },
        // Spread and runs beyond 1 reach past the box size itself.
        { "box 6 spread 3 runs 2", [](SxImageRgbaBytes& i) { return boxBlurGpu(i, 6.0f, 3.0f, 2); } },
        // The channel form's blur reaches about twice its radius too.
        { "channel unsharp radius 10", [](SxImageRgbaBytes& i) { return applyUnsharpMaskChannelGpu(i, 10.0f, 1.5f, 0.0f, 0.0f); } },
        { "motion blur 15", [](SxImageRgbaBytes& i) { return motionBlurGpu(i, 15.0f, 0.7f, GpuMotionBlurWeights::even); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectTiledEqualsOneTile(c.operation, 1);
    }
}

TEST(GpuBlurAndUnsharpOps, BoxBlurSizeAndMarginCoverSpreadAndRuns)
{
    // A size too small for its spread is raised, here from 0.5 to 1.5, while 4 is large enough to
    // stay.
    EXPECT_FLOAT_EQ(boxBlurSizeFor(0.5f, 3.0f), 1.5f);
    EXPECT_FLOAT_EQ(boxBlurSizeFor(4.0f, 3.0f), 4.0f);
    // The margin is the adjusted size x spread x runs, rounded up: 1.5 x 3 x 1 = 4.5 gives 5, and
    // 6 x 3 x 2 gives 36.
    EXPECT_EQ(boxBlurMarginFor(0.5f, 3.0f, 1), 5);
    EXPECT_EQ(boxBlurMarginFor(6.0f, 3.0f, 2), 36);

    // Size 1.5 at spread 3: one pair of taps 4.5 texels out, read bilinearly.
    GpuTestSession session;
    auto spike = makeSpikeImage(41, 41, 20, 20);
    ASSERT_TRUE(boxBlurGpu(*spike, 0.5f, 3.0f, 1));
    EXPECT_LT(channelAt(*spike, 20, 20, 1), 255);
    // A tap 4.5 texels away lies between two pixels and reads both, so the spike appears at
    // distances 4 and 5: columns 24 and 25, and rows 15 and 16 above. Columns 22 and 26 lie inside
    // and beyond that pair and must stay at 0.
    EXPECT_GT(channelAt(*spike, 24, 20, 1), 0);
    EXPECT_GT(channelAt(*spike, 20, 15, 1), 0);
    EXPECT_EQ(channelAt(*spike, 22, 20, 1), 0);
    EXPECT_EQ(channelAt(*spike, 26, 20, 1), 0);
}

TEST(GpuBlurAndUnsharpOps, MaskBlursAsAGreyImage)
{
    GpuTestSession session;
    const int w = 240, h = 160;
    SxImageAlphaByte mask(w, h);
    ASSERT_TRUE(mask.isValid());
    auto grey = makeFilledImage(w, h, 255, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Squares of 20 pixels alternate between 230 and 20. The mask and the three colours of
            // the grey image get the same value, so both blurs start from equal data.
            const uint8_t value = (uint8_t) ((x / 20 + y / 20) % 2 == 0 ? 230 : 20);
            mask.getRowPointer(y)[x] = value;
            uint8_t* pixel = grey->getRow(y) + (size_t) x * 4;
            pixel[1] = pixel[2] = pixel[3] = value;
        }

    ASSERT_TRUE(gaussianBlurGpu(mask, 6.0f, false));
    ASSERT_TRUE(gaussianBlurGpu(*grey, 6.0f, false));
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, std::abs((int) mask.getRowPointer(y)[x] - channelAt(*grey, x, y, 1)));
    EXPECT_LE(worst, 1);
    // Column 19 is the last of the first bright square, right beside a dark one, so any real blur
    // must lower it. Without this check two runs that did nothing would agree.
    EXPECT_NE(mask.getRowPointer(10)[19], 230) << "the mask was not blurred";

    SxImageAlphaByte empty(64, 48);
    for (int y = 0; y < 48; ++y)
        std::fill(empty.getRowPointer(y), empty.getRowPointer(y) + 64, (uint8_t) 0);
    // A weighted mean of zeros is zero, so the comparison is exact and no stray coverage may
    // appear.
    ASSERT_TRUE(gaussianBlurGpu(empty, 8.0f, false));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(empty.getRowPointer(y)[x], 0) << x << ", " << y;
}

TEST(GpuBlurAndUnsharpOps, BadSettingsAreRefusedAndLeaveTheImage)
{
    GpuTestSession session;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* name; Operation operation; };
    // Each row has just one bad setting beside valid ones, so a refusal can be put down to that
    // setting.
    const Case cases[] = {
        { "unsharp NaN radius", [=](SxImageRgbaBytes& i) { return applyUnsharpMaskGpu(i, nan, 1.0f); } },
        { "unsharp infinite amount", [=](SxImageRgbaBytes& i) { return applyUnsharpMaskGpu(i, 3.0f, inf); } },
        { "unsharp negative radius", [=](SxImageRgbaBytes& i) { return applyUnsharpMaskGpu(i, -2.0f, 1.0f); } },
        { "gaussian NaN radius", [=](SxImageRgbaBytes& i) { return gaussianBlurGpu(i, nan, false); } },
        { "gaussian infinite radius", [=](SxImageRgbaBytes& i) { return gaussianBlurGpu(i, inf, false); } },
        { "box NaN size", [=](SxImageRgbaBytes& i) { return boxBlurGpu(i, nan, 1.0f, 1); } },
        { "box infinite spread", [=](SxImageRgbaBytes& i) { return boxBlurGpu(i, 3.0f, inf, 1); } },
        { "box no runs", [=](SxImageRgbaBytes& i) { return boxBlurGpu(i, 3.0f, 1.0f, 0); } },
        { "channel unsharp NaN radius", [=](SxImageRgbaBytes& i) { return applyUnsharpMaskChannelGpu(i, nan, 1.0f, 0.0f, 0.0f); } },
        { "channel unsharp infinite b", [=](SxImageRgbaBytes& i) { return applyUnsharpMaskChannelGpu(i, 3.0f, 1.0f, 0.0f, inf); } },
        { "motion blur NaN angle", [=](SxImageRgbaBytes& i) { return motionBlurGpu(i, 10.0f, nan, GpuMotionBlurWeights::even); } },
        { "motion blur negative length", [=](SxImageRgbaBytes& i) { return motionBlurGpu(i, -3.0f, 0.0f, GpuMotionBlurWeights::even); } },
    };
    const auto input = makeNoiseImage(64, 48, 11);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto image = copyOf(*input);
        EXPECT_FALSE(c.operation(*image));
        EXPECT_TRUE(sameBytes(*image, *input));
    }

    // The mask has its own overload, which must refuse bad settings as well.
    SxImageAlphaByte mask(8, 8);
    EXPECT_FALSE(gaussianBlurGpu(mask, nan, false));
}

// A refused operation states why on its thread, for whoever shows the
// failure; one that succeeds states nothing.
TEST(GpuBlurAndUnsharpOps, ARefusalStatesItsReasonAndASuccessNothing)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(64, 48, 11);
    // A reason left on this thread by an earlier refusal would otherwise be mistaken for one from
    // this test.
    sxTakeOperationError();

    auto refused = copyOf(*input);
    EXPECT_FALSE(applyUnsharpMaskGpu(*refused, -2.0f, 1.0f));
    // The text gives the settings as passed in, with whole numbers printed without a decimal
    // point.
    EXPECT_EQ(sxTakeOperationError(), "unsharp mask refused: radius -2, amount 1");

    auto sharpened = copyOf(*input);
    EXPECT_TRUE(applyUnsharpMaskGpu(*sharpened, 2.0f, 1.0f));
    // The read above already removed the refusal's text, so an empty string here means the
    // successful run added none.
    EXPECT_TRUE(sxTakeOperationError().isEmpty());
}

// The motion blur's check sits beside its CPU form: both forms refuse the
// same settings with the same words and leave the image as it was.
TEST(GpuBlurAndUnsharpOps, MotionBlurFormsRefuseTheSameSettingsForTheSameReason)
{
    GpuTestSession session;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Settings { float length; float angle; const char* reason; };
    // The reasons are compared word for word, including how NaN and signed infinity are printed,
    // so a change of wording or number format must be made here too.
    const Settings cases[] = {
        { nan, 0.5f, "motion blur refused: length nan, angle 0.5" },
        { inf, 0.5f, "motion blur refused: length inf, angle 0.5" },
        { 8.0f, nan, "motion blur refused: length 8, angle nan" },
        { 8.0f, -inf, "motion blur refused: length 8, angle -inf" },
        { -2.0f, 0.0f, "motion blur refused: length -2, angle 0" },
    };
    const auto input = makeNoiseImage(64, 48, 5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        sxTakeOperationError();
        auto onGpu = copyOf(*input);
        EXPECT_FALSE(motionBlurGpu(*onGpu, c.length, c.angle, GpuMotionBlurWeights::even));
        // Reading the reason here also clears it, so the text read after the CPU run can only come
        // from the CPU form.
        EXPECT_EQ(sxTakeOperationError(), juce::String(c.reason));
        EXPECT_TRUE(sameBytes(*onGpu, *input));

        auto onCpu = copyOf(*input);
        // Source and destination are the same image, which makes the CPU form work in place as the
        // GPU form does.
        EXPECT_FALSE(motionBlurRgba(*onCpu, *onCpu, c.length, c.angle, 0));
        EXPECT_EQ(sxTakeOperationError(), juce::String(c.reason));
        EXPECT_TRUE(sameBytes(*onCpu, *input));
    }

    // Settings both take: neither states a reason.
    auto onGpu = copyOf(*input);
    EXPECT_TRUE(motionBlurGpu(*onGpu, 6.0f, 0.3f, GpuMotionBlurWeights::even));
    auto onCpu = copyOf(*input);
    EXPECT_TRUE(motionBlurRgba(*onCpu, *onCpu, 6.0f, 0.3f, 0));
    // One read covers both runs, as neither clears anything in between.
    EXPECT_TRUE(sxTakeOperationError().isEmpty());
}

TEST(GpuBlurAndUnsharpOps, EmptyImageIsANoOpSuccess)
{
    GpuTestSession session;
    // The settings below are all valid, so only the missing pixels decide the outcome: there is
    // nothing to draw, and that counts as success.
    SxImageRgbaBytes empty;
    EXPECT_TRUE(applyUnsharpMaskGpu(empty, 3.0f, 1.0f));
    EXPECT_TRUE(gaussianBlurGpu(empty, 3.0f, false));
    EXPECT_TRUE(boxBlurGpu(empty, 3.0f, 1.0f, 1));
    EXPECT_TRUE(applyUnsharpMaskChannelGpu(empty, 3.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(motionBlurGpu(empty, 3.0f, 0.0f, GpuMotionBlurWeights::even));
    SxImageAlphaByte emptyMask;
    EXPECT_TRUE(gaussianBlurGpu(emptyMask, 3.0f, false));
}

TEST(GpuBlurAndUnsharpOps, ChannelUnsharpSharpensLightnessOrColourAxesAlone)
{
    GpuTestSession session;
    const auto step = makeStepImage(200, 60, 100, 70, 170);

    auto lightness = copyOf(*step);
    // The first amount acts on lightness and the other two on the colour axes, so only lightness
    // is sharpened here.
    ASSERT_TRUE(applyUnsharpMaskChannelGpu(*lightness, 4.0f, 1.5f, 0.0f, 0.0f));
    int worstGreyError = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const int r = channelAt(*lightness, x, y, 1), g = channelAt(*lightness, x, y, 2), b = channelAt(*lightness, x, y, 3);
            // Compares all three pairs of channels, so a tint in any direction is caught.
            worstGreyError = std::max({ worstGreyError, std::abs(r - g), std::abs(g - b), std::abs(r - b) });
        }
    EXPECT_LE(worstGreyError, 1) << "a grey image must stay grey";
    // The edge lies between columns 99 and 100, so 98 and 101 are each the second pixel on their
    // side. Column 20 below is 80 columns away, out of the blur's reach.
    EXPECT_LT(channelAt(*lightness, 98, 30, 1), 70 - 5) << "the dark side of the edge gets darker";
    EXPECT_GT(channelAt(*lightness, 101, 30, 1), 170 + 5) << "the light side gets lighter";
    EXPECT_NEAR(channelAt(*lightness, 20, 30, 1), 70, 1);

    // A grey image has no colour to sharpen.
    auto colour = copyOf(*step);
    // The colour axes are the same all over a grey image, so image minus blur is zero there and
    // even an amount of 2 adds nothing.
    ASSERT_TRUE(applyUnsharpMaskChannelGpu(*colour, 4.0f, 0.0f, 2.0f, 2.0f));
    EXPECT_LE(maxByteDifference(*colour, *step), 1);
}

// With no amount on the colour axes the blur takes the lightness alone; the
// bytes are those of the blur of every channel (colour amounts too small to
// change a value), for each arrangement of box blurs the radius picks.
TEST(GpuBlurAndUnsharpOps, ChannelUnsharpOfLightnessAloneGivesTheSameBytes)
{
    GpuTestSession session;
    const auto photo = makePhotoLikeImage(360, 240, 6, 31);
    // Not zero, so the colour axes count as asked for and are blurred too, yet the amount they add
    // is lost to float precision.
    const float negligible = 1.0e-30f;
    for (const float radius : { 2.0f, 10.0f, 60.0f, 200.0f })
    {
        SCOPED_TRACE(radius);
        auto lightnessAlone = copyOf(*photo);
        auto everyChannel = copyOf(*photo);
        ASSERT_TRUE(applyUnsharpMaskChannelGpu(*lightnessAlone, radius, 1.5f, 0.0f, 0.0f));
        ASSERT_TRUE(applyUnsharpMaskChannelGpu(*everyChannel, radius, 1.5f, negligible, negligible));
        // Shows that the lightness was really sharpened; two untouched copies would also be equal.
        EXPECT_FALSE(sameBytes(*lightnessAlone, *photo));
        EXPECT_TRUE(sameBytes(*lightnessAlone, *everyChannel));
    }
}

TEST(GpuBlurAndUnsharpOps, MotionBlurSpreadsAlongItsAngleOnly)
{
    GpuTestSession session;
    constexpr float pi = 3.14159265f;
    // The offsets are from the spike at (40, 40): one pair lies on the blur's line, the other at
    // right angles to it.
    struct Case { const char* name; float angle; int alongX, alongY, acrossX, acrossY; };
    // Angles are in radians, with 0 along the rows and pi / 2 down the columns. Pi is rounded
    // here, but the sideways drift this causes is far too small to reach 5 pixels.
    const Case cases[] = {
        { "across", 0.0f, 5, 0, 0, 5 },
        { "down", pi / 2.0f, 0, 5, 5, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto spike = makeSpikeImage(81, 81, 40, 40);
        ASSERT_TRUE(motionBlurGpu(*spike, 20.0f, c.angle, GpuMotionBlurWeights::even));
        EXPECT_LT(channelAt(*spike, 40, 40, 1), 255);
        EXPECT_GT(channelAt(*spike, 40 + c.alongX, 40 + c.alongY, 1), 0);
        // Both sides of the spike must receive light, so a blur that trailed off in one direction
        // only would fail.
        EXPECT_GT(channelAt(*spike, 40 - c.alongX, 40 - c.alongY, 1), 0);
        EXPECT_EQ(channelAt(*spike, 40 + c.acrossX, 40 + c.acrossY, 1), 0);
        EXPECT_EQ(channelAt(*spike, 40 - c.acrossX, 40 - c.acrossY, 1), 0);
    }
}
