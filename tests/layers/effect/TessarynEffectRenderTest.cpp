/*
 * Drives a layer effect through renderIfNeeded with small synthetic pictures, in preview and final
 * mode, and checks the pixels, the order and arguments of the GPU steps, and what is left behind
 * afterwards. The steps go through the effect's exchangeable renderOperations, so a test can put
 * in a recorder, or operations that fail at a chosen call or part way through the tiles. A
 * successful render leaves the layer clean; tests mark it dirty to force a new drawing, or leave
 * it clean to reach the path that only recomposes through the brush mask. That mask is static, and
 * the GL context and the pixel limit are shared as well, so whoever changes a limit has to put it
 * back.
 */
#include "TessarynEffectTestSupport.h"

#include "../LayerTestSupport.h"

#include "layers/effect/TessarynGpuOperations.h"

#include "core/SxPixelLimit.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/StrokePassOps.h"

#include <EGL/egl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Both halves are needed: a use count of zero says nobody holds the shared context, and EGL
    // answers for the calling thread only, so this has to run on the thread that rendered.
    bool contextIsReleased()
    {
        return GPUImageOpenGLESContext::sharedInstance()->useCount == 0 && eglGetCurrentContext() == EGL_NO_CONTEXT;
    }

    // The context keeps a bare pointer to the source, so the source must outlive it. finalRender
    // and region stay at their defaults.
    LayerRenderContext previewContext(SxImageRgbaBytes& source, float scale = 1.0f)
    {
        LayerRenderContext context;
        context.imageBelow = &source;
        context.scale = scale;
        return context;
    }

    LayerRenderContext finalContext(SxImageRgbaBytes& source, float scale = 1.0f)
    {
        auto context = previewContext(source, scale);
        context.finalRender = true;
        return context;
    }

    // Pixels are stored as A, R, G, B, so the channel loop starts at 1 and leaves alpha to
    // allOpaque. A pixel of 255, 130, 127, 128 measured against grey 128 gives 2. An image without
    // pixels gives 0.
    int maxChannelDifferenceFromColour(const SxImageRgbaBytes& image, uint8_t grey)
    {
        int worst = 0;
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
                for (int c = 1; c < 4; ++c)
                    worst = std::max(worst, std::abs((int) p[c] - (int) grey));
        }
        return worst;
    }

    // Alpha is byte 0 of a pixel. An image without pixels counts as opaque, which is why the
    // callers check the size separately.
    bool allOpaque(const SxImageRgbaBytes& image)
    {
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
                if (p[0] != 255)
                    return false;
        }
        return true;
    }
}

// Invariants -------------------------------------------------------------------

TEST_F(TessarynRenderFixture, UniformImagesStayCloseToTheirColour)
{
    struct Case
    {
        uint8_t grey;
        int tolerance;
    };
    // At 255 and 0 a byte can only err inwards, while 128 can err in both directions; it is
    // allowed 4 levels instead of 2.
    const Case cases[] = { { 255, 2 }, { 0, 2 }, { 128, 4 } };

    for (const auto& c : cases)
    {
        // Alpha sits in the lowest byte, which comes first in memory on a little-endian machine.
        // Grey 128 packs to 0x808080ff.
        auto source = makeImage(256, 256, 0xffu | (uint32_t) c.grey << 8 | (uint32_t) c.grey << 16
                                             | (uint32_t) c.grey << 24);
        // Round 0 uses the start values and round 1 random ones, so the colour has to hold for
        // settings nobody picked by hand.
        for (int settings = 0; settings < 2; ++settings)
        {
            for (int style = 0; style < 2; ++style)
            {
                if (settings == 0)
                    effect.setStartValues();
                else
                    effect.randomizeSettings();
                // Set after the settings are loaded or drawn, so that neither of them can overrule
                // the style under test.
                effect.strokeStyle = style;
                effect.markDirty();

                auto context = previewContext(*source);
                auto* out = effect.renderIfNeeded(context);
                ASSERT_NE(out, nullptr);
                EXPECT_EQ(out->width, 256);
                EXPECT_EQ(out->height, 256);
                EXPECT_TRUE(allOpaque(*out));
                EXPECT_LE(maxChannelDifferenceFromColour(*out, c.grey), c.tolerance)
                    << "grey " << (int) c.grey << " settings " << settings << " style " << style;
            }
        }
    }
}

TEST_F(TessarynRenderFixture, OutputKeepsTheSizeAndIsOpaqueInBothModes)
{
    auto source = makeScene(160, 96, 3);
    for (bool final : { false, true })
    {
        // The first round ends with a clean layer, as checked below; without this the final round
        // would not be a fresh render.
        effect.markDirty();
        auto context = final ? finalContext(*source) : previewContext(*source);
        auto* out = effect.renderIfNeeded(context);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->width, 160);
        EXPECT_EQ(out->height, 96);
        EXPECT_TRUE(allOpaque(*out));
        EXPECT_FALSE(effect.isDirty());
        EXPECT_TRUE(contextIsReleased());
    }
}

