// The pan tool: the 8-pixel threshold, pinch limits, the one-finger flag and
// the double-click toggle between the fitted view and a close-up.
#include "tests/support/CanvasTestSupport.h"

#include "tools/SxPanTool.h"

#include <gtest/gtest.h>

namespace
{
    // Sends simulated presses, drags and clicks to a canvas window with the pan tool selected and
    // checks the zoom and offsets that result. The expected numbers fit an 800 by 600 view that
    // starts at zoom 0.5 with zero offsets and a 1600 by 1200 image, so the 95 % fit is 0.475.
    // Pointer steps act on the view directly, while returning to the fit and double clicks start
    // an animation that needs the message loop. Tests of this fixture are skipped without a
    // display.
    class PanTool : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! hasDisplay())
                GTEST_SKIP() << "needs an X display";
        }
    };

    // Gives the animation up to 100 turns of the message loop, 10 ms each, and then returns even
    // if it still runs. A stuck animation therefore fails the caller's checks instead of hanging
    // the test.
    void waitForAnimation(GenericAppDocument& canvas)
    {
        for (int i = 0; i < 100 && canvas.isZoomAnimating(); ++i)
            runMessageLoopFor(10);
    }
}

TEST_F(PanTool, ADragPansOnlyAfterPassingEightPixelsThenByTheWholeDistance)
{
    CanvasWindow view;
    SxPanTool tool;
    EXPECT_EQ(tool.getName(), "panTool");
    view.frame->setCurrentTool(&tool);
    auto& canvas = view.canvas();

    view.pointers->press(0, canvas, { 100, 100 });
    // Exactly 8 pixels is not enough; the distance has to exceed the threshold.
    view.pointers->drag(0, canvas, { 108, 100 });
    view.pointers->drag(0, canvas, { 105, 107 }); // 8.6 px, truncated to 8
    EXPECT_EQ(canvas.getOffsetX(), 0.0f);
    EXPECT_EQ(canvas.getOffsetY(), 0.0f);

    view.pointers->drag(0, canvas, { 109, 100 });
    // The offset moves by all 9 pixels since the press, not just the 1 beyond the threshold, so
    // the image stays under the pointer.
    EXPECT_EQ(canvas.getOffsetX(), 9.0f);
    EXPECT_EQ(canvas.getOffsetY(), 0.0f);

    // Once panning, every move counts, also back inside the threshold.
    view.pointers->drag(0, canvas, { 103, 104 });
    // The offset follows the distance from the press point, (3, 4), which is only 5 pixels long.
    EXPECT_EQ(canvas.getOffsetX(), 3.0f);
    EXPECT_EQ(canvas.getOffsetY(), 4.0f);
    view.pointers->release(0, canvas, { 103, 104 });

    // The image, not the zoom, is what moved.
    EXPECT_EQ(canvas.getZoom(), 0.5f);
    EXPECT_FALSE(canvas.isZoomAnimating());
}

TEST_F(PanTool, APressAtTheViewEdgeStartsNoPan)
{
    CanvasWindow view;
    SxPanTool tool;
    view.frame->setCurrentTool(&tool);
    auto& canvas = view.canvas();

    // A zero in either coordinate is enough to refuse the pan. The drag of (40, 40) is about 56
    // pixels long, so the threshold cannot be what stops it.
    for (auto press : { juce::Point<float>(0, 100), juce::Point<float>(100, 0) })
    {
        view.pointers->press(0, canvas, press);
        view.pointers->drag(0, canvas, press + juce::Point<float>(40, 40));
        view.pointers->release(0, canvas, press + juce::Point<float>(40, 40));
        view.pointers->pause(1000);
    }
    EXPECT_EQ(canvas.getOffsetX(), 0.0f);
    EXPECT_EQ(canvas.getOffsetY(), 0.0f);
}

TEST_F(PanTool, WithoutTheOneFingerFlagOnlyPinchesMoveTheView)
{
    CanvasWindow view;
    SxPanTool tool;
    tool.setPansWithOneFinger(false);
    view.frame->setCurrentTool(&tool);
    auto& canvas = view.canvas();

    view.pointers->press(0, canvas, { 100, 100 });
    view.pointers->drag(0, canvas, { 200, 150 });
    view.pointers->release(0, canvas, { 200, 150 });
    EXPECT_EQ(canvas.getOffsetX(), 0.0f);
    EXPECT_EQ(canvas.getOffsetY(), 0.0f);

    view.pointers->pause(1000);
    view.pointers->press(0, canvas, { 300, 300 });
    view.pointers->press(1, canvas, { 400, 300 });
    view.pointers->drag(0, canvas, { 200, 300 });
    // The fingers go from 100 to 200 pixels apart, which doubles the starting zoom of 0.5. Turning
    // the flag off must not disable this.
    EXPECT_FLOAT_EQ(canvas.getZoom(), 1.0f);
    view.pointers->release(1, canvas, { 400, 300 });
    view.pointers->release(0, canvas, { 200, 300 });
}

