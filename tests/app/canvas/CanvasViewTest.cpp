// Zoom steps, fitting, panning, the resize rule and the coordinate maps of
// the canvas.
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Drives a real canvas inside a test frame and checks the view it ends up with, held as one
    // zoom and two offsets. A test hands the canvas a plain raster, puts the view into a known
    // state with setZoomAndOffsets, calls one operation and compares the result with arithmetic
    // written out beside it. Unless a test resizes it, the canvas is 800 by 600, so its centre is
    // (400, 300). Animated changes advance only while the message loop runs, so those tests pump
    // it until the canvas reports the end. The remembered canvas size is static and outlives a
    // canvas, so it is cleared before and after each test.
    class CanvasView : public ::testing::Test
    {
    protected:
        // The frame is a member, so it is built before SetUp runs. Forgetting here also drops any
        // size remembered during that construction, and the first setSize in a test then counts as
        // a first resize.
        void SetUp() override { GenericAppDocument::forgetPreviousSize(); }
        void TearDown() override
        {
            // The canvas was given a bare pointer to the raster. Members are destroyed in reverse
            // order, so image goes before frame, and the canvas has to let go of it first.
            canvas().setImage(nullptr);
            GenericAppDocument::forgetPreviousSize();
        }

        GenericAppDocument& canvas() { return frame.getDocument(); }
        // Keeps the raster in the fixture, because the canvas receives only the pointer. Every
        // pixel has the same colour, so a test that needs a distinct one writes it into image
        // afterwards.
        void show(int width, int height)
        {
            image = makeRaster(width, height, packColour(10, 20, 30, 255));
            canvas().setImage(image.get());
        }

        TemporaryHome home;
        CanvasTestFrame frame { 0, { 0, 40, 800, 600 } };
        RasterPtr image;
    };

    // Records the view at every cursor update, which the canvas asks for on
    // every zoom change and animation tick.
    class ViewRecordingTool : public SxTool
    {
    public:
        struct View { float zoom, x, y; };
        // Copies the whole view at each call, so a test can examine the steps between start and
        // end as well as the final state. With no document attached nothing is recorded.
        void updateCursor() override
        {
            if (auto* canvas = getDocument())
                views.push_back({ canvas->getZoom(), canvas->getOffsetX(), canvas->getOffsetY() });
        }
        std::vector<View> views;
    };

    void runUntilAnimationEnds(GenericAppDocument& canvas)
    {
        testloop::runUntil([&canvas] { return ! canvas.isZoomAnimating(); });
    }
}

// A step goes to the next level in a fixed list, not by a factor: 0.6 goes up to 0.75 and 3 goes
// down to 2. The ends differ by direction, since zooming in stays at 8 while zooming out from 20
// lands on 16.
TEST_F(CanvasView, ZoomStepsKeepTheImagePointUnderTheViewCentreAndApplyNoPanLimit)
{
    struct Step { float from; bool zoomIn; float to; };
    const Step steps[] = {
        { 0.6f, true, 0.75f }, { 0.75f, true, 1.0f }, { 8.0f, true, 8.0f },  { 0.1f, true, 0.125f },
        { 0.75f, false, 0.5f }, { 0.125f, false, 0.125f }, { 20.0f, false, 16.0f }, { 12.0f, false, 8.0f },
        { 1.0f, true, 2.0f },   { 3.0f, false, 2.0f },     { 0.3f, true, 0.5f },    { 0.25f, false, 0.125f },
    };
    show(400, 300);

    for (const auto& step : steps)
    {
        SCOPED_TRACE(juce::String(step.from) + (step.zoomIn ? " in" : " out"));
        // Offsets far beyond the pan limits: the steps must not pull them back.
        canvas().setZoomAndOffsets(step.from, 3000.0f, -9000.0f);
        const SxPoint centre(400.0f, 300.0f);
        const SxPoint before = canvas().viewToImagePoint(centre);

        step.zoomIn ? canvas().zoomIn() : canvas().zoomOut();

        EXPECT_FLOAT_EQ(canvas().getZoom(), step.to);
        const SxPoint after = canvas().viewToImagePoint(centre);
        EXPECT_NEAR(after.x, before.x, 1e-2f);
        EXPECT_NEAR(after.y, before.y, 1e-2f);
        // The distance from offset to centre scales with the zoom. From 1 to 2, x becomes 400 +
        // (3000 - 400) * 2 = 5600 and y becomes 300 + (-9000 - 300) * 2 = -18300. The tolerance
        // allows for float rounding at such sizes.
        EXPECT_NEAR(canvas().getOffsetX(), 400.0f + (3000.0f - 400.0f) / step.from * step.to, 0.05f);
        EXPECT_NEAR(canvas().getOffsetY(), 300.0f + (-9000.0f - 300.0f) / step.from * step.to, 0.05f);
    }
}