// Images of a few pixels, whose settings scale down to fractions of a pixel
// and whose orientation field is hundreds of times their size, render at
// their size in both modes. A uniform one gets the colour a larger one gets;
// a scene under random settings (as a batch gives) renders opaque.
TEST_F(TessarynRenderFixture, ImagesOfAFewPixelsRenderAtTheirSizeAsLargerOnesDo)
{
    const uint32_t colour = 0xffu | 200u << 8 | 100u << 16 | 50u << 24;   // A, R, G, B bytes
    // The returned image belongs to the effect, not to the caller, and a later render may write
    // over it. Whatever is needed for longer has to be copied out first.
    const auto render = [this](SxImageRgbaBytes& source, bool final) -> const SxImageRgbaBytes*
    {
        effect.markDirty();
        // The longer side counts as a share of 1024 pixels: 1 x 1 renders at about 0.001, 64 x 64
        // at 0.0625 and 17 x 1500 at about 1.46.
        const float scale = (float) std::max(source.width, source.height) / 1024.0f;
        auto context = final ? finalContext(source, scale) : previewContext(source, scale);
        return effect.renderIfNeeded(context);
    };

    struct Size
    {
        int width, height;
    };
    // The single rows and columns leave one direction without neighbours. The last size is not
    // small but very narrow, which tests the proportions rather than the pixel count.
    const Size sizes[] = { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 1, 7 }, { 3, 3 }, { 16, 16 }, { 17, 1500 } };
    for (bool final : { false, true })
    {
        effect.setStartValues();
        auto large = makeImage(64, 64, colour);
        const auto* largeOutput = render(*large, final);
        ASSERT_NE(largeOutput, nullptr);
        uint32_t largePixel = 0;
        // One pixel from the middle, (32, 32), stands for the whole uniform output. It is copied
        // as a value because the renders below go through the same effect and largeOutput may not
        // survive them.
        std::memcpy(&largePixel, largeOutput->getRow(32) + 32 * 4, 4);

        // Created anew for each mode with the same seed, so preview and final render draw their
        // settings from the same sequence of numbers.
        juce::Random random(7);
        for (const auto& size : sizes)
        {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height)
                         + (final ? ", final" : ", preview"));
            // Undoes the random settings left by the previous size. The colour to compare with was
            // rendered with the start values, so the uniform image must be too.
            effect.setStartValues();
            auto uniform = makeImage(size.width, size.height, colour);
            const auto* output = render(*uniform, final);
            ASSERT_NE(output, nullptr);
            ASSERT_EQ(output->width, size.width);
            ASSERT_EQ(output->height, size.height);
            auto expectedAtSize = makeImage(size.width, size.height, largePixel);
            EXPECT_LE(maxByteDifference(*output, *expectedAtSize), 2);

            effect.randomizeSettings(random);
            // The seed comes from the size and differs for each entry: 2 x 1 gives 63, 1 x 2 gives
            // 33. A failure can therefore be repeated from the size in the trace.
            auto scene = makeScene(size.width, size.height, (uint32_t) (size.width * 31 + size.height));
            output = render(*scene, final);
            ASSERT_NE(output, nullptr);
            EXPECT_EQ(output->width, size.width);
            EXPECT_EQ(output->height, size.height);
            EXPECT_TRUE(allOpaque(*output));
            EXPECT_TRUE(contextIsReleased());
        }
    }
}

TEST_F(TessarynRenderFixture, TheTimingLineGivesTheRendersOwnSeconds)
{
    // Catches log lines for as long as it lives. The old logger is remembered before this one is
    // installed, and the destructor puts it back; without that, JUCE would keep a pointer to a
    // dead object, also when an ASSERT leaves the test early.
    struct LineCatcher : juce::Logger
    {
        LineCatcher() : previous(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
        ~LineCatcher() override { juce::Logger::setCurrentLogger(previous); }
        void logMessage(const juce::String& message) override { lines.add(message); }
        juce::StringArray lines;
        juce::Logger* previous;
    };

    auto source = makeScene(64, 48, 5);
    LineCatcher catcher;
    auto context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);

    juce::String line;
    // If several lines match, the last one wins.
    for (const auto& candidate : catcher.lines)
        if (candidate.startsWith("Total : "))
            line = candidate;
    ASSERT_TRUE(line.isNotEmpty()) << catcher.lines.joinIntoString(" | ");
    // The prefix is cut off and the number at the start of the rest is read; text after the number
    // is ignored, so "Total : 0.42 s" would give 0.42.
    const double seconds = line.fromFirstOccurrenceOf("Total : ", false, false).getDoubleValue();
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 600.0) << line;  // not the seconds since 1970
}

// Brush mask in a final render ---------------------------------------------------