TEST_F(PanTool, ThePinchStaysBetweenOneEighthAndThreeInEveryHostKind)
{
    for (int kind : { 0, 2, 4, 5 })
    {
        SCOPED_TRACE(kind);
        CanvasWindow view(kind);
        SxPanTool tool;
        view.frame->setCurrentTool(&tool);
        auto& canvas = view.canvas();

        view.pointers->press(0, canvas, { 300, 300 });
        view.pointers->press(1, canvas, { 400, 300 });
        view.pointers->drag(0, canvas, { 100, 300 });
        EXPECT_FLOAT_EQ(canvas.getZoom(), 1.5f);
        // The distances 300, 1100 and 1 against 100 at the press ask for zooms of 1.5, 5.5 and
        // 0.005; the last two are held at 3 and 0.125.
        view.pointers->drag(0, canvas, { -700, 300 });
        EXPECT_FLOAT_EQ(canvas.getZoom(), 3.0f);
        view.pointers->drag(0, canvas, { 399, 300 });
        EXPECT_FLOAT_EQ(canvas.getZoom(), 0.125f);

        // Events of the second source leave the pinch alone.
        const float x = canvas.getOffsetX(), y = canvas.getOffsetY();
        view.pointers->drag(1, canvas, { 600, 450 });
        EXPECT_FLOAT_EQ(canvas.getZoom(), 0.125f);
        EXPECT_EQ(canvas.getOffsetX(), x);
        EXPECT_EQ(canvas.getOffsetY(), y);

        // One finger left below 85 % of the fit: back to the fitted view.
        view.pointers->release(1, canvas, { 600, 450 });
        // The return starts as soon as the second finger lifts, while the first is still down. The
        // zoom of 0.125 is well below 0.425, which is 85 % of the view.
        EXPECT_TRUE(canvas.isZoomAnimating());
        view.pointers->release(0, canvas, { 399, 300 });
        waitForAnimation(canvas);
        EXPECT_FLOAT_EQ(canvas.getZoom(), 0.475f);
    }
}

TEST_F(PanTool, ThePinchMovesTheViewWithTheMidpointAndIgnoresTouchesAtOnePoint)
{
    CanvasWindow view;
    SxPanTool tool;
    view.frame->setCurrentTool(&tool);
    auto& canvas = view.canvas();
    canvas.setZoomAndOffsets(0.5f, 100.0f, 100.0f);

    view.pointers->press(0, canvas, { 300, 300 });
    view.pointers->press(1, canvas, { 300, 300 });
    // With both presses at one point the starting distance is 0, and a zoom ratio would divide by
    // it. The midpoint is still defined, so the view moves by half the finger's 20 pixels.
    view.pointers->drag(0, canvas, { 280, 300 }); // no distance at the press: no zoom
    EXPECT_EQ(canvas.getZoom(), 0.5f);
    EXPECT_TRUE(std::isfinite(canvas.getOffsetX()));
    EXPECT_EQ(canvas.getOffsetX(), 100.0f - 10.0f); // midpoint 300 -> 290
    EXPECT_EQ(canvas.getOffsetY(), 100.0f);
    view.pointers->release(1, canvas, { 300, 300 });
    view.pointers->release(0, canvas, { 280, 300 });
}

TEST_F(PanTool, ADoubleClickNearTheCloseFitZoomsInAboutTheClickOtherwiseFits)
{
    CanvasWindow view;
    SxPanTool tool;
    view.frame->setCurrentTool(&tool);
    auto& canvas = view.canvas();
    const float fit85 = 0.425f;

    // Near 85 % of the fit: twice that fit about the click point.
    canvas.setZoomAndOffsets(0.45f, 40.0f, 30.0f);
    const SxPoint target = canvas.getOffsetForZoom(2.0f * fit85);
    // The click is 100 pixels left of and above the view's centre. That distance is scaled by k =
    // 0.85 / 0.45 * 0.5, about 0.944, and added to the target offset; the starting offsets 40 and
    // 30 cancel out. The casts drop the fraction, as the animation ends on whole pixels.
    const float k = 2.0f * fit85 / 0.45f * 0.5f;
    const float expectedX = (float) (int) (40.0f + (400.0f - 300.0f) * k + (target.x - 40.0f));
    const float expectedY = (float) (int) (30.0f + (300.0f - 200.0f) * k + (target.y - 30.0f));
    view.pointers->click(0, canvas, { 300, 200 });
    view.pointers->click(0, canvas, { 300, 200 });
    EXPECT_TRUE(canvas.isZoomAnimating());
    waitForAnimation(canvas);
    EXPECT_FLOAT_EQ(canvas.getZoom(), 0.85f);
    EXPECT_EQ(canvas.getOffsetX(), expectedX);
    EXPECT_EQ(canvas.getOffsetY(), expectedY);

    // Anywhere else: back to the fit at 95 %, centred.
    view.pointers->pause(2000);
    // One zoom above and one below the close fit, so the choice is shown to depend on nearness and
    // not on direction. Centring at 0.475 leaves (800 - 760) / 2 = 20 and (600 - 570) / 2 = 15.
    for (float zoom : { 2.0f, 0.3f })
    {
        canvas.setZoomAndOffsets(zoom, 10.0f, 10.0f);
        view.pointers->click(0, canvas, { 300, 200 });
        view.pointers->click(0, canvas, { 300, 200 });
        waitForAnimation(canvas);
        EXPECT_FLOAT_EQ(canvas.getZoom(), 0.475f) << zoom;
        EXPECT_EQ(canvas.getOffsetX(), 20.0f);
        EXPECT_EQ(canvas.getOffsetY(), 15.0f);
        view.pointers->pause(2000);
    }

    // A single click changes nothing.
    canvas.setZoomAndOffsets(2.0f, 10.0f, 10.0f);
    view.pointers->click(0, canvas, { 300, 200 });
    // Runs the loop briefly so that an animation started by the click would have time to show.
    runMessageLoopFor(50);
    EXPECT_EQ(canvas.getZoom(), 2.0f);
    EXPECT_FALSE(canvas.isZoomAnimating());
}

// Uses no fixture, so it runs without a display too. The pictures come from a static function and
// need no tool object.
TEST(PanToolArt, TheToolBarPicturesAreEmbedded)
{
    for (int state : { 0, 1, 2 })
        EXPECT_TRUE(SxPanTool::getArtImage(state).isValid()) << state;
}
