/*
 * Exercises the frame's preview rendering, which runs on a worker thread while the message thread
 * keeps serving the canvas and the controls. A probe layer appended on top of the stack counts
 * renders by thread and can hold the worker in mid-render, so that a test can look at the frame in
 * that state. The tests open a photo without rendering, start renders themselves, and pump the
 * message loop until the worker has ended before they read its results.
 */
#include "PhotoTestSupport.h"

#include "app/PhotoFileReader.h"
#include "app/StaticImageLayer.h"
#include "layers/effect/TessarynEffect.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace phototest;

namespace
{
    // A real layer on top of the stack that passes the image below through.
    // On a worker it can hold the render open and notes what the canvas shows
    // meanwhile; on the message thread it only counts.
    class RecordingHoldingLayer : public Layer
    {
    public:
        SxImageRgbaBytes* renderIfNeeded(LayerRenderContext& context) override
        {
            dirty = false;
            // The thread tells the two kinds of render apart. messageThreadRenders can be a plain
            // int because only the message thread touches it, while the worker's counter is
            // atomic.
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            {
                ++messageThreadRenders;
                return context.imageBelow;
            }
            ++workerRenders;
            // Only the first worker render is kept, and as a clone, so it can still be compared
            // after the layers below have rendered again.
            if (context.imageBelow != nullptr && firstBelow == nullptr)
                firstBelow.reset(context.imageBelow->clone());
            // Noted before the wait below, and overwritten by each worker render, so the values
            // left are those of the last one.
            if (auto* document = GenericAppDocument::getLatestDocument())
            {
                sawToolMarksHidden = document->hidesToolMarks();
                shownDuringWorker = document->getShownImage();
            }
            // The wait gives up after 20 seconds, so a test that ends before it signals does not
            // hold the worker forever. A signal given before the worker gets here is kept by the
            // event and not lost.
            if (holds)
                release.wait(20000);
            return context.imageBelow;
        }

        std::atomic<bool> holds { false };
        juce::WaitableEvent release;
        std::atomic<int> workerRenders { 0 };
        int messageThreadRenders = 0;
        // Not atomic: the test reads it only after the worker has ended.
        SxOwned<SxImageRgbaBytes> firstBelow;
        std::atomic<bool> sawToolMarksHidden { false };
        // Kept for its address only. The tests compare it and never look through it, since the
        // image may be gone by then.
        std::atomic<SxImageRgbaBytes*> shownDuringWorker { nullptr };
    };

    class RenderPreviewTest : public ::testing::Test, protected PhotoDesk
    {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            ASSERT_TRUE(photos.isDirectory());
            setUpFrame(300, true);
        }

        // googletest calls this after a skipped SetUp too, so it also runs when no frame was set
        // up.
        void TearDown() override { tearDownFrame(); }

        // Opens a photo without rendering, then lets renders run.
        void openPhoto(int width, int height)
        {
            ASSERT_TRUE(openWithoutRender(jpeg("photo.jpg", width, height)));
            ASSERT_NE(frame->getLayerStack()->firstEffectLayer(), nullptr);
        }

        // Null when the first effect layer is of another type, so a test checks it before use.
        TessarynEffect* effect() { return dynamic_cast<TessarynEffect*>(frame->getLayerStack()->firstEffectLayer()); }

        // Pumps the message loop for up to a minute and returns false if the worker is still
        // running then.
        bool waitForRenderEnd() { return runUntil([] { return ! FramePhotoWorkflow::isRenderThreadRunning(); }, 60000); }

    };
}