TEST_F(TessarynRenderFixture, FinalRenderMergesTheBrushMask)
{
    auto source = makeScene(128, 96, 5);

    // Without a mask: the plain effect.
    auto context = finalContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    // A copy, because the renders below write into the effect's own output image.
    auto plain = copyOf(*effect.outputImage);

    // An all-zero mask changes nothing.
    effect.sourceImageChanged(source.get(), false);
    ASSERT_NE(TessarynEffect::brushMask, nullptr);
    context = finalContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_EQ(maxByteDifference(*effect.outputImage, *plain), 0);
    // A final render keeps neither of the two intermediate images; only a preview leaves them for
    // later brush strokes.
    EXPECT_EQ(effect.strokeResultImage, nullptr);
    EXPECT_EQ(effect.brushSourceImage, nullptr);

    // An all-255 mask shows the source through the colour step alone.
    TessarynEffect::brushMask->fillRect(SxRect::forImage(128, 96), 255);
    // Painting in the mask does not make the layer dirty, so a complete new render has to be asked
    // for.
    effect.markDirty();
    context = finalContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);

    auto expected = copyOf(*source);
    {
        // This GPU call is made outside the effect, so the test itself has to take the render lock
        // and release the context before giving the lock up. Otherwise the check at the end would
        // find the test's own context.
        const juce::ScopedLock lock(gpuRenderLock);
        // In the byte order A, R, G, B: alpha counts for nothing and the three luma weights add up
        // to 1, so a grey keeps its level.
        const float weights[4] = { 0.0f, 0.2125f, 0.7154f, 0.0721f };
        // The same step with which the effect makes its brush source. The doubled saturation means
        // that a setting of 0.25 arrives as 0.5.
        ASSERT_TRUE(TessarynRenderOperations::real().applySaturateContrastGamma(
            *expected, effect.saturation * 2.0f, effect.contrast, 0.0f, weights));
        releaseSharedGLContextFully();
    }
    EXPECT_LE(maxByteDifference(*effect.outputImage, *expected), 1);
    EXPECT_EQ(effect.strokeResultImage, nullptr);
    EXPECT_EQ(effect.brushSourceImage, nullptr);
    EXPECT_TRUE(contextIsReleased());
}

TEST_F(TessarynRenderFixture, AMaskOfAnotherSizeIsResampledForTheMerge)
{
    auto source = makeScene(128, 96, 6);
    auto half = makeImage(64, 48);
    // The mask takes the size of the image announced here, 64 x 48, while the renders below use
    // the 128 x 96 source. That mismatch is the point of the test.
    effect.sourceImageChanged(half.get(), false);
    TessarynEffect::brushMask->fillRect(SxRect::forImage(64, 48), 255);

    auto context = finalContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    auto finalOutput = copyOf(*effect.outputImage);

    // The preview's region pass merges through the resampled mask as well.
    effect.markDirty();
    context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    ASSERT_NE(effect.brushSourceImage, nullptr);
    // With the mask at 255 everywhere, the merge should leave nothing of the strokes, so the brush
    // source is itself the expected output. The final render before kept no such image, so its
    // copy is compared with this one too; both ran at scale 1.
    EXPECT_LE(maxByteDifference(*effect.outputImage, *effect.brushSourceImage), 1);
    EXPECT_LE(maxByteDifference(*finalOutput, *effect.brushSourceImage), 1);
    // Resampling must not replace the mask itself: it is still the one made for the 64 pixel wide
    // image.
    EXPECT_EQ(TessarynEffect::brushMask->width, 64);
}

// GPU calls ------------------------------------------------------------------------

TEST_F(TessarynRenderFixture, OneRenderMakesTheExpectedCallsWithTheStartValues)
{
    auto source = makeScene(96, 64, 7);
    effect.setStartValues();
    effect.renderOperations = &recorder;

    auto context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);

    const auto names = recorder.names();
    // The first pass is the base on which the others are merged, so it has no lighten of its own:
    // 12 passes and 11 merges. With the two steps before and the three after them, that makes 28
    // calls.
    std::vector<std::string> expected { "tensor", "labUnsharp" };
    for (int i = 1; i <= 12; ++i)
    {
        expected.push_back("strokePass");
        if (i > 1)
            expected.push_back("lighten");
    }
    expected.insert(expected.end(), { "colour", "unsharp", "colour" });
    EXPECT_EQ(names, expected);

    const auto& tensor = recorder.calls[0];
    EXPECT_FLOAT_EQ(tensor.args[0], 1.0f);
    EXPECT_FLOAT_EQ(tensor.args[1], 0.25f * 30.0f);
    // The flag follows orientationAtImageSize in the render context, which is not set here; the
    // next test sets it and expects true.
    EXPECT_FALSE(tensor.flag);

    const auto& lab = recorder.calls[1];
    EXPECT_FLOAT_EQ(lab.args[0], 7.0f);
    EXPECT_FLOAT_EQ(lab.args[1], 0.975f);
    EXPECT_FLOAT_EQ(lab.args[2], 1.25f);
    EXPECT_FLOAT_EQ(lab.args[3], 1.25f);

    const auto passes = recorder.callsNamed("strokePass");
    ASSERT_EQ(passes.size(), 12u);
    for (int i = 1; i <= 12; ++i)
    {
        const auto& args = passes[(size_t) i - 1].args;
        // Neighbouring passes are 2π/24, or 15 degrees, apart. Pass 1 gives -9π/24 and pass 12
        // gives 13π/24. The tolerance covers the angle being kept as a float.
        EXPECT_NEAR(args[2], (2.0 * i - 11.0) * juce::MathConstants<double>::pi / 24.0, 1e-6) << "pass " << i;
        EXPECT_FLOAT_EQ(args[0], 3.25f);
        // This length grows with the scale, and args[7] is the scale itself; at scale 2 the next
        // test expects 26.25.
        EXPECT_FLOAT_EQ(args[1], 13.125f);
        EXPECT_FLOAT_EQ(args[3], 1.5f);
        EXPECT_NEAR(args[4], 1.326f, 1e-5);
        EXPECT_FLOAT_EQ(args[5], 7.5f);
        EXPECT_FLOAT_EQ(args[6], 0.1875f);
        EXPECT_FLOAT_EQ(args[7], 1.0f);
    }
    // The two ends in degrees. They lie 165 apart, and one more step would make 180, where a line
    // has its first direction again; so the twelve passes cover the half turn without repeating a
    // direction.
    EXPECT_NEAR(passes.front().args[2] * 180.0 / juce::MathConstants<double>::pi, -67.5, 1e-4);
    EXPECT_NEAR(passes.back().args[2] * 180.0 / juce::MathConstants<double>::pi, 97.5, 1e-4);

    for (const auto& lighten : recorder.callsNamed("lighten"))
        EXPECT_FLOAT_EQ(lighten.args[0], 1.0f);

    const auto colours = recorder.callsNamed("colour");
    ASSERT_EQ(colours.size(), 2u);
    // The first colour call finishes the strokes. The second makes the brush source from the
    // untouched picture, with its own arguments, and is the call that a final render with an
    // unpainted mask saves.
    EXPECT_FLOAT_EQ(colours[0].args[0], 1.65f);
    EXPECT_FLOAT_EQ(colours[0].args[1], 0.25f);
    EXPECT_FLOAT_EQ(colours[0].args[2], 0.0f);
    EXPECT_FLOAT_EQ(colours[1].args[0], 0.5f);
    EXPECT_FLOAT_EQ(colours[1].args[1], 0.25f);
    EXPECT_EQ(colours[0].weights, (std::vector<float> { 0.0f, 0.2125f, 0.7154f, 0.0721f }));

    const auto unsharp = recorder.callsNamed("unsharp");
    ASSERT_EQ(unsharp.size(), 1u);
    EXPECT_FLOAT_EQ(unsharp[0].args[0], 1.5f);
    EXPECT_FLOAT_EQ(unsharp[0].args[1], 0.25f);
}

