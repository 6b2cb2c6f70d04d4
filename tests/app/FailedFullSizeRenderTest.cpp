#include "PhotoTestSupport.h"

#include "app/PhotoFileWriter.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelLimit.h"
#include "layers/LayerManager.h"
#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynForwardingOperations.h"

#include <gtest/gtest.h>

using namespace phototest;

namespace
{
    // The real operations, refusing part way through a full-size render:
    // after half the stroke passes have been drawn into the result, or at the
    // colour step that follows the passes.
    class PartWayFailure : public TessarynForwardingOperations
    {
    public:
        enum class Where { strokePasses, colour };
        explicit PartWayFailure(Where w) : where(w) {}

        bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                const SxImageRgbaBytes& field, const float* angles, int angleCount,
                                const SxStrokePassSettings& settings) override
        {
            const int drawn = where == Where::strokePasses ? angleCount / 2 : angleCount;
            const bool ok = inner.renderStrokePasses(result, source, field, angles, drawn, settings);
            return ok && where != Where::strokePasses;
        }

        bool applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                        const float* weights) override
        {
            return where != Where::colour
                   && TessarynForwardingOperations::applySaturateContrastGamma(image, saturation, contrast, gamma, weights);
        }

    private:
        const Where where;
    };

    class FailedFullSizeRenderTest : public ::testing::Test, protected PhotoDesk
    {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            setUpFrame(300, true);
        }

        void TearDown() override { tearDownFrame(); }

        TessarynEffect* effect() const
        {
            return dynamic_cast<TessarynEffect*>(frame->getLayerStack()->firstEffectLayer());
        }
    };
}

// A render that fails part way (on the stroke passes' road, or after it)
// saves nothing: an existing file keeps its bytes, a new name stays free, and
// the failure is reported. Once the GPU works again the save goes through.
TEST_F(FailedFullSizeRenderTest, AFailureSavesNothingAndLeavesTheOldFile)
{
    auto photo = jpeg("photo.jpg", 160, 120, {});
    ASSERT_TRUE(openWithoutRender(photo));
    ASSERT_NE(effect(), nullptr);

    auto existing = photos.getChildFile("existing.png");
    const juce::String oldText = "the file as it was before the save";
    ASSERT_TRUE(existing.replaceWithText(oldText));
    auto fresh = photos.getChildFile("fresh.jpg");

    for (const auto where : { PartWayFailure::Where::strokePasses, PartWayFailure::Where::colour })
    {
        PartWayFailure failing(where);
        effect()->renderOperations = &failing;
        for (const auto& target : { existing, fresh })
        {
            frame->fileToSave = target;
            frame->saveImage();
            EXPECT_FALSE(frame->getPhotoWorkflow().didLastSaveWrite()) << target.getFileName();
            EXPECT_FALSE(frame->getPhotoWorkflow().getLastSaveFailure().isEmpty());
            EXPECT_FALSE(frame->hasFullSizeResult());
        }
        EXPECT_EQ(existing.loadFileAsString(), oldText);
        EXPECT_FALSE(fresh.exists());
        EXPECT_TRUE(photos.findChildFiles(juce::File::findFiles, false, "*.part*").isEmpty());
        effect()->renderOperations = &TessarynRenderOperations::real();
    }

    frame->fileToSave = fresh;
    frame->saveImage();
    EXPECT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->getPhotoWorkflow().getLastSaveFailure();
    EXPECT_TRUE(fresh.existsAsFile());
}

namespace
{
    // The stroke passes refused by the real unsharp mask, so that the render
    // fails with the reason a real operation states.
    class RefusingOperation : public TessarynForwardingOperations
    {
    public:
        bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes&, const SxImageRgbaBytes&,
                                const float*, int, const SxStrokePassSettings&) override
        {
            return inner.applyUnsharpMask(result, -2.0f, 1.0f);
        }
    };

    const juce::String refusedRenderMessage =
        "The image could not be rendered at full size: unsharp mask refused: radius -2, amount 1.";
}

// The user reads why the full-size render failed, in the save's alert and on
// the batch's error stream; a success after it, and a failure that states no
// reason, carry nothing of the earlier one.
TEST_F(FailedFullSizeRenderTest, TheReasonOfAFailedRenderReachesTheUserAndDoesNotOutliveIt)
{
    auto photo = jpeg("photo.jpg", 160, 120, {});
    ASSERT_TRUE(openWithoutRender(photo));
    ASSERT_NE(effect(), nullptr);
    auto target = photos.getChildFile("styled.png");
    frame->fileToSave = target;

    RefusingOperation refusing;
    effect()->renderOperations = &refusing;
    frame->saveImage();
    EXPECT_EQ(frame->getPhotoWorkflow().getLastSaveFailure(), refusedRenderMessage);
    ASSERT_EQ(frame->problems.size(), 1);
    EXPECT_EQ(frame->problems[0], "Save Failed: " + refusedRenderMessage);

    effect()->renderOperations = &TessarynRenderOperations::real();
    frame->saveImage();
    EXPECT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->getPhotoWorkflow().getLastSaveFailure();
    EXPECT_TRUE(frame->getPhotoWorkflow().getLastSaveFailure().isEmpty());

    // The document is as it was at the last save, whose result would be
    // written again: the render is forced.
    PartWayFailure silent(PartWayFailure::Where::colour);
    effect()->renderOperations = &silent;
    frame->getPhotoWorkflow().keptFullSizeResult.reset();
    frame->saveImage();
    EXPECT_EQ(frame->getPhotoWorkflow().getLastSaveFailure(), "The image could not be rendered at full size.");
    effect()->renderOperations = &TessarynRenderOperations::real();
}

// A raster the full-size render cannot have is named with its size.
TEST_F(FailedFullSizeRenderTest, ARenderWithoutMemoryForItsImagesSaysSo)
{
    auto photo = jpeg("photo.jpg", 160, 120, {});
    ASSERT_TRUE(openWithoutRender(photo));
    frame->fileToSave = photos.getChildFile("styled.png");

    const auto previous = SxPixelLimit::getMaxPixels();
    SxPixelLimit::setMaxPixels(160 * 120 - 1);
    frame->saveImage();
    SxPixelLimit::setMaxPixels(previous);

    const juce::String timesSign(juce::CharPointer_UTF8("\xc3\x97"));
    EXPECT_EQ(frame->getPhotoWorkflow().getLastSaveFailure(),
              "The image could not be rendered at full size: a 160 " + timesSign
                  + " 120 image is larger than the program can hold.");
    EXPECT_FALSE(frame->getPhotoWorkflow().didLastSaveWrite());
}

// The batch prints the same reason on its one error line.
TEST_F(FailedFullSizeRenderTest, TheBatchPrintsTheReasonOfAFailedRender)
{
    auto photo = jpeg("photo.jpg", 160, 120, {});
    auto output = photos.getChildFile("batch.png");
    frame->setBatch(photo.getFullPathName(), output.getFullPathName());
    ASSERT_TRUE(openWithoutRender(photo));

    RefusingOperation refusing;
    effect()->renderOperations = &refusing;
    testing::internal::CaptureStderr();
    frame->runRandomRender();
    const juce::String printed(testing::internal::GetCapturedStderr());
    effect()->renderOperations = &TessarynRenderOperations::real();

    EXPECT_TRUE(frame->hasBatchFailed());
    EXPECT_TRUE(printed.contains("the batch render failed: " + refusedRenderMessage)) << printed;
    EXPECT_FALSE(output.exists());
}