TEST_F(RenderPreviewTest, ARequestDuringARenderIsDroppedAndTheNewestSettingsAreShown)
{
    openPhoto(320, 240);
    auto* holding = new RecordingHoldingLayer();
    frame->getLayerStack()->appendLayer(holding);
    ASSERT_NE(effect(), nullptr);

    effect()->contrast = 0.1f;
    effect()->strokeLength = 0.2f;
    effect()->setDirty(true);
    // Has to be set before the request, or the worker could pass the probe without waiting.
    holding->holds = true;
    frame->requestRender();
    ASSERT_TRUE(FramePhotoWorkflow::isRenderThreadRunning());
    // A running thread may not have reached the probe yet. Once the count is 1, the layers below
    // have rendered with 0.1 and 0.2, so the changes further down cannot reach that image.
    ASSERT_TRUE(runUntil([&] { return holding->workerRenders.load() == 1; }, 60000));

    // Meanwhile: the overlay is up, the controls are off, and a second
    // request and a region render do nothing.
    EXPECT_NE(frame->getCanvas().getActivityIndicator(), nullptr);
    EXPECT_FALSE(frame->getLayout().areControlsEnabled());
    EXPECT_TRUE(frame->isPreviewRendering());
    effect()->contrast = 0.9f;
    effect()->strokeLength = 0.9f;
    effect()->setDirty(true);
    frame->requestRender();
    frame->renderRegion(SxRect(0, 0, 50, 50), false);
    EXPECT_EQ(holding->messageThreadRenders, 0);

    // Cleared before the signal: the event releases one wait, and a later worker render must not
    // wait again.
    holding->holds = false;
    holding->release.signal();
    ASSERT_TRUE(waitForRenderEnd());
    EXPECT_EQ(holding->workerRenders.load(), 1); // one thread only; the second request was dropped

    // Afterwards: the completion rendered the dirty stack once more.
    EXPECT_EQ(frame->getCanvas().getActivityIndicator(), nullptr);
    EXPECT_TRUE(frame->getLayout().areControlsEnabled());
    EXPECT_FALSE(frame->isPreviewRendering());
    auto* shown = frame->getCanvas().getDocument()->getShownImage();
    ASSERT_NE(shown, nullptr);
    // The same object, not an equal copy.
    EXPECT_EQ(shown, frame->getPhotoWorkflow().getPreviewResult());
    SxOwned<SxImageRgbaBytes> shownCopy(shown->clone());

    // With every layer dirty, the direct render computes the whole stack anew instead of handing
    // back kept images.
    frame->getLayerStack()->markAllDirty();
    auto* direct = frame->getLayerStack()->renderStack(nullptr, false, false);
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(direct->isEqualTo(*shownCopy)) << "the shown image is the render with the second settings";
    ASSERT_NE(holding->firstBelow, nullptr);
    EXPECT_FALSE(holding->firstBelow->isEqualTo(*shownCopy)) << "the first settings' render is not what is shown";
}

TEST_F(RenderPreviewTest, ReplayingStartsNoRenderAndManualRedrawDoesNotStopTheProduct)
{
    openPhoto(200, 150);
    frame->setReplaying(true);
    frame->requestRender();
    EXPECT_FALSE(FramePhotoWorkflow::isRenderThreadRunning());
    frame->setReplaying(false);

    frame->getMainSettings()->setValue("manualRedraw", true);
    // The manualRedraw setting is on, yet a stack change still starts the worker.
    frame->stackChanged(true, nullptr);
    EXPECT_TRUE(FramePhotoWorkflow::isRenderThreadRunning());
    ASSERT_TRUE(waitForRenderEnd());
    EXPECT_NE(frame->getPhotoWorkflow().getPreviewResult(), nullptr);
}

TEST_F(RenderPreviewTest, RegionRendersRunOnTheMessageThreadWhenNoThreadRuns)
{
    openPhoto(200, 150);
    frame->requestRender();
    ASSERT_TRUE(waitForRenderEnd());
    // Appended after the first render has ended, so the count below comes from the region render
    // alone.
    auto* holding = new RecordingHoldingLayer();
    frame->getLayerStack()->appendLayer(holding);
    frame->renderRegion(SxRect(10, 10, 40, 40), true);
    // Checked without pumping the loop: the region has rendered by the time the call returns.
    EXPECT_EQ(holding->messageThreadRenders, 1);
}

TEST_F(RenderPreviewTest, AFullSizeRenderKeepsThePreviewOnTheCanvasAndRestoresTheStack)
{
    openPhoto(1600, 1200);
    frame->requestRender();
    ASSERT_TRUE(waitForRenderEnd());
    auto* preview = frame->getPhotoWorkflow().getPreviewResult();
    ASSERT_NE(preview, nullptr);
    SxOwned<SxImageRgbaBytes> previewCopy(preview->clone());

    auto* holding = new RecordingHoldingLayer();
    frame->getLayerStack()->appendLayer(holding);
    // The probe's holds flag stays false here. This call returns only with the finished image, so
    // a held worker would stall it.
    SxOwned<SxImageRgbaBytes> result(frame->renderFullResolution());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->width, 1600);
    EXPECT_EQ(result->height, 1200);

    // During the render the canvas showed a private copy with no tool marks.
    EXPECT_GE(holding->workerRenders.load(), 1);
    EXPECT_TRUE(holding->sawToolMarksHidden.load());
    // Differing from both the working and the source image means the canvas showed a third one.
    auto* shownMeanwhile = holding->shownDuringWorker.load();
    EXPECT_NE(shownMeanwhile, nullptr);
    EXPECT_NE(shownMeanwhile, frame->getWorkingImage());
    EXPECT_NE(shownMeanwhile, frame->getSourceImage());

    // Afterwards the stack and the canvas are back on the preview.
    EXPECT_EQ(frame->getPhotoWorkflow().findBaseLayer()->getImage(), frame->getWorkingImage());
    EXPECT_FALSE(frame->getLayerStack()->finalRender);
    EXPECT_FALSE(frame->getCanvas().getDocument()->hidesToolMarks());
    EXPECT_EQ(frame->getCanvas().getDocument()->getShownImage(), frame->getPhotoWorkflow().getPreviewResult());
    EXPECT_TRUE(frame->getPhotoWorkflow().getPreviewResult()->isEqualTo(*previewCopy));
    EXPECT_FALSE(frame->isPreviewRendering());
}