TEST_F(TessarynRenderFixture, ScaleDetailStyleAndFlagsReachTheCalls)
{
    auto source = makeScene(64, 48, 8);
    effect.setStartValues();
    effect.renderOperations = &recorder;

    struct Case
    {
        int detailStyle;
        float scale;
        float radius;
    };
    // Style 0 has a radius of 7 at scale 1, so scale 2 doubles it to 14. Styles 1 and 2 are run at
    // scale 1 and show their plain radii, 15 and 45.
    for (const Case c : { Case { 0, 2.0f, 14.0f }, Case { 1, 1.0f, 15.0f }, Case { 2, 1.0f, 45.0f } })
    {
        // Without the reset, the calls looked up by index 0 below would still be those of the
        // first case.
        recorder.reset();
        effect.preSharpenSize = c.detailStyle;
        effect.markDirty();
        auto context = previewContext(*source, c.scale);
        context.orientationAtImageSize = true;
        ASSERT_NE(effect.renderIfNeeded(context), nullptr);
        EXPECT_TRUE(recorder.calls[0].flag);
        EXPECT_FLOAT_EQ(recorder.callsNamed("labUnsharp")[0].args[0], c.radius) << c.detailStyle;
        EXPECT_FLOAT_EQ(recorder.callsNamed("strokePass")[0].args[7], c.scale);
        EXPECT_FLOAT_EQ(recorder.callsNamed("strokePass")[0].args[1], 13.125f * c.scale);
    }
}

TEST_F(TessarynRenderFixture, PostSharpenZeroSkipsTheFinalUnsharp)
{
    auto source = makeScene(64, 48, 9);
    effect.renderOperations = &recorder;
    // The step is left out at exactly zero only; 0.001 shows that small amounts are not rounded
    // away to nothing.
    for (const float amount : { 0.0f, 0.001f })
    {
        recorder.reset();
        effect.postSharpen = amount;
        effect.markDirty();
        auto context = previewContext(*source);
        ASSERT_NE(effect.renderIfNeeded(context), nullptr);
        EXPECT_EQ(recorder.callsNamed("unsharp").size(), amount == 0.0f ? 0u : 1u) << amount;
    }
}

TEST_F(TessarynRenderFixture, DarkStrokesInvertBeforeAndAfterThePasses)
{
    auto source = makeScene(64, 48, 10);
    effect.renderOperations = &recorder;

    effect.strokeStyle = 0;
    auto context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_TRUE(recorder.callsNamed("invert").empty());

    recorder.reset();
    effect.strokeStyle = 1;
    effect.markDirty();
    context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    const auto names = recorder.names();
    std::vector<std::string> around;
    for (const auto& n : names)
        if (n == "invert" || n == "labUnsharp" || n == "colour")
            around.push_back(n);
    ASSERT_GE(names.size(), 4u);
    // The Lab sharpening still sees the original tones, and both colour steps see tones that have
    // been turned back. In between, the lighten merge keeps the brighter value, so on an inverted
    // picture it is the dark tones that win: 40 is handled as 215.
    EXPECT_EQ(around, (std::vector<std::string> { "labUnsharp", "invert", "invert", "colour", "colour" }));
    // The first inversion comes before the first pass, the second after the last lighten.
    const auto firstInvert = std::find(names.begin(), names.end(), "invert") - names.begin();
    const auto firstPass = std::find(names.begin(), names.end(), "strokePass") - names.begin();
    // Finds the last match by searching backwards and turns it into a forward index. With 5 names
    // and the last match at index 3, the search stops one step in, the distance to rend() is 4,
    // and minus 1 gives 3.
    const auto lastLighten = names.rend() - std::find(names.rbegin(), names.rend(), "lighten") - 1;
    const auto secondInvert = names.rend() - std::find(names.rbegin(), names.rend(), "invert") - 1;
    EXPECT_LT(firstInvert, firstPass);
    EXPECT_GT(secondInvert, lastLighten);
}