TEST_F(CanvasView, ZoomButtonsOfTheFrameStepTheZoom)
{
    show(100, 100);
    // The canvas tells the buttons apart by component name, so bare buttons with the right names
    // are enough. Renaming the frame's buttons would break this link.
    juce::TextButton in("zoomInButton"), out("zoomOutButton"), other("cropButton");
    canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
    canvas().buttonClicked(&in);
    EXPECT_FLOAT_EQ(canvas().getZoom(), 2.0f);
    canvas().buttonClicked(&out);
    // Two steps down from 2 pass through 1 and end at 0.75. The unrelated button and the null
    // pointer below must then leave that value alone.
    canvas().buttonClicked(&out);
    EXPECT_FLOAT_EQ(canvas().getZoom(), 0.75f);
    canvas().buttonClicked(&other);
    canvas().buttonClicked(nullptr);
    EXPECT_FLOAT_EQ(canvas().getZoom(), 0.75f);
}

TEST_F(CanvasView, FitInWindowUses95PercentAndCentres)
{
    canvas().setSize(1000, 800);
    show(3000, 2000);
    canvas().fitInWindow(false);

    // The width decides: 950 / 3000 = 0.3167 is smaller than 760 / 2000 = 0.38. The image is then
    // 950 by 633.33 in the view, which leaves (1000 - 950) / 2 = 25 at the sides and (800 -
    // 633.33) / 2 = 83.33 above.
    EXPECT_NEAR(canvas().getZoom(), 0.316667f, 1e-5f);
    EXPECT_FLOAT_EQ(canvas().getZoom(), std::min(950.0f / 3000.0f, 760.0f / 2000.0f));
    EXPECT_NEAR(canvas().getOffsetX(), 25.0f, 1e-3f);
    EXPECT_NEAR(canvas().getOffsetY(), 83.3333f, 1e-3f);
}

TEST_F(CanvasView, AnimatedFitMovesInWholePixelsAndLandsOnTheFit)
{
    canvas().setSize(1000, 800);
    show(3000, 2000);
    ViewRecordingTool tool;
    frame.setCurrentTool(&tool);
    canvas().setZoomAndOffsets(2.0f, -700.0f, -300.0f);

    const auto started = juce::Time::getMillisecondCounter();
    canvas().fitInWindow(true);
    EXPECT_TRUE(canvas().isZoomAnimating());
    runUntilAnimationEnds(canvas());

    // Three views prove that there were steps between start and end, and make back() below valid.
    ASSERT_GE(tool.views.size(), 3u);
    // The start time is taken before the call, so the measured span covers the whole animation.
    // Unsigned subtraction stays right even if the millisecond counter wraps.
    EXPECT_GE(juce::Time::getMillisecondCounter() - started, GenericAppDocument::zoomDurationMs);
    for (const auto& view : tool.views)
    {
        EXPECT_EQ(view.x, std::floor(view.x));
        EXPECT_EQ(view.y, std::floor(view.y));
    }
    const float fit = std::min(950.0f / 3000.0f, 760.0f / 2000.0f);
    EXPECT_FLOAT_EQ(tool.views.back().zoom, fit);
    EXPECT_EQ(tool.views.back().x, 25.0f);
    // The exact fit has y = 83.33, but an animated view uses whole pixels, so it lands on 83. The
    // zoom is not rounded.
    EXPECT_EQ(tool.views.back().y, 83.0f);
    EXPECT_FALSE(canvas().isZoomAnimating());
    // The tool is a local and dies before the frame, so it is detached first.
    frame.setCurrentTool(nullptr);
}

