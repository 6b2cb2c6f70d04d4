// A stroke of the real remove brush on the product frame, with the real
// effect rendered on the GPU beforehand: the brush only edits the mask, and
// the frame recomposes what it touched from the kept images.

#include "PhotoTestSupport.h"

#include "app/GenericAppDocument.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/LayerManager.h"
#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynForwardingOperations.h"
#include "tests/support/CanvasTestSupport.h"
#include "imaging/strokes/SxBrush.h"
#include "tools/SxBrushTool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace
{
    // The product frame, recording the region renders the brush asks for
    // and the stack renders anything starts.
    class StrokeFrame : public phototest::PhotoFrame
    {
    public:
        StrokeFrame() : phototest::PhotoFrame(200) {}
        ~StrokeFrame() override { photoWorkflow.finishRunningRender(); }

        void renderRegion(const SxRect& rect, bool quick) override
        {
            regionRenders.push_back(rect);
            phototest::PhotoFrame::renderRegion(rect, quick);
        }
        void requestStackRender(bool showBusy, const SxRect* region) override
        {
            ++stackRenders;
            phototest::PhotoFrame::requestStackRender(showBusy, region);
        }

        void buildInterface()
        {
            buildUserInterface();
            setSize(1280, 800);
        }

        std::vector<SxRect> regionRenders;
        int stackRenders = 0;
    };

    bool inside(const SxRect& r, int x, int y)
    {
        return (float) x >= r.left && (float) x <= r.right && (float) y >= r.top && (float) y <= r.bottom;
    }

    // Sum over R, G and B of the distance between a canvas pixel and a raster
    // pixel (bytes A, R, G, B).
    int distance(const juce::Colour& shown, const uint8_t* argb)
    {
        return std::abs((int) shown.getRed() - argb[1]) + std::abs((int) shown.getGreen() - argb[2])
               + std::abs((int) shown.getBlue() - argb[3]);
    }

    class BrushStrokeRenderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            frame = std::make_unique<StrokeFrame>();
            frame->buildInterface();
            window = std::make_unique<juce::DocumentWindow>("Tessaryn Art", juce::Colours::grey, 0);
            window->setContentNonOwned(frame.get(), true);
            window->setVisible(true);

            const auto file = home.getHome().getChildFile("photo.jpg");
            ASSERT_TRUE(phototest::writeJpeg(file, 200, 150));
            ASSERT_TRUE(frame->openImageFile(file, false));
            ASSERT_TRUE(phototest::runUntil(
                [this] { return ! FramePhotoWorkflow::isRenderThreadRunning() && ! frame->isPreviewRendering(); },
                60000));
        }

        void TearDown() override
        {
            if (frame != nullptr)
                frame->prepareForShutdown();
            pointers.reset();
            if (window != nullptr)
                window->clearContentComponent();
            window.reset();
            frame.reset();
        }

        juce::Point<float> viewPointOf(float imageX, float imageY)
        {
            const auto p = frame->getCanvas().getDocument()->imageToViewPoint(SxPoint(imageX, imageY, 1.0f));
            return { p.x, p.y };
        }

        TemporaryHome home;
        std::unique_ptr<StrokeFrame> frame;
        std::unique_ptr<juce::DocumentWindow> window;
        std::unique_ptr<CanvasPointers> pointers;
    };
}