// Failures -------------------------------------------------------------------------

TEST_F(TessarynRenderFixture, AnyFailedStepAnswersNullAndKeepsTheLayerDirty)
{
    auto source = makeScene(64, 48, 12);
    effect.renderOperations = &recorder;
    // Any amount above zero brings the final unsharp into the sequence, so that it can be made to
    // fail as well.
    effect.postSharpen = 0.3f;

    // Count the calls of a good preview and of a good final render first (a
    // final render with an untouched brush mask makes no brush source).
    const auto goodRenderCalls = [&](bool final) {
        recorder.reset();
        effect.markDirty();
        auto good = final ? finalContext(*source) : previewContext(*source);
        EXPECT_NE(effect.renderIfNeeded(good), nullptr);
        return (int) recorder.calls.size();
    };
    const int previewCalls = goodRenderCalls(false), finalCalls = goodRenderCalls(true);
    EXPECT_EQ(finalCalls, previewCalls - 1);
    auto context = previewContext(*source);

    for (bool final : { false, true })
    {
        const int calls = final ? finalCalls : previewCalls;
        // Counted from 0. In the order of the start-value test, 0 and 1 are the preparation, 2 and
        // 3 the first two passes, and 14 the merge of pass 7. The last three of a preview are
        // colour, unsharp and colour; for a final render, one call shorter, they are the last
        // merge, colour and unsharp.
        for (int failing : { 0, 1, 2, 3, 14, calls - 3, calls - 2, calls - 1 })
        {
            recorder.reset();
            recorder.failAt = failing;
            effect.markDirty();
            context = final ? finalContext(*source) : previewContext(*source);
            EXPECT_EQ(effect.renderIfNeeded(context), nullptr) << "failing call " << failing << " final " << final;
            EXPECT_TRUE(effect.isDirty());
            EXPECT_FALSE(effect.lastRenderSucceeded);
            EXPECT_EQ(effect.brushSourceImage, nullptr);
            // Holds for a late failure too: when only the brush source at the very end fails, the
            // finished stroke result is dropped with it, so no half-complete pair remains for a
            // brush stroke to use.
            EXPECT_EQ(effect.strokeResultImage, nullptr);
            EXPECT_TRUE(contextIsReleased()) << failing;
            // -1 lets all calls through. It has to be back before the render after the loops,
            // which is expected to succeed.
            recorder.failAt = -1;
        }
    }

    // Once the operations work again, the next render succeeds.
    context = previewContext(*source);
    EXPECT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_FALSE(effect.isDirty());
}

namespace
{
    // The GPU road's merged stroke passes, in tiles forced small, with rasters
    // refused beyond the first tile's field part: the run draws the first
    // tile into the result and then fails, as when memory runs out part way.
    class TileAllocationFailure : public TessarynForwardingOperations
    {
    public:
        // Forwards to the merged-pass operations, so the other steps run as usual and only the
        // stroke passes are disturbed.
        TileAllocationFailure() : TessarynForwardingOperations(TessarynMergedPassGpuOperations::instance()) {}

        bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                const SxImageRgbaBytes& field, const float* angles, int angleCount,
                                const SxStrokePassSettings& settings) override
        {
            // Works out the same plan as the run below, with the same texture limit, to learn how
            // large the first tile is. If no plan is possible, it returns before any shared limit
            // has been changed.
            SxStrokePassPlan plan;
            if (! planStrokePass(source.width, field.width, textureLimit, settings, plan))
                return false;
            // True only if a tile is smaller than the image in both directions, which means at
            // least two rows and two columns. The test reads it to be sure that there were later
            // tiles to fail.
            tiled = plan.side < source.width && plan.side < source.height;
            // The first tile's read rectangle, in field pixels (rounded up).
            const int firstReadSide = plan.side + plan.imageMargin;
            // Converts a length in the image to field pixels, rounded up, plus one for a start
            // between two pixels. For example, 350 of 700 image pixels on a field 1024 long give
            // 512 + 1 = 513. The double avoids integer division and overflow.
            const auto fieldPixels = [&](int imagePixels, int imageLength, int fieldLength)
            { return (int64_t) std::ceil((double) imagePixels * fieldLength / imageLength) + 1; };
            const int64_t firstTilePixels
                = fieldPixels(std::min(firstReadSide, source.width), source.width, field.width)
                  * fieldPixels(std::min(firstReadSide, source.height), source.height, field.height);

            // Makes the GPU code tile by the limit used for the plan above; with the driver's own
            // limit the image might fit in one piece and nothing would fail.
            GPUImageOpenGLESContext::setMaxTextureSizeOverride(textureLimit);
            const auto pixelLimit = SxPixelLimit::getMaxPixels();
            // Just enough for the field part of the first tile, so that one is drawn and a larger
            // one is refused.
            SxPixelLimit::setMaxPixels(firstTilePixels);
            const bool ok = inner.renderStrokePasses(result, source, field, angles, angleCount, settings);
            // Both limits are process-wide and are put back whether the passes succeeded or not;
            // that is why the answer is held in ok instead of being returned at once.
            SxPixelLimit::setMaxPixels(pixelLimit);
            GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
            return ok;
        }

