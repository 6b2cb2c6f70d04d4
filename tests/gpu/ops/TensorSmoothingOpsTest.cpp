/*
 * Holds the GPU form of anisotropic smoothing to its CPU form and to its own rules. A tensor field
 * is made from the image or passed in, turned into a tensor image, and the image is smoothed along
 * it tile by tile; the tests enter this path at the tile plan, the full call, the single pass and
 * the one-tile call. A refused setting returns false and leaves the image untouched. With the
 * texture limit under 2000 the full call runs the CPU form, so a lowered limit decides which form
 * a test exercises.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxOperationError.h"
#include "core/SxImageRgbaFloat.h"
#include "gpu/GLProgram.h"
#include "gpu/ops/TensorSmoothingOps.h"
#include "gpu/ops/TiledFilterChain.h"
#include "imaging/blur/SxAnisotropicSmoothing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace
{
    using Field = std::unique_ptr<cimg_library::CImg<float>>;

    // Builds the field outside the smoothing call, so a test can hand the same one to both forms
    // or turn it into a tensor image. The returned pointer owns the field.
    Field fieldOf(const SxImageRgbaBytes& image)
    {
        return Field(makeDiffusionTensorsFromMask(SxImageAlphaByte(image)));
    }

    SxOwned<SxImageAlphaByte> makeFilledMask(int width, int height, uint8_t value)
    {
        SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(width, height));
        // Fills the pixels as one run, which relies on rows lying end to end without padding. The
        // sizes are widened before they are multiplied, so the product cannot overflow int.
        std::fill(mask->pixels, mask->pixels + (size_t) width * (size_t) height, value);
        return mask;
    }
}

TEST(GpuTensorSmoothingOps, PlanMarginsSidesAndTheOneCpuSide)
{
    SxTensorSmoothingPlan plan;
    // The margin grows with the image: 100 for 4096 columns here, 1000 for 40960 in the last
    // check.
    ASSERT_TRUE(planTensorSmoothing(4096, 3072, 4096, 3072, 2000, 16384, plan));
    EXPECT_EQ(plan.imageMargin, 100);
    EXPECT_EQ(plan.side, 2000);

    // Tensors half as wide halve the margin across and leave it at 100 down. The side across
    // halves too and is cut to a whole number: 1999 / 2 = 999.5 gives 999.
    ASSERT_TRUE(planTensorSmoothing(4096, 3072, 2048, 3072, 2000, 16384, plan));
    EXPECT_EQ(plan.tensorMarginX, 50);
    EXPECT_EQ(plan.tensorMarginY, 100);
    EXPECT_EQ(plan.tensorSideX, 1000);
    ASSERT_TRUE(planTensorSmoothing(4096, 3072, 2048, 3072, 1999, 16384, plan));
    EXPECT_EQ(plan.tensorSideX, 999);

    // The texture limit caps the side: a limit of 1500 gives 1500, where 16384 leaves room for
    // 2000.
    EXPECT_EQ(tensorSmoothingTileSide(16384, 8), 2000);
    EXPECT_EQ(tensorSmoothingTileSide(16384, 1), 1000);
    EXPECT_EQ(tensorSmoothingTileSide(1500, 8), 1500);

    // Side and margins must fit the limit: 2000 + 2 x 100 does not fit 2048.
    ASSERT_TRUE(planTensorSmoothing(4096, 3072, 4096, 3072, 2000, 2048, plan));
    // 2048 - 2 x 100 = 1848, so the side shrinks instead of the plan failing.
    EXPECT_EQ(plan.side, 1848);
    EXPECT_FALSE(planTensorSmoothing(40960, 100, 40960, 100, 2000, 2000, plan)) << "margin 1000 leaves nothing";
}

TEST(GpuTensorSmoothingOps, AmplitudeZeroTouchesNothing)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(300, 200, 8, 3);
    auto image = copyOf(*input);
    // Both counters are read before the call. Equal bytes alone could also come from a smoothing
    // that ran and changed nothing, while equal counts show that no program was compiled and no
    // bind was counted.
    const int compiles = GLProgram::getCompiledProgramCount();
    const int binds = GPUImageOpenGLESContext::getBindCallCount();
    ASSERT_TRUE(smoothAnisotropicTensorGpu(*image, 0.0f, 0.8f, 30.0f, 2.0f, nullptr, nullptr));
    EXPECT_TRUE(sameBytes(*image, *input));
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiles);
    EXPECT_EQ(GPUImageOpenGLESContext::getBindCallCount(), binds);
}

TEST(GpuTensorSmoothingOps, BelowTheLimitRunsTheCpuFormAndIgnoresTheMask)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(240, 160, 10, 4);
    const Field field = fieldOf(*input);
    const auto mask = makeFilledMask(240, 160, 30);

    auto direct = copyOf(*input);
    smoothAnisotropic(*direct, 12.0f, 0.8f, 30.0f, 2.0f, field.get(), nullptr);
    // Guards the comparison below, which would also hold for two runs that both did nothing.
    ASSERT_FALSE(sameBytes(*direct, *input));

    // Stays in force to the end of the test, so the later comparison without a field runs in the
    // CPU form as well.
    LoweredTextureLimit limit(1024);
    auto viaGpuCall = copyOf(*input);
    // The GPU call gets a mask of 30 and the direct call none; equal bytes show that the mask had
    // no part in the result.
    ASSERT_TRUE(smoothAnisotropicTensorGpu(*viaGpuCall, 12.0f, 0.8f, 30.0f, 2.0f, field.get(), mask.get()));
    EXPECT_TRUE(sameBytes(*viaGpuCall, *direct));

    // Without a field both build the same one from the grey mask.
    auto directBuilt = copyOf(*input);
    smoothAnisotropic(*directBuilt, 12.0f, 0.8f, 30.0f, 2.0f, nullptr, nullptr);
    auto built = copyOf(*input);
    ASSERT_TRUE(smoothAnisotropicTensorGpu(*built, 12.0f, 0.8f, 30.0f, 2.0f, nullptr, nullptr));
    EXPECT_TRUE(sameBytes(*built, *directBuilt));
}

TEST(GpuTensorSmoothingOps, TwoTilesMatchOneTile)
{
    GpuTestSession session;
    // 2600 columns do not fit one tile of 2000, so the full call has to split the image.
    const auto input = makePhotoLikeImage(2600, 800, 10, 6);
    auto tiled = copyOf(*input);
    ASSERT_TRUE(smoothAnisotropicTensorGpu(*tiled, 8.0f, 0.8f, 45.0f, 2.0f, nullptr, nullptr));
    EXPECT_FALSE(sameBytes(*tiled, *input));

    const Field field = fieldOf(*input);
    const SxOwned<SxImageRgbaFloat> tensor(makeTensorImage(*field));
    // The one-tile call refuses a null mask, so 255 throughout takes the place of no mask.
    const auto fullStrength = makeFilledMask(2600, 800, 255);
    auto whole = copyOf(*input);
    const int zero = 0;
    // Side 3000 is more than the 2600 columns, so tile 0, 0 covers the whole image and gives a
    // result without seams.
    ASSERT_TRUE(smoothAnisotropicTileGpu(*whole, 8.0f, 0.8f, 45.0f, 2.0f, *tensor, fullStrength.get(), &zero, &zero,
                                         3000));
    EXPECT_LE(maxByteDifference(*tiled, *whole), 2);
}

TEST(GpuTensorSmoothingOps, ZeroMaskKeepsPixelsAndAlphaIsKept)
{
    GpuTestSession session;
    auto input = makePhotoLikeImage(400, 300, 14, 7);
    // Byte 0 of a pixel is alpha. It runs from 100 to 249 here, so an operation that wrote a
    // constant alpha would be caught.
    for (int y = 0; y < input->height; ++y)
        for (int x = 0; x < input->width; ++x)
            input->getRow(y)[(size_t) x * 4] = (uint8_t) (100 + (x + y) % 150);
    // Left half 0, right half full strength.
    SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(400, 300));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            mask->getRowPointer(y)[x] = x < 200 ? 0 : 255;

    using Run = std::function<bool(SxImageRgbaBytes&)>;
    // Both runs share the one mask by reference and pass no field, so each call has to build its
    // own.
    const std::pair<const char*, Run> operations[] = {
        { "full", [&](SxImageRgbaBytes& image)
          { return smoothAnisotropicTensorGpu(image, 20.0f, 0.8f, 30.0f, 2.0f, nullptr, mask.get()); } },
        { "single pass", [&](SxImageRgbaBytes& image)
          { return smoothAnisotropicSinglePassGpu(image, 20.0f, 0.8f, 2.0f, nullptr, mask.get(), 0.5f); } },
    };
    for (const auto& [name, run] : operations)
    {
        SCOPED_TRACE(name);
        auto image = copyOf(*input);
        ASSERT_TRUE(run(*image));
        int leftWorst = 0, rightChanged = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
            {
                ASSERT_EQ(channelAt(*image, x, y, 0), channelAt(*input, x, y, 0)) << "alpha at " << x << ", " << y;
                for (int c = 1; c < 4; ++c)
                {
                    const int d = std::abs(channelAt(*image, x, y, c) - channelAt(*input, x, y, c));
                    if (x < 200)
                        leftWorst = std::max(leftWorst, d);
                    else
                        rightChanged += d > 2 ? 1 : 0;
                }
            }
        EXPECT_LE(leftWorst, 1);
        // Counts channel values, not pixels: the right half holds 200 x 300 x 3 = 180000 of them,
        // and more than 1000 must move by over 2 levels, so a run that does nothing fails.
        EXPECT_GT(rightChanged, 1000);
    }
}

TEST(GpuTensorSmoothingOps, BadArgumentsAreRefusedAndLeaveTheImage)
{
    GpuTestSession session;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto input = makeNoiseImage(90, 60, 5);
    const Field field = fieldOf(*input);
    const SxOwned<SxImageRgbaFloat> tensor(makeTensorImage(*field));
    const auto mask = makeFilledMask(90, 60, 255);
    cimg_library::CImg<float> twoChannels(90, 60, 1, 2, 0.0f);

    // One copy goes through all the refused calls; a write by one of them would remain and show in
    // the single comparison after them.
    auto image = copyOf(*input);
    EXPECT_FALSE(smoothAnisotropicTensorGpu(*image, 10.0f, 0.8f, 0.0f, 2.0f, nullptr, nullptr));
    EXPECT_FALSE(smoothAnisotropicTensorGpu(*image, 10.0f, 0.8f, -30.0f, 2.0f, nullptr, nullptr));
    EXPECT_FALSE(smoothAnisotropicTensorGpu(*image, -1.0f, 0.8f, 30.0f, 2.0f, nullptr, nullptr));
    EXPECT_FALSE(smoothAnisotropicTensorGpu(*image, nan, 0.8f, 30.0f, 2.0f, nullptr, nullptr));
    EXPECT_FALSE(smoothAnisotropicTensorGpu(*image, 10.0f, 0.8f, 30.0f, 2.0f, &twoChannels, nullptr));
    EXPECT_FALSE(smoothAnisotropicSinglePassGpu(*image, -2.0f, 0.8f, 2.0f, nullptr, nullptr, 0.0f));
    EXPECT_FALSE(smoothAnisotropicSinglePassGpu(*image, 10.0f, 0.8f, 2.0f, nullptr, nullptr, nan));

    // With a side of 64, 90 x 60 pixels make two columns of tiles and one row. Tile 1, 0 is
    // therefore valid, while column 5 and row 1 lie outside.
    const int zero = 0, one = 1, outside = 5;
    EXPECT_FALSE(smoothAnisotropicTileGpu(*image, 10.0f, 0.8f, 30.0f, 2.0f, *tensor, nullptr, &zero, &zero, 64));
    EXPECT_FALSE(smoothAnisotropicTileGpu(*image, 10.0f, 0.8f, 30.0f, 2.0f, *tensor, mask.get(), &outside, &zero, 64));
    EXPECT_FALSE(smoothAnisotropicTileGpu(*image, 10.0f, 0.8f, 30.0f, 2.0f, *tensor, mask.get(), &zero, &one, 64))
        << "one row of tiles only";
    EXPECT_FALSE(smoothAnisotropicTileGpu(*image, 10.0f, 0.8f, 30.0f, 2.0f, *tensor, mask.get(), nullptr, &zero, 64));
    EXPECT_FALSE(smoothAnisotropicTileGpu(*image, 10.0f, 0.8f, 0.0f, 2.0f, *tensor, mask.get(), &zero, &zero, 64));
    EXPECT_TRUE(sameBytes(*image, *input));

    // The tile operation does its one tile only.
    ASSERT_TRUE(smoothAnisotropicTileGpu(*image, 10.0f, 0.8f, 30.0f, 2.0f, *tensor, mask.get(), &one, &zero, 64));
    // Tile 1 begins at column 64, so the 64 columns before it must keep their bytes, alpha
    // included.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(std::memcmp(pixelAt(*image, x, y), pixelAt(*input, x, y), 4), 0);

    // An image without pixels counts as done, not as refused.
    SxImageRgbaBytes empty(0, 0);
    EXPECT_TRUE(smoothAnisotropicTensorGpu(empty, 10.0f, 0.8f, 30.0f, 2.0f, nullptr, nullptr));
    EXPECT_TRUE(smoothAnisotropicSinglePassGpu(empty, 10.0f, 0.8f, 2.0f, nullptr, nullptr, 0.0f));
}

// The GPU form takes the angle steps its CPU form takes, 1 degree and up: a
// finer step would run hundreds of thousands of passes. The CPU form runs
// below a texture limit of 2000.
TEST(GpuTensorSmoothingOps, BothFormsTakeTheSameAngleSteps)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(48, 32, 10, 8);
    const Field field = fieldOf(*input);
    const SxOwned<SxImageRgbaFloat> tensor(makeTensorImage(*field));
    const auto mask = makeFilledMask(48, 32, 255);
    const int zero = 0;

    // The flag serves twice: it is the expected return value and tells whether the bytes must
    // change, so a full call that returns true but does nothing also fails. 0.999 and 1 pin the
    // bound, with 1 itself allowed.
    struct Step
    {
        float degrees;
        bool accepted;
    };
    const Step steps[] = { { 0.001f, false }, { 0.5f, false }, { 0.999f, false }, { 1.0f, true }, { 90.0f, true } };
    for (const int textureLimit : { 0, 1024 })
    {
        // The 1024 turn is under 2000 and runs the CPU form. The field is passed in, so both turns
        // start from the same tensors.
        const LoweredTextureLimit limit(textureLimit);
        for (const auto& step : steps)
        {
            SCOPED_TRACE(juce::String(step.degrees) + " degrees, limit " + juce::String(textureLimit));
            auto image = copyOf(*input);
            EXPECT_EQ(smoothAnisotropicTensorGpu(*image, 10.0f, 0.8f, step.degrees, 2.0f, field.get(), nullptr),
                      step.accepted);
            EXPECT_EQ(! sameBytes(*image, *input), step.accepted);
        }
    }
    // The one-tile form of the GPU smoothing keeps to the same range.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(juce::String(step.degrees) + " degrees, one tile");
        auto image = copyOf(*input);
        EXPECT_EQ(smoothAnisotropicTileGpu(*image, 10.0f, 0.8f, step.degrees, 2.0f, *tensor, mask.get(), &zero, &zero,
                                           64),
                  step.accepted);
    }
}

// The spatial step of every GPU form is refused where its CPU form refuses it
// (0 or below would never end a streamline), before any GPU work.
TEST(GpuTensorSmoothingOps, EveryFormRefusesASpatialStepOfZeroOrBelowAsTheCpuFormDoes)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(90, 60, 5);
    const Field field = fieldOf(*input);
    const SxOwned<SxImageRgbaFloat> tensor(makeTensorImage(*field));
    const auto mask = makeFilledMask(90, 60, 255);
    const int zero = 0;
    // -0.0 equals 0 in a comparison, so a check for steps below zero would let it through; the
    // rule has to be a step above zero.
    for (const float step : { 0.0f, -0.0f, -0.5f, -1.0e30f })
    {
        SCOPED_TRACE(step);
        EXPECT_TRUE(tensorSmoothingRefusal(10.0f, step, 30.0f, 2.0f, nullptr).isNotEmpty());
        EXPECT_TRUE(singlePassTensorSmoothingRefusal(10.0f, step, 2.0f, nullptr, 0.0f).isNotEmpty());
        EXPECT_TRUE(tensorSmoothingTileRefusal(*input, 10.0f, step, 30.0f, 2.0f, *tensor, mask.get(), &zero, &zero, 64)
                        .isNotEmpty());

        cimg_library::CImg<unsigned char> cpuForm(90, 60, 1, 3, 7);
        EXPECT_FALSE(lineIntegralSmooth(cpuForm, *field, 10.0f, step, 30.0f, 2.0f, nullptr)) << "the CPU form";

        auto image = copyOf(*input);
        EXPECT_FALSE(smoothAnisotropicTensorGpu(*image, 10.0f, step, 30.0f, 2.0f, nullptr, nullptr));
        // Amplitude 0 returns true without work when the step is good, so false here shows that
        // the settings are checked before that shortcut.
        EXPECT_FALSE(smoothAnisotropicTensorGpu(*image, 0.0f, step, 30.0f, 2.0f, nullptr, nullptr));
        EXPECT_FALSE(smoothAnisotropicSinglePassGpu(*image, 10.0f, step, 2.0f, nullptr, nullptr, 0.0f));
        EXPECT_FALSE(smoothAnisotropicTileGpu(*image, 10.0f, step, 30.0f, 2.0f, *tensor, mask.get(), &zero, &zero, 64));
        EXPECT_TRUE(sameBytes(*image, *input));
    }
    EXPECT_TRUE(tensorSmoothingRefusal(10.0f, 0.8f, 30.0f, 2.0f, nullptr).isEmpty()) << "a step above 0 is taken";
}

// The rotating smoothing's check sits beside its CPU form: the CPU form and
// the GPU form refuse the same settings and fields with the same words, and
// leave the image as it was.
TEST(GpuTensorSmoothingOps, CpuAndGpuFormsRefuseTheSameSettingsForTheSameReason)
{
    GpuTestSession session;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const cimg_library::CImg<float> twoChannels(40, 30, 1, 2, 0.5f);
    // The reason is compared in full, so the way numbers are printed, such as 0.8, nan and inf, is
    // part of what the two forms must share.
    struct Case
    {
        float amplitude, step, angleStep, precision;
        const cimg_library::CImg<float>* field;
        const char* reason;
    };
    // In the last case the numbers are all acceptable and the two-channel field is what is
    // refused; the text lists the settings all the same.
    const Case cases[] = {
        { 10.0f, 0.0f, 30.0f, 2.0f, nullptr, "tensor smoothing refused: amplitude 10, step 0, angle step 30, precision 2, start angle 0" },
        { 10.0f, nan, 30.0f, 2.0f, nullptr, "tensor smoothing refused: amplitude 10, step nan, angle step 30, precision 2, start angle 0" },
        { 10.0f, inf, 30.0f, 2.0f, nullptr, "tensor smoothing refused: amplitude 10, step inf, angle step 30, precision 2, start angle 0" },
        { -1.0f, 0.8f, 30.0f, 2.0f, nullptr, "tensor smoothing refused: amplitude -1, step 0.8, angle step 30, precision 2, start angle 0" },
        { 10.0f, 0.8f, 0.5f, 2.0f, nullptr, "tensor smoothing refused: amplitude 10, step 0.8, angle step 0.5, precision 2, start angle 0" },
        { 10.0f, 0.8f, 30.0f, inf, nullptr, "tensor smoothing refused: amplitude 10, step 0.8, angle step 30, precision inf, start angle 0" },
        { 10.0f, 0.8f, 30.0f, 2.0f, &twoChannels, "tensor smoothing refused: amplitude 10, step 0.8, angle step 30, precision 2, start angle 0" },
    };
    const auto input = makeNoiseImage(40, 30, 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        // Discards a reason left by an earlier call, so that the next read belongs to this case.
        sxTakeOperationError();
        auto onGpu = copyOf(*input);
        EXPECT_FALSE(smoothAnisotropicTensorGpu(*onGpu, c.amplitude, c.step, c.angleStep, c.precision, c.field, nullptr));
        EXPECT_EQ(sxTakeOperationError(), juce::String(c.reason));
        EXPECT_TRUE(sameBytes(*onGpu, *input));

        auto onCpu = copyOf(*input);
        EXPECT_FALSE(smoothAnisotropic(*onCpu, c.amplitude, c.step, c.angleStep, c.precision, c.field, nullptr));
        // The GPU call's reason was already taken above, so this text has to come from the CPU
        // call itself.
        EXPECT_EQ(sxTakeOperationError(), juce::String(c.reason));
        EXPECT_TRUE(sameBytes(*onCpu, *input));
    }

    // What both take: true, and no reason.
    auto onCpu = copyOf(*input);
    EXPECT_TRUE(smoothAnisotropic(*onCpu, 10.0f, 0.8f, 30.0f, 2.0f, nullptr, nullptr));
    auto onGpu = copyOf(*input);
    EXPECT_TRUE(smoothAnisotropicTensorGpu(*onGpu, 10.0f, 0.8f, 30.0f, 2.0f, nullptr, nullptr));
    EXPECT_TRUE(sxTakeOperationError().isEmpty());
}
