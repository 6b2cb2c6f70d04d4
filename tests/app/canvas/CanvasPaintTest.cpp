// What the canvas paints: backing, background colour, image, result, overlay
// and mask tint, shadow, placeholder, tool marks and the paint callback.
#include "tests/support/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Each test sets up the canvas, paints it with paintCanvas and reads single pixels of the
    // picture returned. With zoom 1 and offsets (ox, oy), image pixel (x, y) is found at (ox + x,
    // oy + y), which is where the coordinates in the tests come from.
    class CanvasPaint : public ::testing::Test
    {
    protected:
        void SetUp() override { GenericAppDocument::forgetPreviousSize(); }
        void TearDown() override
        {
            // Takes a test's image, mask and overlay off the canvas before the frame is destroyed.
            // The result needs no line of its own, since setting the shown image clears it.
            canvas().setImage(nullptr);
            canvas().setMaskOverlay(nullptr);
            canvas().setOverlayImage(nullptr);
        }

        GenericAppDocument& canvas() { return frame.getDocument(); }
        // A failed ASSERT leaves this helper but not the calling test, which would then go on with
        // the old colour.
        void setBackground(int r, int g, int b, int a)
        {
            auto* settings = frame.getMainSettings();
            ASSERT_NE(settings, nullptr);
            settings->setValue("backgroundColor.red", r);
            settings->setValue("backgroundColor.green", g);
            settings->setValue("backgroundColor.blue", b);
            settings->setValue("backgroundColor.alpha", a);
        }

        TemporaryHome home;
        // The canvas is 300 by 200, the size that the fitting and centring numbers below start
        // from. The host kind 0 is the standalone program.
        CanvasTestFrame frame { 0, { 0, 40, 300, 200 } };
    };

    ::testing::AssertionResult colourNear(juce::Colour actual, int r, int g, int b, int tolerance = 1)
    {
        // The tolerance applies to each channel on its own and absorbs rounding in blending. Alpha
        // is not compared, so a fully transparent pixel also passes for black; tests that care
        // about coverage check alpha themselves.
        if (std::abs(actual.getRed() - r) <= tolerance && std::abs(actual.getGreen() - g) <= tolerance
            && std::abs(actual.getBlue() - b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got (" << (int) actual.getRed() << ", " << (int) actual.getGreen()
                                             << ", " << (int) actual.getBlue() << "), expected (" << r << ", " << g
                                             << ", " << b << ")";
    }

    // The straight-alpha over rule onto an opaque backing, rounded.
    int over(int source, int alpha, int backing) { return (source * alpha + backing * (255 - alpha) + 127) / 255; }

    // Leaves a yellow 2 by 2 mark at the top left of the area it is given. A test can then see
    // both that it was called and where its paint landed.
    class MarkingTool : public SxTool
    {
    public:
        void paintUnder(juce::Graphics&) override { ++under; }
        void paintOver(juce::Graphics& g, const SxRect& area) override
        {
            ++overCount;
            lastArea = area;
            g.setColour(juce::Colours::yellow);
            g.fillRect((int) area.left, (int) area.top, 2, 2);
        }
        int under = 0, overCount = 0;
        SxRect lastArea;
    };

    // Counts the paints and notes which canvas made the call, so a test can tell a skipped
    // callback from one called for another canvas.
    class RecordingPaintCallback : public GenericAppDocumentPaintCallback
    {
    public:
        void paintOnDocument(GenericAppDocument* document, juce::Graphics& g) override
        {
            ++calls;
            seenDocument = document;
            clips.push_back(g.getClipBounds());
        }
        int calls = 0;
        GenericAppDocument* seenDocument = nullptr;
        std::vector<juce::Rectangle<int>> clips;
    };
}

TEST_F(CanvasPaint, TransparentPixelsShowTheCheckerboardOverGreyWithTheDefaultBackground)
{
    // Without a colour the raster is transparent, so what is painted in its place is the backing
    // alone.
    auto image = makeRaster(64, 64);
    canvas().setImage(image.get());
    canvas().setZoomAndOffsets(1.0f, 100.0f, 50.0f);

    const auto painted = paintCanvas(canvas());
    // The squares are 8 pixels wide and start at the image's corner: 100 to 107 is light, 108 is
    // the first dark column, and one step both right and down is light again.
    EXPECT_TRUE(colourNear(painted.getPixelAt(100, 50), 164, 164, 164));
    EXPECT_TRUE(colourNear(painted.getPixelAt(107, 57), 164, 164, 164));
    EXPECT_TRUE(colourNear(painted.getPixelAt(108, 50), 123, 123, 123));
    EXPECT_TRUE(colourNear(painted.getPixelAt(100, 58), 123, 123, 123));
    EXPECT_TRUE(colourNear(painted.getPixelAt(108, 58), 164, 164, 164));
    // Outside the image: no backing (the shadow aside, far away is untouched).
    EXPECT_EQ(painted.getPixelAt(5, 190).getAlpha(), 0);
}

TEST_F(CanvasPaint, AnOpaqueBackgroundColourHidesTheCheckerboard)
{
    setBackground(255, 255, 255, 255);
    auto image = makeRaster(64, 64);
    canvas().setImage(image.get());
    canvas().setZoomAndOffsets(1.0f, 100.0f, 50.0f);

    const auto painted = paintCanvas(canvas());
    // (108, 50) is a dark square in the test above, and (163, 113) is the last pixel of the image,
    // 100 + 63 and 50 + 63. White at both shows that the fill covers the pattern up to the far
    // corner.
    for (auto p : { juce::Point<int>(100, 50), juce::Point<int>(108, 50), juce::Point<int>(163, 113) })
        EXPECT_TRUE(colourNear(painted.getPixelAt(p.x, p.y), 255, 255, 255)) << p.toString();

    // Read at every paint: a new colour shows without touching the canvas.
    setBackground(0, 0, 255, 255);
    EXPECT_TRUE(colourNear(paintCanvas(canvas()).getPixelAt(108, 50), 0, 0, 255));
}

TEST_F(CanvasPaint, OpaqueImagePixelsArePaintedAtTheirPlace)
{
    auto image = makeRaster(20, 10, packColour(200, 40, 10, 255));
    // The last pixel gets its own colour to catch an image painted one pixel too small or shifted:
    // 30 + 19 = 49 and 20 + 9 = 29.
    image->setPixel(packColour(0, 250, 0, 255), 19, 9);
    canvas().setImage(image.get());
    canvas().setZoomAndOffsets(1.0f, 30.0f, 20.0f);

    const auto painted = paintCanvas(canvas());
    EXPECT_TRUE(colourNear(painted.getPixelAt(30, 20), 200, 40, 10));
    EXPECT_TRUE(colourNear(painted.getPixelAt(49, 29), 0, 250, 0));
    // Column 50 is the first one past the right edge. The shadow may colour it, so the test only
    // rules out the image's green.
    EXPECT_FALSE(colourNear(painted.getPixelAt(50, 29), 0, 250, 0));
}

TEST_F(CanvasPaint, AFittedImageIsFittedAgainWhenTheCanvasGrowsAndAZoomedOneKeepsItsZoom)
{
    auto image = makeRaster(100, 50, packColour(200, 40, 10, 255));
    canvas().setImage(image.get());
    // The painted image's columns along its middle row.
    auto paintedWidth = [this]
    {
        // Paints afresh and measures from the first to the last column in the image's colour, both
        // included, or 0 if there is none. The wider tolerance of 3 allows for scaling.
        const auto painted = paintCanvas(canvas());
        const int y = painted.getHeight() / 2;
        int first = -1, last = -1;
        for (int x = 0; x < painted.getWidth(); ++x)
            if (colourNear(painted.getPixelAt(x, y), 200, 40, 10, 3))
            {
                first = first < 0 ? x : first;
                last = x;
            }
        return first < 0 ? 0 : last - first + 1;
    };

    // The 100 by 50 image is twice as wide as high, so at 300 by 200 the width decides: 285 wide
    // is about 143 high, which fits. At 600 by 400 both sides double and the width still decides.
    canvas().fitInWindow(false);
    EXPECT_NEAR(paintedWidth(), 285, 2); // 95 % of 300
    canvas().setSize(600, 400);
    EXPECT_NEAR(paintedWidth(), 570, 2);
    canvas().setSize(400, 100);
    EXPECT_NEAR(paintedWidth(), 190, 2); // now the height decides: 95 of 100, twice as wide

    // Once the user zooms, a resize moves the image but keeps its size.
    canvas().zoomIn();
    // Read after zooming and compared exactly below: a resize must not touch the zoom at all, so
    // there is no rounding to allow for.
    const float zoomed = canvas().getZoom();
    const int width = paintedWidth();
    canvas().setSize(600, 400);
    EXPECT_EQ(canvas().getZoom(), zoomed);
    EXPECT_EQ(paintedWidth(), width);
}

TEST_F(CanvasPaint, TheMaskTintsExactlyItsPixelsRedAtAlpha89)
{
    setBackground(255, 255, 255, 255);
    auto image = makeRaster(64, 64, packColour(0, 0, 255, 255));
    canvas().setImage(image.get());
    canvas().setZoomAndOffsets(1.0f, 100.0f, 50.0f);
    MaskPtr mask(new SxImageAlphaByte(64, 64));
    // The row comes first and then the column, so this is pixel (20, 10) of the mask, seen at
    // (120, 60) in the painted canvas.
    mask->getRowPointer(10)[20] = 255;
    canvas().setMaskOverlay(mask.get());

    const auto painted = paintCanvas(canvas());
    // Red at alpha 89 over blue gives red (255 x 89 + 127) / 255 = 89 and blue (255 x 166 + 127) /
    // 255 = 166, so (89, 0, 166) is expected.
    EXPECT_TRUE(colourNear(painted.getPixelAt(120, 60), over(255, 89, 0), 0, over(0, 89, 255), 2));
    // The four direct neighbours stay pure blue, so the tint neither spreads nor blurs at zoom 1.
    for (auto p : { juce::Point<int>(119, 60), juce::Point<int>(121, 60), juce::Point<int>(120, 59),
                    juce::Point<int>(120, 61) })
        EXPECT_TRUE(colourNear(painted.getPixelAt(p.x, p.y), 0, 0, 255)) << p.toString();

    // The tint copy itself: red at alpha 89 exactly there, transparent elsewhere.
    const auto& tint = canvas().getMaskOverlayCopy();
    EXPECT_EQ(tint.getPixelAt(20, 10).getAlpha(), 89);
    EXPECT_EQ(tint.getPixelAt(21, 10).getAlpha(), 0);
}

TEST_F(CanvasPaint, SettingTheSameMaskWithARectangleRetintsOnlyThatRectangle)
{
    auto image = makeRaster(64, 64);
    canvas().setImage(image.get());
    MaskPtr mask(new SxImageAlphaByte(64, 64));
    // The mask is still empty here, so the first tint is transparent throughout. What shows up
    // later comes from the calls that follow.
    canvas().setMaskOverlay(mask.get());

    // Both pixels change in the mask, only one lies inside the rectangle given.
    mask->getRowPointer(5)[5] = 255;
    mask->getRowPointer(40)[40] = 255;
    const SxRect rect(0, 0, 9, 9);
    // The rectangle includes its edges and covers 0 to 9 both ways. (5, 5) is refreshed, while
    // (40, 40) keeps the old transparent tint although the mask has changed there.
    canvas().setMaskOverlay(mask.get(), &rect);

    const auto& tint = canvas().getMaskOverlayCopy();
    EXPECT_EQ(tint.getPixelAt(5, 5).getAlpha(), 89);
    EXPECT_EQ(tint.getPixelAt(40, 40).getAlpha(), 0);

    // The whole mask again retints everything; clearing inside the rectangle works too.
    mask->getRowPointer(5)[5] = 0;
    // A refresh has to write cleared pixels too. If it only added tint, an erased stroke would
    // stay visible.
    canvas().setMaskOverlay(mask.get(), &rect);
    EXPECT_EQ(canvas().getMaskOverlayCopy().getPixelAt(5, 5).getAlpha(), 0);
    canvas().setMaskOverlay(mask.get());
    EXPECT_EQ(canvas().getMaskOverlayCopy().getPixelAt(40, 40).getAlpha(), 89);

    canvas().setMaskOverlay(nullptr);
    EXPECT_FALSE(canvas().getMaskOverlayCopy().isValid());
    EXPECT_EQ(canvas().getMaskOverlay(), nullptr);
}

TEST_F(CanvasPaint, AMaskOfAnotherSizeIsTintedAtItsOwnSizeAndDrawnScaled)
{
    setBackground(255, 255, 255, 255);
    auto image = makeRaster(64, 64, packColour(0, 0, 255, 255));
    canvas().setImage(image.get());
    canvas().setZoomAndOffsets(1.0f, 100.0f, 50.0f);
    MaskPtr mask(new SxImageAlphaByte(8, 8));
    // Both edges are included, so 0 to 7 fills the whole mask. Drawn over the 64 by 64 image, each
    // mask pixel covers 8 by 8 image pixels.
    mask->fillRect(SxRect(0, 0, 7, 7), 255);
    canvas().setMaskOverlay(mask.get());
    EXPECT_EQ(canvas().getMaskOverlayCopy().getWidth(), 8);

    // A rectangle beyond the mask is clipped to it.
    const SxRect beyond(4, 4, 500, 500);
    // Only mask pixels 4 to 7 are left of this rectangle after clipping. Those before 4 have to
    // keep the tint from the first call.
    canvas().setMaskOverlay(mask.get(), &beyond);

    const auto painted = paintCanvas(canvas());
    // (130, 80) is image pixel (30, 30), which falls into mask pixel (3, 3). That one lies outside
    // the clipped rectangle, so the tint seen here was made by the first call.
    EXPECT_TRUE(colourNear(painted.getPixelAt(130, 80), over(255, 89, 0), 0, over(0, 89, 255), 2));

    // A larger mask after a smaller one makes a new tint of its size.
    MaskPtr bigger(new SxImageAlphaByte(128, 32));
    // The rectangle is passed again, but a tint of another size cannot be patched. The copy has to
    // be made anew at 128 by 32.
    canvas().setMaskOverlay(bigger.get(), &beyond);
    EXPECT_EQ(canvas().getMaskOverlayCopy().getWidth(), 128);
    EXPECT_EQ(canvas().getMaskOverlayCopy().getHeight(), 32);
}

TEST_F(CanvasPaint, AHeldResultImageIsPaintedInsteadOfTheShownImage)
{
    auto image = makeRaster(32, 32, packColour(255, 0, 0, 255));
    auto result = makeRaster(32, 32, packColour(0, 255, 0, 255));
    canvas().setImage(image.get());
    canvas().setZoomAndOffsets(1.0f, 10.0f, 10.0f);

    canvas().setResultImage(result.get());
    // One reference is the test's own and one the canvas's, which holds the result for as long as
    // it paints it.
    EXPECT_EQ(result->getReferenceCount(), 2);
    EXPECT_TRUE(colourNear(paintCanvas(canvas()).getPixelAt(20, 20), 0, 255, 0));

    // The same image again refreshes its copy.
    result->fill(packColour(0, 0, 255, 255));
    // The canvas paints from a copy, so the new fill shows only after the image is set again. The
    // count stays at 2: setting the same image twice must not take a second reference.
    canvas().setResultImage(result.get());
    EXPECT_EQ(result->getReferenceCount(), 2);
    EXPECT_TRUE(colourNear(paintCanvas(canvas()).getPixelAt(20, 20), 0, 0, 255));

    // A new shown image clears the result and gives its reference back.
    canvas().setImage(image.get());
    EXPECT_EQ(result->getReferenceCount(), 1);
    EXPECT_EQ(canvas().getResultImage(), nullptr);
    EXPECT_TRUE(colourNear(paintCanvas(canvas()).getPixelAt(20, 20), 255, 0, 0));
}

TEST_F(CanvasPaint, TheOverlayIsPaintedOverTheImageAndRefreshedByRectangle)
{
    auto image = makeRaster(32, 32, packColour(255, 0, 0, 255));
    auto overlay = makeRaster(32, 32);
    overlay->setPixel(packColour(0, 255, 0, 255), 3, 3);
    canvas().setImage(image.get());
    canvas().setZoomAndOffsets(1.0f, 10.0f, 10.0f);
    canvas().setOverlayImage(overlay.get());
    EXPECT_EQ(overlay->getReferenceCount(), 2);

    auto painted = paintCanvas(canvas());
    EXPECT_TRUE(colourNear(painted.getPixelAt(13, 13), 0, 255, 0));
    EXPECT_TRUE(colourNear(painted.getPixelAt(14, 13), 255, 0, 0));

    overlay->setPixel(packColour(0, 0, 255, 255), 4, 3);
    overlay->setPixel(packColour(0, 0, 255, 255), 20, 20);
    // With both edges included this rectangle is the single pixel (4, 3), seen at (14, 13). The
    // other changed pixel, (20, 20), must not come along.
    const SxRect rect(4, 3, 4, 3);
    canvas().setOverlayImage(overlay.get(), &rect);
    painted = paintCanvas(canvas());
    EXPECT_TRUE(colourNear(painted.getPixelAt(14, 13), 0, 0, 255));
    EXPECT_TRUE(colourNear(painted.getPixelAt(30, 30), 255, 0, 0)); // outside the rectangle: old copy

    canvas().setOverlayImage(nullptr);
    EXPECT_EQ(overlay->getReferenceCount(), 1);
    EXPECT_TRUE(colourNear(paintCanvas(canvas()).getPixelAt(13, 13), 255, 0, 0));
}

TEST_F(CanvasPaint, TheShadowDarkensTheBackgroundBesideTheImage)
{
    auto image = makeRaster(100, 80, packColour(255, 255, 255, 255));
    canvas().setImage(image.get());
    // The image covers x 50 to 149 and y 40 to 119. The points read below lie two pixels past its
    // right and lower edges, and one far beyond the shadow's reach.
    canvas().setZoomAndOffsets(1.0f, 50.0f, 40.0f);
    const auto painted = paintCanvas(canvas());

    // Right of and below the image the shadow is drawn; far away nothing.
    EXPECT_GT(painted.getPixelAt(151, 80).getAlpha(), 0);
    EXPECT_GT(painted.getPixelAt(100, 121).getAlpha(), 0);
    EXPECT_EQ(painted.getPixelAt(260, 80).getAlpha(), 0);
}

TEST_F(CanvasPaint, TinyZoomsPaintNoImageAndNothingPaintsWithoutAnImage)
{
    RecordingPaintCallback callback;
    canvas().setPaintCallback(&callback);
    paintCanvas(canvas());
    // Without an image painting stops before the callback, so a callback may rely on there being
    // an image to mark.
    EXPECT_EQ(callback.calls, 0);

    auto image = makeRaster(10, 10, packColour(255, 0, 0, 255));
    canvas().setImage(image.get());
    // At this zoom the 10 pixel image would be half a pixel wide. Nothing is drawn for it, neither
    // backing nor shadow, but the callback still runs because an image is set.
    canvas().setZoomAndOffsets(0.05f, 20.0f, 20.0f);
    const auto painted = paintCanvas(canvas());
    for (int y = 0; y < painted.getHeight(); y += 3)
        for (int x = 0; x < painted.getWidth(); x += 3)
            ASSERT_EQ(painted.getPixelAt(x, y).getAlpha(), 0) << x << ", " << y;
    EXPECT_EQ(callback.calls, 1);
    canvas().setPaintCallback(nullptr);
}

TEST_F(CanvasPaint, ToolMarksAreSkippedWhileHiddenAndThePaintCallbackComesLast)
{
    auto image = makeRaster(40, 30, packColour(0, 0, 0, 255));
    canvas().setImage(image.get());
    // The 40 by 30 image takes 80 by 60 canvas pixels from (10, 20), so it covers x 10 to 89 and y
    // 20 to 79.
    canvas().setZoomAndOffsets(2.0f, 10.0f, 20.0f);
    MarkingTool tool;
    frame.setCurrentTool(&tool);
    RecordingPaintCallback callback;
    canvas().setPaintCallback(&callback);

    auto painted = paintCanvas(canvas());
    EXPECT_EQ(tool.under, 1);
    EXPECT_EQ(tool.overCount, 1);
    // The inclusive image rectangle fitted into (0, 0, 79, 59) loses a row to the integer fit.
    EXPECT_EQ(tool.lastArea, SxRect(10, 20, 89, 78));
    EXPECT_TRUE(colourNear(painted.getPixelAt(10, 20), 255, 255, 0));
    EXPECT_EQ(callback.calls, 1);
    EXPECT_EQ(callback.seenDocument, &canvas());

    // Hiding stops the tool's marks both under and over the image, so its counts stay at 1. The
    // paint callback is not a tool mark and runs again.
    canvas().setHideToolMarks(true);
    painted = paintCanvas(canvas());
    EXPECT_EQ(tool.under, 1);
    EXPECT_EQ(tool.overCount, 1);
    EXPECT_TRUE(colourNear(painted.getPixelAt(10, 20), 0, 0, 0));
    EXPECT_EQ(callback.calls, 2);

    // An inactive tool paints nothing either.
    canvas().setHideToolMarks(false);
    tool.setActive(false);
    // Set on the canvas directly, because setting it through the frame would make the tool active
    // again.
    canvas().setCurrentTool(&tool);
    paintCanvas(canvas());
    EXPECT_EQ(tool.overCount, 1);
    // The tool and the callback are locals, while the frame belongs to the fixture and lives
    // longer. Each pointer to them is cleared before they go.
    canvas().setCurrentTool(nullptr);
    canvas().setPaintCallback(nullptr);
    frame.currentTool = nullptr;
}

TEST_F(CanvasPaint, StandaloneThePlaceholderShowsUntilTheFirstImage)
{
    auto* placeholder = canvas().getPlaceholder();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->getParentComponent(), &canvas());
    EXPECT_EQ(placeholder->getWidth(), 273);
    EXPECT_EQ(placeholder->getHeight(), 273);
    // The middle of the 300 by 200 canvas is (150, 100). The odd width of 273 cannot be centred
    // exactly, hence the tolerance of one pixel.
    EXPECT_NEAR(placeholder->getBounds().getCentreX(), 150, 1);
    EXPECT_NEAR(placeholder->getBounds().getCentreY(), 100, 1);
    EXPECT_TRUE(dynamic_cast<juce::ImageComponent*>(placeholder)->getImage().isValid());

    canvas().setSize(600, 500);
    EXPECT_NEAR(placeholder->getBounds().getCentreX(), 300, 1);
    EXPECT_NEAR(placeholder->getBounds().getCentreY(), 250, 1);

    auto image = makeRaster(8, 8);
    // From here on the placeholder pointer above must not be used. The canvas has let go of its
    // placeholder and has no child left.
    canvas().setImage(image.get());
    EXPECT_EQ(canvas().getPlaceholder(), nullptr);
    EXPECT_EQ(canvas().getNumChildComponents(), 0);
    // Taking the image away does not bring the placeholder back: it greets only until the first
    // image.
    canvas().setImage(nullptr);
    EXPECT_EQ(canvas().getPlaceholder(), nullptr);
}

TEST(CanvasPlaceholder, WithAHostThereIsNone)
{
    TemporaryHome home;
    for (int kind : { 2, 4, 9, 10 })
    {
        CanvasTestFrame frame(kind);
        EXPECT_EQ(frame.getDocument().getPlaceholder(), nullptr) << kind;
        EXPECT_EQ(frame.getDocument().getNumChildComponents(), 0) << kind;
    }
}

TEST(CanvasRegistry, TheLatestCanvasIsPublishedWhileItLives)
{
    TemporaryHome home;
    GenericAppDocument::forgetPreviousSize();
    {
        // The inner block ends the frame's life before the last check, which wants the published
        // pointer cleared and not left pointing at a dead canvas.
        CanvasTestFrame frame;
        EXPECT_EQ(GenericAppDocument::getLatestDocument(), &frame.getDocument());
        EXPECT_EQ(frame.getDocument().getName(), "GenericAppDocument");
        EXPECT_EQ(frame.getDocument().getZoom(), 1.0f);
        EXPECT_EQ(frame.getDocument().getOffsetX(), 0.0f);
        EXPECT_EQ(frame.getDocument().getCurrentTool(), nullptr);
    }
    EXPECT_EQ(GenericAppDocument::getLatestDocument(), nullptr);
}

TEST_F(CanvasPaint, NullImagesAreAcceptedEverywhere)
{
    canvas().setImage(nullptr);
    canvas().setResultImage(nullptr);
    canvas().setOverlayImage(nullptr);
    canvas().setMaskOverlay(nullptr);
    const SxRect rect(0, 0, 5, 5);
    // A rectangle asks for a partial refresh, but with null there is nothing to refresh from. The
    // call has to count as taking the image or mask away.
    canvas().setOverlayImage(nullptr, &rect);
    canvas().setMaskOverlay(nullptr, &rect);
    // A mask without any size is treated like no mask, so the canvas does not keep it and later
    // code need not expect one.
    MaskPtr empty(new SxImageAlphaByte());
    canvas().setMaskOverlay(empty.get());
    EXPECT_EQ(canvas().getMaskOverlay(), nullptr);
    EXPECT_EQ(canvas().getShownImage(), nullptr);
    paintCanvas(canvas());
}

TEST_F(CanvasPaint, SettersAreSafeFromAWorkerWhileTheLoopRuns)
{
    // The sizes differ, 50 by 40 and 60 by 30, so each change of image also makes the canvas
    // replace its copy while the other thread may be painting it.
    auto first = makeRaster(50, 40, packColour(255, 0, 0, 255));
    auto second = makeRaster(60, 30, packColour(0, 255, 0, 255));
    MaskPtr mask(new SxImageAlphaByte(50, 40));
    std::atomic<bool> done { false };

    std::thread worker([&]
    {
        for (int i = 0; i < 40; ++i)
        {
            // The image is set first because that clears the result. In the other order the result
            // would never stay long enough to be painted.
            canvas().setImage(i % 2 == 0 ? first.get() : second.get());
            canvas().setResultImage(i % 3 == 0 ? second.get() : nullptr);
            canvas().setOverlayImage(i % 2 == 0 ? first.get() : nullptr);
            const SxRect rect(0, 0, 9, 9);
            canvas().setMaskOverlay(mask.get(), &rect);
        }
        // Ends in a known state whatever the timing was: second shown, no result and no overlay.
        // The checks after the join depend on it.
        canvas().setImage(second.get());
        canvas().setResultImage(nullptr);
        canvas().setOverlayImage(nullptr);
        // Set after the last setter has returned, so the main thread cannot leave its loop while a
        // call is still under way.
        done = true;
    });

    canvas().setZoomAndOffsets(1.0f, 5.0f, 5.0f);
    // The join comes only after this loop, so messages are handled and the canvas is painted for
    // as long as the setters run.
    while (! done)
    {
        runMessageLoopFor(5);
        paintCanvas(canvas());
    }
    worker.join();

    EXPECT_EQ(canvas().getShownImage(), second.get());
    EXPECT_EQ(canvas().getShownImageCopy().getWidth(), 60);
    // Each result and overlay reference taken in 40 rounds has been given back. The second image
    // is still shown and yet counts 1, so the canvas takes no reference for the shown image and
    // the caller has to keep it alive.
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(second->getReferenceCount(), 1);
    EXPECT_TRUE(colourNear(paintCanvas(canvas()).getPixelAt(10, 10), 0, 255, 0));
}

TEST(CanvasFrameAccess, TheFrameAnswersItsCanvasOnlyWhenItIsTheDocumentView)
{
    TemporaryHome home;
    {
        TestFrame plainFrame;
        EXPECT_EQ(plainFrame.getCanvas().getDocument(), nullptr);
    }
    CanvasTestFrame frame;
    // The cast makes the call go through the base class, the way code that knows only the general
    // frame would reach the canvas.
    EXPECT_EQ(static_cast<GenericAppComponent&>(frame).getCanvas().getDocument(), &frame.getDocument());
}

namespace
{
    class FrameWithoutCanvasBackground : public CanvasTestFrame
    {
    public:
        FrameWithoutCanvasBackground(int kindOfHost, juce::Rectangle<int> canvasBounds)
            : CanvasTestFrame(kindOfHost, canvasBounds)
        {
            // Set after the base constructor has run, which is early enough because the flag
            // matters when the canvas paints.
            profile.drawsCanvasBackground = false;
        }
    };
}

TEST(CanvasBackgroundHook, OnlyTheTouchHostKindsMayLeaveOutTheBackgroundFill)
{
    TemporaryHome home;
    struct Case { int hostKind; bool checksShow; };
    // Kinds 0 and 4 have to fill the background even though the frame's profile says not to. Only
    // for 5 and 6 does the flag take effect.
    for (const auto& c : { Case { 0, false }, Case { 4, false }, Case { 5, true }, Case { 6, true } })
    {
        FrameWithoutCanvasBackground frame(c.hostKind, { 0, 40, 300, 200 });
        auto* settings = frame.getMainSettings();
        ASSERT_NE(settings, nullptr);
        settings->setValue("backgroundColor.alpha", 255);
        auto image = makeRaster(64, 64);
        frame.getDocument().setImage(image.get());
        frame.getDocument().setZoomAndOffsets(1.0f, 100.0f, 50.0f);

        const auto painted = paintCanvas(frame.getDocument());
        // (108, 50) is a dark square of the checkerboard with a red of about 123. Below 200 means
        // that the pattern shows, and a filled background reads higher.
        EXPECT_EQ(painted.getPixelAt(108, 50).getRed() < 200, c.checksShow) << c.hostKind;
        // The image is a local of this round and is destroyed before the frame, so the canvas lets
        // go of it first.
        frame.getDocument().setImage(nullptr);
    }
}