        // Below both sides of the 700 x 500 scene, so neither direction fits in a single texture.
        static constexpr int textureLimit = 400;
        bool tiled = false;
    };
}

// A render whose stroke passes fail after the first tile (the result is then
// half drawn) answers null, keeps nothing of the half-drawn result and
// leaves the output blank; the next render draws everything again.
TEST_F(TessarynRenderFixture, APartWayTileFailureDropsTheHalfDrawnResult)
{
    auto source = makeScene(700, 500, 15);
    TileAllocationFailure failing;

    for (bool final : { false, true })
    {
        effect.renderOperations = &failing;
        effect.markDirty();
        auto context = final ? finalContext(*source) : previewContext(*source);
        EXPECT_EQ(effect.renderIfNeeded(context), nullptr) << "final " << final;
        EXPECT_TRUE(failing.tiled);
        EXPECT_FALSE(effect.lastRenderSucceeded);
        EXPECT_TRUE(effect.isDirty());
        EXPECT_EQ(effect.strokeResultImage, nullptr);
        EXPECT_EQ(effect.brushSourceImage, nullptr);
        ASSERT_NE(effect.outputImage, nullptr);
        // Only the colour bytes are compared with 0; alpha is not looked at here.
        EXPECT_EQ(maxChannelDifferenceFromColour(*effect.outputImage, 0), 0) << "a cleared output";
        EXPECT_TRUE(contextIsReleased());

        // Also takes the local failing object out of the effect, which outlives it. There is no
        // markDirty before the render: the failure itself has to have left the layer dirty.
        effect.renderOperations = &TessarynMergedPassGpuOperations::instance();
        ASSERT_NE(effect.renderIfNeeded(context), nullptr) << "final " << final;
        EXPECT_FALSE(effect.isDirty());
    }
}

TEST_F(TessarynRenderFixture, TheStackAnswersNullWhenTheEffectFails)
{
    auto source = makeScene(64, 48, 13);
    LayerManager stack;
    stack.appendLayer(new TestBaseLayer(source.get()));
    auto* stacked = new TessarynEffect();
    stacked->renderOperations = &recorder;
    stack.appendLayer(stacked);

    // The sixth call, which in the order of the start-value test is stroke pass 3: the strokes
    // have begun but are not finished.
    recorder.failAt = 5;
    EXPECT_EQ(stack.renderStack(nullptr, false, false), nullptr);
    EXPECT_TRUE(stacked->isDirty());

    recorder.failAt = -1;
    // Neither the layer nor the stack is told of a change in between; the second attempt draws
    // because the failed one left the layer dirty.
    auto* result = stack.renderStack(nullptr, false, false);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(stacked->strokeResultImage, nullptr);
    EXPECT_EQ(maxByteDifference(*result, *stacked->strokeResultImage), 0);
}

TEST_F(TessarynRenderFixture, MissingEmptyOrOversizedImagesAnswerNullWithoutTheGpu)
{
    effect.renderOperations = &recorder;
    LayerRenderContext context;
    // A context that was never given an image.
    EXPECT_EQ(effect.renderIfNeeded(context), nullptr);

    SxImageRgbaBytes empty;
    context = previewContext(empty);
    EXPECT_EQ(effect.renderIfNeeded(context), nullptr);

    auto source = makeScene(64, 48, 14);
    const auto limit = SxPixelLimit::getMaxPixels();
    // The scene has 64 x 48 = 3072 pixels. The limit is lowered only after the scene has been
    // made, and put back before the closing checks, because it applies to the whole process.
    SxPixelLimit::setMaxPixels(1000);
    context = previewContext(*source);
    EXPECT_EQ(effect.renderIfNeeded(context), nullptr);
    SxPixelLimit::setMaxPixels(limit);

    // None of the three attempts may reach an operation, so the refusal comes before the first GPU
    // step.
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(effect.isDirty());
    EXPECT_TRUE(contextIsReleased());
}

// Caches and GL state ------------------------------------------------------------------

TEST_F(TessarynRenderFixture, PreviewRendersReuseTheResultImageOfTheSameSize)
{
    auto source = makeScene(96, 64, 15);
    auto context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    auto* kept = effect.strokeResultImage.get();
    ASSERT_NE(kept, nullptr);
    // The address alone proves little, since a new image can be given the memory of a freed one.
    // The identifier tells the two apart.
    const auto keptIdentifier = kept->identifier;

    effect.contrast = 0.5f;
    effect.markDirty();
    context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_EQ(effect.strokeResultImage.get(), kept);
    EXPECT_EQ(effect.strokeResultImage->identifier, keptIdentifier);
    EXPECT_TRUE(contextIsReleased());

    auto other = makeScene(80, 64, 16);
    context = previewContext(*other);
    // No markDirty here: the new source size alone has to cause a new render and a new result
    // image.
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_NE(effect.strokeResultImage->identifier, keptIdentifier);
    EXPECT_EQ(effect.strokeResultImage->width, 80);
    EXPECT_TRUE(contextIsReleased());
}