TEST_F(CanvasView, ANewAnimationStartsFromTheCurrentView)
{
    show(400, 300);
    ViewRecordingTool tool;
    frame.setCurrentTool(&tool);
    // Caught part way: a tick after the first while it still runs. A loop
    // stalled past the whole 400 ms misses that, and the fit starts again.
    bool caughtPartWay = false;
    for (int attempt = 0; attempt < 10 && ! caughtPartWay; ++attempt)
    {
        runUntilAnimationEnds(canvas());
        canvas().setZoomAndOffsets(4.0f, -100.0f, -100.0f);
        tool.views.clear();
        // The 400 by 300 image fits at min(760 / 400, 570 / 300) = 1.9, so this animation runs
        // from 4 down to 1.9 and has a real distance to be interrupted in.
        canvas().fitInWindow(true);
        testloop::runUntil([&] { return tool.views.size() >= 2 || ! canvas().isZoomAnimating(); });
        caughtPartWay = canvas().isZoomAnimating() && tool.views.size() >= 2;
    }
    ASSERT_TRUE(caughtPartWay);

    // No message loop runs between the end of the wait and setZoom, so these values are exactly
    // the view the second animation has to start from. Clearing the record makes front() its first
    // tick.
    const float zoomNow = canvas().getZoom(), xNow = canvas().getOffsetX(), yNow = canvas().getOffsetY();
    tool.views.clear();
    canvas().setZoom(2.0f, true);
    runUntilAnimationEnds(canvas());

    ASSERT_GE(tool.views.size(), 2u);
    // The first tick is at time 0 of the new animation.
    EXPECT_FLOAT_EQ(tool.views.front().zoom, zoomNow);
    EXPECT_EQ(tool.views.front().x, std::trunc(xNow));
    EXPECT_EQ(tool.views.front().y, std::trunc(yNow));
    // Animated, setZoom ends with the image centred.
    EXPECT_FLOAT_EQ(canvas().getZoom(), 2.0f);
    // At zoom 2 the 400 by 300 image measures 800 by 600 and fills the view, so both centred
    // offsets are 0.
    EXPECT_EQ(canvas().getOffsetX(), (800.0f - 800.0f) * 0.5f);
    EXPECT_EQ(canvas().getOffsetY(), (600.0f - 600.0f) * 0.5f);
    frame.setCurrentTool(nullptr);
}

TEST_F(CanvasView, ActualSizeCentresAtZoomOne)
{
    show(300, 200);
    canvas().setZoomAndOffsets(0.3f, 7.0f, 9.0f);
    canvas().actualSize();
    EXPECT_EQ(canvas().getZoom(), 1.0f);
    // Centred at full size: (800 - 300) / 2 = 250 and (600 - 200) / 2 = 200. The earlier offsets 7
    // and 9 play no part.
    EXPECT_EQ(canvas().getOffsetX(), 250.0f);
    EXPECT_EQ(canvas().getOffsetY(), 200.0f);
}

TEST_F(CanvasView, SetZoomWithoutAnimationKeepsTheOffsetsWithinThePanLimits)
{
    show(400, 300);
    // Far right: after zooming about the centre the offset is clamped to W - 45.
    canvas().setZoomAndOffsets(1.0f, 700.0f, 100.0f);
    canvas().setZoom(2.0f, false);
    EXPECT_EQ(canvas().getZoom(), 2.0f);
    // Unclamped, x would be 400 + (700 - 400) * 2 = 1000, past the limit of 755. The y result of
    // -100 is within its limits and stays, so each axis is clamped by itself.
    EXPECT_EQ(canvas().getOffsetX(), 800.0f - 45.0f);
    EXPECT_EQ(canvas().getOffsetY(), 300.0f + (100.0f - 300.0f) * 2.0f);

    // Far up-left: the image keeps 45 pixels in view.
    canvas().setZoomAndOffsets(1.0f, -2000.0f, -2000.0f);
    canvas().setZoom(0.5f, false);
    // Zooming about the centre would give x = -800 and y = -850. The lower limit is 45 minus the
    // image's size at the new zoom, here 45 - 200 = -155 and 45 - 150 = -105.
    EXPECT_EQ(canvas().getOffsetX(), 45.0f - 400.0f * 0.5f);
    EXPECT_EQ(canvas().getOffsetY(), 45.0f - 300.0f * 0.5f);
}