TEST_F(BrushStrokeRenderTest, RemoveStrokeMovesCanvasPixelsTowardTheBoostedPhotoOnlyWhereItsDabsWent)
{
    auto* effect = dynamic_cast<TessarynEffect*>(frame->getLayerStack()->firstEffectLayer());
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->lastRenderSucceeded) << "the preview render on the GPU";
    auto* tool = dynamic_cast<SxBrushTool*>(effect->removeBrushTool);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(frame->getTools().getCurrentTool(), tool) << "the remove brush is current at the first build";
    auto* mask = TessarynEffect::brushMask.get();
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(effect->brushSourceImage, nullptr);
    auto* canvas = frame->getCanvas().getDocument();
    ASSERT_NE(canvas, nullptr);
    auto* shown = canvas->getShownImage();
    ASSERT_NE(shown, nullptr);
    const int w = shown->width, h = shown->height;
    ASSERT_EQ(mask->width, w);
    ASSERT_EQ(effect->brushSourceImage->width, w);

    // A stroke small against the photo, so most of it must stay as it is;
    // full strength, so that its middle removes the effect completely.
    tool->setBrushSize(16.0f);
    tool->setOpacity(1.0f);
    const RasterPtr boosted(effect->brushSourceImage->clone());
    const juce::Image before = canvas->getShownImageCopy().createCopy();
    frame->regionRenders.clear();
    const int stackRendersBefore = frame->stackRenders;

    pointers = std::make_unique<CanvasPointers>(*window, 500000, 700);
    pointers->press(0, *canvas, viewPointOf(60.0f, 70.0f));
    for (float x = 64.0f; x <= 120.0f; x += 4.0f)
    {
        pointers->drag(0, *canvas, viewPointOf(x, 70.0f + (x - 60.0f) / 4.0f));
        EXPECT_FALSE(FramePhotoWorkflow::isRenderThreadRunning()) << "a brush render runs no worker";
    }
    pointers->release(0, *canvas, viewPointOf(120.0f, 85.0f));
    pointers->move(0, *frame, { 5.0f, 5.0f });
    runMessageLoopFor(30);

    EXPECT_EQ(frame->stackRenders, stackRendersBefore) << "no full stack render";
    ASSERT_GE(frame->regionRenders.size(), 2u);
    SxRect stroke = SxRect::emptyStart;
    for (const auto& r : frame->regionRenders)
        unionDirtyRect(stroke, r);
    ASSERT_LT((stroke.right - stroke.left) * (stroke.bottom - stroke.top), 0.4f * (float) (w * h));

    const juce::Image& after = canvas->getShownImageCopy();
    ASSERT_EQ(after.getWidth(), w);
    ASSERT_EQ(after.getHeight(), h);

    // Inside, the canvas shows the effect and the colour-boosted photo mixed
    // by the mask: before + (boosted - before) x mask / 255 (opaque images).
    int changedOutside = 0, maskOutside = 0, changedInside = 0, offMix = 0;
    long removedBefore = 0, removedAfter = 0;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto was = before.getPixelAt(x, y);
            const auto now = after.getPixelAt(x, y);
            const int m = mask->getRowPointer(y)[x];
            if (! inside(stroke, x, y))
            {
                changedOutside += was != now ? 1 : 0;
                maskOutside += m != 0 ? 1 : 0;
                continue;
            }
            changedInside += was != now ? 1 : 0;
            const auto* target = boosted->getRow(y) + 4 * x;
            const int wasChannels[] = { was.getRed(), was.getGreen(), was.getBlue() };
            const int nowChannels[] = { now.getRed(), now.getGreen(), now.getBlue() };
            bool mixed = true;
            for (int c = 0; c < 3; ++c)
            {
                const float expected
                    = (float) wasChannels[c] + (float) (target[c + 1] - wasChannels[c]) * (float) m / 255.0f;
                mixed = mixed && std::abs((float) nowChannels[c] - expected) <= 2.5f;
            }
            offMix += mixed ? 0 : 1;
            if (m >= 250)
            {
                removedBefore += distance(was, target);
                removedAfter += distance(now, target);
            }
        }
    }

    EXPECT_EQ(changedOutside, 0) << "canvas pixels outside the dabs changed";
    EXPECT_EQ(maskOutside, 0) << "mask bytes outside the dabs changed";
    EXPECT_GT(changedInside, 200);
    EXPECT_EQ(offMix, 0) << "pixels inside that do not show the mask's mix";
    ASSERT_GT(removedBefore, 0) << "the effect differs from the boosted photo where the brush went";
    EXPECT_LE(removedAfter * 20, removedBefore) << "where the mask is full the canvas shows the boosted photo";

    // Along the stroke's middle the mask is well into the removed side.
    EXPECT_GT(mask->getRowPointer(77)[90], 128);
}

namespace
{
    // The real operations, holding the render at its first step until the
    // test lets it go: a preview render that is observably running (and
    // holding the effect's image lock) for as long as the test needs.
    class HeldRender : public TessarynForwardingOperations
    {
    public:
        bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                          bool fullSize) override
        {
            entered = true;
            letGo.wait(120000);
            return inner.computeStructureTensorAngles(image, preBlurRadius, tensorBlur, fullSize);
        }

        std::atomic<bool> entered { false };
        juce::WaitableEvent letGo { true };
    };
}