// The program cache keeps only a few variants of each filter's texts: enough
// for a preview and a full-size render of the same settings together, so
// going back and forth between them (saving, then editing on) builds nothing
// again.
TEST_F(TessarynRenderFixture, PreviewAndFullSizeRendersOfTheSameSettingsBuildTheirProgramsOnce)
{
    auto source = makeScene(160, 96, 21);
    effect.renderOperations = &TessarynMergedPassGpuOperations::instance();
    const auto render = [&](bool final)
    {
        effect.markDirty();
        // The scale of 4 makes the final render's strokes four times as long as the preview's, for
        // example 52.5 instead of 13.125, so the two modes differ in more than the flag.
        auto context = final ? finalContext(*source, 4.0f) : previewContext(*source);
        return effect.renderIfNeeded(context) != nullptr;
    };
    ASSERT_TRUE(render(false));
    ASSERT_TRUE(render(true));

    // Read after one render of each kind, so the programs both need are already counted and any
    // increase below is a rebuild.
    const int compiled = GLProgram::getCompiledProgramCount();
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(render(false));
        ASSERT_TRUE(render(true));
    }
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiled);
}

TEST_F(TessarynRenderFixture, TheContextIsReleasedEvenWhenAnOperationLeavesItBound)
{
    auto source = makeScene(64, 48, 17);
    RecordingOperations onTheGpu(TessarynMergedPassGpuOperations::instance());
    effect.renderOperations = &onTheGpu;
    // Has the operations leave the context bound when they return, so releasing it falls to the
    // effect at the end of its render.
    onTheGpu.leaveContextBound = true;
    auto context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_TRUE(contextIsReleased());
}

// Brush recomposition -----------------------------------------------------------------

TEST_F(TessarynRenderFixture, ABrushRegionRecomposesExactlyThosePixelsOnTheCpu)
{
    auto source = makeScene(96, 64, 18);
    effect.sourceImageChanged(source.get(), false);
    effect.renderOperations = &recorder;

    auto context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    ASSERT_NE(effect.strokeResultImage, nullptr);
    ASSERT_NE(effect.brushSourceImage, nullptr);
    EXPECT_EQ(maxByteDifference(*effect.outputImage, *effect.strokeResultImage), 0);
    // Copied before painting: the recomposition writes into the same output image, and the pixels
    // outside the region are compared with this.
    auto before = copyOf(*effect.outputImage);
    // The count has to stay here for the rest of the test, which shows that the recompositions run
    // without the GPU operations.
    const size_t gpuCalls = recorder.calls.size();

    // Right and bottom belong to the rectangle, so it covers 31 x 23 pixels; the comparisons with
    // <= below follow from that.
    const SxRect rect(10, 8, 40, 30);
    TessarynEffect::brushMask->fillRect(rect, 255);
    // The layer is left clean on purpose. A dirty one would be rendered again completely instead
    // of being recomposed from the kept images.
    context = previewContext(*source);
    context.region = rect;
    ASSERT_EQ(effect.renderIfNeeded(context), effect.outputImage.get());
    EXPECT_EQ(recorder.calls.size(), gpuCalls);

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
        {
            const bool inside = x >= 10 && x <= 40 && y >= 8 && y <= 30;
            const auto expected = inside ? effect.brushSourceImage->getPixel(x, y) : before->getPixel(x, y);
            ASSERT_EQ(effect.outputImage->getPixel(x, y), expected) << x << ", " << y;
        }

    // A region reaching outside is clipped; an empty one recomposes everything.
    TessarynEffect::brushMask->fillRect(SxRect::forImage(96, 64), 255);
    context = previewContext(*source);
    // Clipped to x and y from 0 to 5. The mask is now 255 everywhere, so pixel (6, 6) keeping its
    // old value shows that the region, not the mask, sets the border.
    context.region = SxRect(-20, -20, 5, 5);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_EQ(effect.outputImage->getPixel(0, 0), effect.brushSourceImage->getPixel(0, 0));
    EXPECT_EQ(effect.outputImage->getPixel(5, 5), effect.brushSourceImage->getPixel(5, 5));
    EXPECT_EQ(effect.outputImage->getPixel(6, 6), before->getPixel(6, 6));

    context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_EQ(maxByteDifference(*effect.outputImage, *effect.brushSourceImage), 0);
    EXPECT_EQ(recorder.calls.size(), gpuCalls);
}