// panBy takes its delta by reference and writes back to it: a component that hits a limit becomes
// 0, one that fits is left as it was. The caller can thus see which axis was stopped.
TEST_F(CanvasView, PanByStopsAtTheLimitsAndZeroesTheStoppedDelta)
{
    show(400, 300);
    canvas().setZoomAndOffsets(1.0f, 100.0f, 100.0f);

    SxPoint right(800.0f, 0.0f);
    canvas().panBy(right);
    EXPECT_EQ(right.x, 0.0f);
    EXPECT_EQ(canvas().getOffsetX(), 755.0f);

    SxPoint left(-2000.0f, 5.0f);
    canvas().panBy(left);
    EXPECT_EQ(left.x, 0.0f);
    EXPECT_EQ(left.y, 5.0f);
    // From 755, a move of -2000 would reach -1245 and is held at -355. The y move of 5 fits, so it
    // is applied in full and its delta survives.
    EXPECT_EQ(canvas().getOffsetX(), 45.0f - 400.0f);
    EXPECT_EQ(canvas().getOffsetY(), 105.0f);

    SxPoint down(0.0f, 10000.0f), up(0.0f, -10000.0f);
    canvas().panBy(down);
    EXPECT_EQ(down.y, 0.0f);
    EXPECT_EQ(canvas().getOffsetY(), 555.0f);
    canvas().panBy(up);
    EXPECT_EQ(up.y, 0.0f);
    EXPECT_EQ(canvas().getOffsetY(), 45.0f - 300.0f);

    SxPoint inside(12.0f, -7.0f);
    canvas().setZoomAndOffsets(1.0f, 100.0f, 100.0f);
    canvas().panBy(inside);
    EXPECT_EQ(canvas().getOffsetX(), 112.0f);
    EXPECT_EQ(canvas().getOffsetY(), 93.0f);
    EXPECT_EQ(inside.x, 12.0f);
}

TEST_F(CanvasView, ResizeMovesTheOffsetsByHalfTheChangeAfterTheFirstResize)
{
    show(100, 100);
    GenericAppDocument::forgetPreviousSize();
    canvas().setZoomAndOffsets(1.0f, 10.0f, 20.0f);

    canvas().setSize(640, 480); // the first resize only remembers the size
    EXPECT_EQ(canvas().getOffsetX(), 10.0f);
    EXPECT_EQ(canvas().getOffsetY(), 20.0f);

    canvas().setSize(800, 600);
    // Growing from 640 by 480 to 800 by 600 adds 160 and 120, so the offsets move by 80 and 60.
    // Half the growth keeps the same image point at the view's centre.
    EXPECT_EQ(canvas().getOffsetX(), 90.0f);
    EXPECT_EQ(canvas().getOffsetY(), 80.0f);
    canvas().setSize(1000, 700);
    EXPECT_EQ(canvas().getOffsetX(), 190.0f);
    EXPECT_EQ(canvas().getOffsetY(), 130.0f);
    EXPECT_EQ(canvas().getZoom(), 1.0f);
}