TEST_F(BrushStrokeRenderTest, DragsMadeWhileAPreviewRenderRunsAllReachTheMaskAndTheCanvasOnceItEnds)
{
    auto* effect = dynamic_cast<TessarynEffect*>(frame->getLayerStack()->firstEffectLayer());
    ASSERT_NE(effect, nullptr);
    auto* tool = dynamic_cast<SxBrushTool*>(effect->removeBrushTool);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(frame->getTools().getCurrentTool(), tool);
    auto* canvas = frame->getCanvas().getDocument();
    ASSERT_NE(canvas, nullptr);
    tool->setBrushSize(12.0f);
    tool->setOpacity(1.0f);

    // Outlives the test body, so that a render still running in TearDown
    // never reaches a destroyed object.
    static HeldRender held;
    held.entered = false;
    held.letGo.reset();
    effect->renderOperations = &held;
    effect->dirty = true;
    frame->requestRender();
    const bool renderHeld = phototest::runUntil([&] { return held.entered.load(); }, 60000);
    if (! renderHeld)
        held.letGo.signal();
    ASSERT_TRUE(renderHeld);

    // Four drags across the photo through the window, behind the busy overlay.
    pointers = std::make_unique<CanvasPointers>(*window, 500000, 700);
    const int rows[] = { 30, 60, 90, 120 };
    for (int y : rows)
    {
        pointers->press(0, *canvas, viewPointOf(20.0f, (float) y));
        for (float x = 24.0f; x <= 180.0f; x += 4.0f)
            pointers->drag(0, *canvas, viewPointOf(x, (float) y));
        pointers->release(0, *canvas, viewPointOf(180.0f, (float) y));
        pointers->pause(800);
    }
    const bool stillRendering = FramePhotoWorkflow::isRenderThreadRunning() && frame->isPreviewRendering();
    const size_t waiting = effect->getWaitingDabs().size();
    held.letGo.signal();
    const bool ended = phototest::runUntil(
        [this] { return ! FramePhotoWorkflow::isRenderThreadRunning() && ! frame->isPreviewRendering(); }, 60000);
    ASSERT_TRUE(ended);
    effect->renderOperations = &TessarynRenderOperations::real();
    EXPECT_TRUE(stillRendering) << "the drags were not made while the render ran";
    EXPECT_GT(waiting, 0u) << "no dab waited for the render";
    EXPECT_TRUE(effect->getWaitingDabs().isEmpty());
    ASSERT_TRUE(effect->lastRenderSucceeded);

    // The strokes' middle lines are well into the removed side.
    auto* mask = TessarynEffect::brushMask.get();
    ASSERT_NE(mask, nullptr);
    int unpainted = 0;
    for (int y : rows)
        for (int x = 24; x <= 176; x += 4)
            unpainted += mask->getRowPointer(y)[x] < 200 ? 1 : 0;
    EXPECT_EQ(unpainted, 0) << "points along the drags that the mask does not hold";

    // Without any brush event after the render, the canvas shows the effect
    // and the colour-boosted photo mixed by that mask: effect + (boosted -
    // effect) x mask / 255 (opaque images).
    ASSERT_NE(effect->brushSourceImage, nullptr);
    ASSERT_NE(effect->strokeResultImage, nullptr);
    const juce::Image& shown = canvas->getShownImageCopy();
    ASSERT_EQ(shown.getWidth(), mask->width);
    ASSERT_EQ(shown.getHeight(), mask->height);
    int offMix = 0, removed = 0;
    long effectOffBoosted = 0;
    for (int y = 0; y < mask->height; ++y)
        for (int x = 0; x < mask->width; ++x)
        {
            const int m = mask->getRowPointer(y)[x];
            const auto* boosted = effect->brushSourceImage->getRow(y) + 4 * x;
            const auto* alone = effect->strokeResultImage->getRow(y) + 4 * x;
            const auto now = shown.getPixelAt(x, y);
            const int nowChannels[] = { now.getRed(), now.getGreen(), now.getBlue() };
            bool mixed = true;
            for (int c = 0; c < 3; ++c)
            {
                const float expected
                    = (float) alone[c + 1] + (float) (boosted[c + 1] - alone[c + 1]) * (float) m / 255.0f;
                mixed = mixed && std::abs((float) nowChannels[c] - expected) <= 2.5f;
                if (m >= 200)
                    effectOffBoosted += std::abs(alone[c + 1] - boosted[c + 1]);
            }
            offMix += mixed ? 0 : 1;
            removed += m >= 200 ? 1 : 0;
        }
    EXPECT_GT(removed, 4 * 150);
    EXPECT_GT(effectOffBoosted, 10L * removed) << "the effect looks like the boosted photo: the check shows nothing";
    EXPECT_EQ(offMix, 0) << "canvas pixels that do not show the mask's mix";
}