TEST_F(TessarynRenderFixture, BrushStrokesAfterAFinalRenderShowTheirChange)
{
    auto source = makeScene(96, 64, 19);
    effect.sourceImageChanged(source.get(), false);

    auto context = previewContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    auto preview = copyOf(*effect.outputImage);

    // The full-size render finds the layer dirty (there by its new size).
    effect.markDirty();
    context = finalContext(*source);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_EQ(effect.strokeResultImage, nullptr);
    EXPECT_EQ(effect.brushSourceImage, nullptr);

    // The frame copies the old preview back into the output afterwards.
    effect.outputImage->copyPixelsFrom(*preview);
    // The layer counts as clean although its two intermediate images are gone. The brush stroke
    // below must notice that and make them again, or there would be nothing to merge.
    ASSERT_FALSE(effect.isDirty());

    const SxRect rect(20, 10, 50, 40);
    TessarynEffect::brushMask->fillRect(rect, 255);
    context = previewContext(*source);
    context.region = rect;
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    ASSERT_NE(effect.brushSourceImage, nullptr);
    EXPECT_EQ(effect.outputImage->getPixel(30, 20), effect.brushSourceImage->getPixel(30, 20));
    // Guards the check before it: if strokes and source had the same colour at this pixel, a
    // stroke without effect would pass as well.
    EXPECT_NE(effect.brushSourceImage->getPixel(30, 20), preview->getPixel(30, 20));
}

TEST_F(TessarynRenderFixture, TheMaskFollowsTheSourceAndItsSizes)
{
    auto preview = makeImage(40, 30);
    effect.sourceImageChanged(preview.get(), false);
    ASSERT_NE(TessarynEffect::brushMask, nullptr);
    EXPECT_EQ(TessarynEffect::brushMask->width, 40);
    EXPECT_EQ(TessarynEffect::brushMask->height, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(TessarynEffect::brushMask->getValue(x, y), 0);

    // An untouched mask is not enlarged for a full-size render (nothing goes
    // through it), and the final render takes no brush source.
    auto full = makeImage(160, 120);
    // Kept only to compare addresses, so that a replacement by an equal mask would be noticed too.
    auto* untouched = TessarynEffect::brushMask.get();
    effect.scaleToFullSize(preview.get(), full.get());
    EXPECT_EQ(TessarynEffect::brushMask.get(), untouched);
    EXPECT_EQ(TessarynEffect::brushMask->width, 40);
    auto context = finalContext(*full);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    EXPECT_EQ(effect.strokeResultImage, nullptr);
    effect.scaleToPreviewSize(preview.get(), full.get());
    EXPECT_EQ(TessarynEffect::brushMask.get(), untouched);
    EXPECT_EQ(TessarynEffect::brushMask->width, 40);

    // Left half removed: bilinear enlargement gives a soft edge between 0 and 255.
    TessarynEffect::brushMask->fillRect(SxRect(0, 0, 19, 29), 255);
    // A 3 x 3 patch of a middle value, apart from the half painted above. Enlarged four times it
    // lies in rows 12 to 23, clear of row 60, which is sampled below; it serves the byte
    // comparison at the end.
    TessarynEffect::brushMask->fillRect(SxRect(25, 3, 27, 5), 128);
    // Masks are given back with release() rather than delete, hence the custom deleter; it also
    // runs when an ASSERT ends the test early.
    std::unique_ptr<SxImageAlphaByte, void (*)(SxImageAlphaByte*)> painted(
        TessarynEffect::brushMask->clone(), [](SxImageAlphaByte* mask) { mask->release(); });
    effect.scaleToFullSize(preview.get(), full.get());
    ASSERT_EQ(TessarynEffect::brushMask->width, 160);
    ASSERT_EQ(TessarynEffect::brushMask->height, 120);
    // At four times the size, column 10 comes from about column 2 of the painted half and column
    // 150 from about column 37 of the empty one. The border between columns 19 and 20 lands near
    // 80, in the middle of the range searched next.
    EXPECT_EQ(TessarynEffect::brushMask->getValue(10, 60), 255);
    EXPECT_EQ(TessarynEffect::brushMask->getValue(150, 60), 0);
    bool softEdge = false;
    for (int x = 70; x < 90; ++x)
    {
        const int v = TessarynEffect::brushMask->getValue(x, 60);
        softEdge = softEdge || (v > 0 && v < 255);
    }
    EXPECT_TRUE(softEdge);

    // Back at the preview size the strokes are as painted, not resampled
    // there and back.
    effect.scaleToPreviewSize(preview.get(), full.get());
    ASSERT_EQ(TessarynEffect::brushMask->width, 40);
    ASSERT_EQ(TessarynEffect::brushMask->height, 30);
    // Compares all 1200 bytes in one go, which relies on rows of one byte per pixel lying directly
    // behind each other. Enlarging and reducing again would have blurred the border and the small
    // patch.
    EXPECT_EQ(std::memcmp(TessarynEffect::brushMask->getRowPointer(0), painted->getRowPointer(0), 40 * 30), 0);

    // A new instance leaves the process-wide mask alone.
    auto* mask = TessarynEffect::brushMask.get();
    {
        // Both its construction and its destruction have to leave the static mask as it is.
        TessarynEffect other;
    }
    EXPECT_EQ(TessarynEffect::brushMask.get(), mask);

    effect.releaseCachedImages();
    EXPECT_EQ(effect.strokeResultImage, nullptr);
    EXPECT_EQ(effect.brushSourceImage, nullptr);
    // Releasing the caches drops what can be rendered again, but not the mask, which holds the
    // user's strokes.
    EXPECT_EQ(TessarynEffect::brushMask.get(), mask);
}