// The view is set to values other than the defaults first, so an operation that resets it would
// show up as well as one that changes it.
TEST_F(CanvasView, OperationsThatNeedAnImageDoNothingWithoutOne)
{
    canvas().setZoomAndOffsets(1.5f, 10.0f, 20.0f);
    SxPoint delta(5.0f, 5.0f);
    canvas().actualSize();
    canvas().setZoom(4.0f, false);
    canvas().setZoom(4.0f, true);
    canvas().zoomAboutPoint(4.0f, SxPoint(1.0f, 1.0f), true);
    canvas().fitInWindow(false);
    canvas().fitInWindow(true);
    canvas().panBy(delta);
    canvas().repaintImageRect(SxRect(0, 0, 10, 10));

    EXPECT_FALSE(canvas().isZoomAnimating());
    EXPECT_EQ(canvas().getZoom(), 1.5f);
    EXPECT_EQ(canvas().getOffsetX(), 10.0f);
    EXPECT_EQ(canvas().getOffsetY(), 20.0f);
    EXPECT_TRUE(canvas().getImageRect().isNull());
    EXPECT_TRUE(canvas().getImageRectInView().isNull());
    EXPECT_EQ(canvas().getImageSize().x, 0.0f);
    EXPECT_EQ(canvas().getImageSize().weight, 1.0f);
    EXPECT_EQ(canvas().getColourAtViewPoint(SxPoint(20.0f, 30.0f)), 0u);
}

TEST_F(CanvasView, NonFiniteZoomsAndDeltasNeverReachTheView)
{
    show(200, 100);
    canvas().setZoomAndOffsets(1.0f, 10.0f, 20.0f);
    // Zero and negative zooms are finite but just as unusable, so they must be refused too. NaN
    // fails every ordered comparison, so a range check has to be written so that NaN is rejected.
    const float bad[] = { std::numeric_limits<float>::infinity(), std::nanf(""), 0.0f, -2.0f };
    for (float z : bad)
    {
        canvas().setZoom(z, false);
        canvas().setZoom(z, true);
        canvas().zoomAboutPoint(z, SxPoint(5.0f, 5.0f), true);
    }
    SxPoint delta(std::nanf(""), std::numeric_limits<float>::infinity());
    canvas().panBy(delta);

    EXPECT_FALSE(canvas().isZoomAnimating());
    EXPECT_EQ(canvas().getZoom(), 1.0f);
    EXPECT_EQ(canvas().getOffsetX(), 10.0f);
    EXPECT_EQ(canvas().getOffsetY(), 20.0f);
}

TEST_F(CanvasView, MapsBetweenViewAndImage)
{
    show(100, 80);
    canvas().setZoomAndOffsets(2.0f, 10.0f, -6.0f);

    SxPoint p(3.5f, 7.0f, 0.25f);
    p.extra1 = 1.0f; p.extra2 = 2.0f; p.extra3 = 3.0f;
    // View = image * zoom + offset: 3.5 * 2 + 10 = 17 and 7 * 2 - 6 = 8. Weight and the extra
    // values are not coordinates and must pass through both maps unchanged.
    const SxPoint v = canvas().imageToViewPoint(p);
    EXPECT_EQ(v.x, 17.0f);
    EXPECT_EQ(v.y, 8.0f);
    const SxPoint back = canvas().viewToImagePoint(v);
    EXPECT_FLOAT_EQ(back.x, p.x);
    EXPECT_FLOAT_EQ(back.y, p.y);
    for (const auto* q : { &v, &back })
    {
        EXPECT_EQ(q->weight, 0.25f);
        EXPECT_EQ(q->extra1, 1.0f);
        EXPECT_EQ(q->extra2, 2.0f);
        EXPECT_EQ(q->extra3, 3.0f);
    }

    const SxRect r = canvas().imageToViewRect(SxRect(0, 0, 99, 79));
    EXPECT_EQ(r, SxRect(10, -6, 208, 152));
    EXPECT_EQ(canvas().viewToImageRect(r), SxRect(0, 0, 99, 79));
    EXPECT_EQ(canvas().getImageRect(), SxRect(0, 0, 99, 79));
    // Rectangles name their last pixel, so a 100 by 80 image is (0, 0, 99, 79). Mapping that
    // corner gives 99 * 2 + 10 = 208, while the area the image covers ends one pixel further, at
    // 100 * 2 + 10 - 1 = 209.
    EXPECT_EQ(canvas().getImageRectInView(), SxRect(10, -6, 209, 153));
    EXPECT_FLOAT_EQ(canvas().getImageScale(), 100.0f / 1024.0f);
}

TEST_F(CanvasView, ColourAtViewPointReadsTheShownImageAndAnswersZeroOutside)
{
    show(4, 3);
    image->setPixel(packColour(200, 100, 50, 255), 3, 2);
    canvas().setZoomAndOffsets(2.0f, 10.0f, 10.0f);

    // (17 - 10) / 2 = 3.5 and (15.5 - 10) / 2 = 2.75 fall in pixel (3, 2), the last one of the 4
    // by 3 image.
    EXPECT_EQ(canvas().getColourAtViewPoint(SxPoint(17.0f, 15.5f)), packColour(200, 100, 50, 255));
    EXPECT_EQ(canvas().getColourAtViewPoint(SxPoint(10.0f, 10.0f)), packColour(10, 20, 30, 255));
    // The image covers x from 10 up to but not including 18, and y from 10 up to 16. The point 9.9
    // maps to -0.05, which plain truncation would turn into pixel 0, so the sign has to be checked
    // first.
    for (const auto& outside : { SxPoint(9.9f, 12.0f), SxPoint(18.0f, 12.0f), SxPoint(12.0f, 16.0f),
                                 SxPoint(12.0f, 9.0f) })
        EXPECT_EQ(canvas().getColourAtViewPoint(outside), 0u);
}

TEST_F(CanvasView, PlacementTransformScalesTurnsAndMoves)
{
    show(100, 100);
    canvas().setZoomAndOffsets(2.0f, 10.0f, 10.0f);
    struct Placement { SxPoint centre, size; double orientation; };
    const Placement straight { SxPoint(50, 50), SxPoint(100, 100), 0.0 };

    auto t = canvas().getPlacementToViewTransform(straight, *image);
    // Takes x and y by value because transformPoint changes its arguments in place. It holds t by
    // reference, so each later assignment to t is picked up.
    auto map = [&t](float x, float y) { t.transformPoint(x, y); return juce::Point<float>(x, y); };
    EXPECT_NEAR(map(0, 0).x, 10.0f, 1e-4f);
    EXPECT_NEAR(map(0, 0).y, 10.0f, 1e-4f);
    EXPECT_NEAR(map(100, 100).x, 210.0f, 1e-4f);
    EXPECT_NEAR(map(100, 100).y, 210.0f, 1e-4f);

    // A quarter turn about the placement's centre: the centre stays, the
    // corners swap round it.
    const Placement turned { SxPoint(50, 50), SxPoint(100, 100), juce::MathConstants<double>::halfPi };
    t = canvas().getPlacementToViewTransform(turned, *image);
    EXPECT_NEAR(map(50, 50).x, 110.0f, 1e-3f);
    EXPECT_NEAR(map(50, 50).y, 110.0f, 1e-3f);
    // With y pointing down, this turn runs anticlockwise on screen: the top-left corner goes to
    // the bottom left (10, 210) and the top-right corner to the top left (10, 10).
    EXPECT_NEAR(map(0, 0).x, 10.0f, 1e-3f);
    EXPECT_NEAR(map(0, 0).y, 210.0f, 1e-3f);
    EXPECT_NEAR(map(100, 0).x, 10.0f, 1e-3f);
    EXPECT_NEAR(map(100, 0).y, 10.0f, 1e-3f);

    // A placement half the size in the top-left quarter.
    const Placement quarter { SxPoint(25, 25), SxPoint(50, 50), 0.0 };
    t = canvas().getPlacementToViewTransform(quarter, *image);
    // The 100-pixel image is squeezed into a 50-pixel placement, so its far corner lies at image
    // point 50, which is 50 * 2 + 10 = 110 in the view.
    EXPECT_NEAR(map(100, 100).x, 110.0f, 1e-4f);
    EXPECT_NEAR(map(100, 100).y, 110.0f, 1e-4f);
}
