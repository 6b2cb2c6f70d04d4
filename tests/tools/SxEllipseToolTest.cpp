// The ellipse tool on the detail-ellipse add-on's list: the working image
// 1500 x 1000 at zoom 0.5, so view points are half the image points.
#include "tests/tools/EllipseTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Drives the ellipse tool with simulated pointer events and checks the ellipses, the drag
    // mode, the painted overlay and the count of undo snapshots. A scene hands a list of ellipses
    // to the add-on and makes the tool current; the pointer tests then act in view points and read
    // the ellipses back in image points, so distances double on the way. Presses and drags are
    // tables run through parameterised tests, while clicks, painting and adding or removing have a
    // test each. Snapshots are counted from the end of the scene's setup, so a test sees just the
    // edits it caused.
    constexpr double ellipseTestPi = 3.14159265358979323846;

    struct EllipseToolScene : EllipseScene
    {
        explicit EllipseToolScene(SxEllipseList list)
        {
            addon().buildToolControls(*layer);
            // The list is assigned straight into the add-on, not through addEllipse, so the cached
            // values of the shapes are brought up to date here first.
            for (auto& e : list)
                e.updateCache();
            addon().getEllipses() = std::move(list);
            frame->setCurrentTool(tool());
            // Zeroed last, so that nothing the setup reported counts as an edit in the tests.
            frame->undoSnapshots = 0;
        }

        // Drags pointer 0 to a view point, with Shift held for the length of this one event if
        // asked. The modifier lives in JUCE's global state, so the earlier value is put back for
        // the events and tests that follow.
        void dragWith(bool shift, juce::Point<float> to)
        {
            const auto before = juce::ModifierKeys::currentModifiers;
            if (shift)
                juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
            pointers->drag(0, canvas(), to);
            juce::ModifierKeys::currentModifiers = before;
        }
    };

    // Centre and radii are in image points and the angle in radians. The press and drag tests
    // start from a selected shape because the handles belong to the selected ellipse.
    SxEllipseShape selectedEllipse(float x, float y, float rx, float ry, double angle = 0.0)
    {
        auto e = EllipseScene::ellipse(x, y, rx, ry, angle);
        e.selected = true;
        return e;
    }

    class EllipseToolTest : public ::testing::Test
    {
    protected:
        // Skipping in SetUp keeps the test body from running, and the scenes, which need a
        // display, are built in the bodies.
        void SetUp() override { SKIP_ELLIPSE_TEST_WITHOUT_DISPLAY(); }
    };

    //==========================================================================
    struct PressCase
    {
        const char* name;
        // In image points, so a radius of 200 puts the handles 100 view points from the centre.
        float radius;              // of a circle centred at image (750, 500), view (375, 250)
        juce::Point<float> press;  // view
        int mode;
    };

    class EllipseToolPress : public EllipseToolTest, public ::testing::WithParamInterface<PressCase>
    {
    };

    //==========================================================================
    struct DragCase
    {
        const char* name;
        SxEllipseShape start;
        juce::Point<float> press;
        // Successive pointer positions in view points; an empty list means a release at the press
        // point.
        std::vector<juce::Point<float>> drags;
        bool shift;
        // The expected ellipse after the release, in image points, with the angle below in
        // radians.
        float centreX, centreY, radiusX, radiusY;
        double angle;
        int changes; // edits the owner hears of at the release
    };

    class EllipseToolDrag : public EllipseToolTest, public ::testing::WithParamInterface<DragCase>
    {
    };

    // The signed difference of two angles, brought into -pi to pi, so that angles whole turns
    // apart give 0: 3/2 pi and -1/2 pi differ by 2 pi, and the remainder is 0. Compare the result
    // with 0; it is not a yes or no.
    double sameTurn(double a, double b)
    {
        return std::remainder(a - b, 2.0 * ellipseTestPi);
    }
}

TEST_P(EllipseToolPress, APressNearHandlesPicksTheNearestWithTiesInHandleOrder)
{
    const auto& c = GetParam();
    EllipseToolScene scene({ selectedEllipse(750, 500, c.radius, c.radius) });
    scene.pointers->press(0, scene.canvas(), c.press);
    // The mode is read while the pointer is still down, as it is the press that chooses it.
    EXPECT_EQ(scene.tool()->getDragMode(), c.mode);
    scene.pointers->release(0, scene.canvas(), c.press);
}

// With radius 200 the top handle is at view (375, 150), so a press at (378, 160) is about 10
// points off and takes it. (420, 290) is about 60 points from the centre, near no handle but
// inside, and so moves the ellipse. With radius 40 the handles are 20 points out: (385, 240) is
// 14.1 points from top, right and centre alike and goes to the top, while (365, 260) ties bottom,
// left and centre and goes to the bottom.
INSTANTIATE_TEST_SUITE_P(
    Press, EllipseToolPress,
    ::testing::Values(PressCase { "NearTheTop", 200, { 378, 160 }, SxEllipseTool::dragHandleTop },
                      PressCase { "NearTheRight", 200, { 460, 255 }, SxEllipseTool::dragHandleRight },
                      PressCase { "NearTheBottom", 200, { 375, 335 }, SxEllipseTool::dragHandleBottom },
                      PressCase { "NearTheLeft", 200, { 295, 250 }, SxEllipseTool::dragHandleLeft },
                      PressCase { "NearTheCentre", 200, { 385, 255 }, SxEllipseTool::dragCentre },
                      PressCase { "InsideAwayFromHandles", 200, { 420, 290 }, SxEllipseTool::dragCentre },
                      PressCase { "OutsideEveryEllipse", 200, { 700, 480 }, SxEllipseTool::dragNothing },
                      PressCase { "NearerOfTwoHandles", 40, { 391, 246 }, SxEllipseTool::dragHandleRight },
                      PressCase { "TopRightAndCentreTieToTheTop", 40, { 385, 240 }, SxEllipseTool::dragHandleTop },
                      PressCase { "BottomLeftAndCentreTieToTheBottom", 40, { 365, 260 },
                                  SxEllipseTool::dragHandleBottom }),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_P(EllipseToolDrag, HandlesTurnAndResizeTheCentreMovesAndOnlyEditsAreReported)
{
    const auto& c = GetParam();
    EllipseToolScene scene({ c.start });
    scene.pointers->press(0, scene.canvas(), c.press);
    for (const auto& p : c.drags)
        scene.dragWith(c.shift, p);
    EXPECT_EQ(scene.frame->undoSnapshots, 0) << "nothing is reported before the release";
    // The release repeats the last position, so it adds no movement of its own.
    const auto last = c.drags.empty() ? c.press : c.drags.back();
    scene.pointers->release(0, scene.canvas(), last);

    const auto& e = scene.addon().getEllipses().front();
    EXPECT_NEAR(e.centre.x, c.centreX, 1e-3);
    EXPECT_NEAR(e.centre.y, c.centreY, 1e-3);
    EXPECT_NEAR(e.radii.x, c.radiusX, 1e-2);
    EXPECT_NEAR(e.radii.y, c.radiusY, 1e-2);
    EXPECT_NEAR(sameTurn(e.orientation, c.angle), 0.0, 1e-6) << e.orientation;
    // Catches a division by a zero radius when Shift scales the other one in proportion.
    EXPECT_TRUE(std::isfinite(e.radii.x) && std::isfinite(e.radii.y));
    EXPECT_EQ(scene.frame->undoSnapshots, c.changes);

    // The dragged handle lies where the pointer turned it.
    if (c.changes > 0 && c.drags.size() == 1 && scene.tool()->getDragMode() < 4)
    {
        // Works on a copy because the list is read through a const reference, and refreshes its
        // cache before asking for the handle point. The drag mode is still readable after the
        // release; values below 4 are the four outer handles, which getHandlePoint takes as its
        // index.
        auto turned = e;
        turned.updateCache();
        const auto handle = scene.canvas().imageToViewPoint(turned.getHandlePoint(scene.tool()->getDragMode()));
        const auto centre = scene.canvas().imageToViewPoint(turned.centre);
        const double want = std::atan2(last.y - centre.y, last.x - centre.x);
        const double got = std::atan2(handle.y - centre.y, handle.x - centre.x);
        // Directions are compared by turn because atan2 may give pi or -pi for a handle straight
        // to the left, as in the bottom handle's case.
        EXPECT_NEAR(sameTurn(want, got), 0.0, 1e-4);
    }
}

// Dragging the right handle from (525, 250) to (375, 350) ends 100 view points below the centre: x
// radius 200, a quarter turn. With Shift the y radius follows as 200 * 200 / 300, about 133.3. The
// top handle dropped at (380, 245) is only 7 points from the centre, so it turns by 45 degrees and
// keeps its radius. The centre is grabbed 10 and 5 points off, so a pointer at (410, 300) puts it
// at view (400, 295), image (800, 590). With zero radii all handles coincide and the top one wins.
INSTANTIATE_TEST_SUITE_P(
    Drag, EllipseToolDrag,
    ::testing::Values(
        DragCase { "RightHandleTurnsAndSetsTheXRadius", selectedEllipse(750, 500, 300, 200), { 525, 250 },
                   { { 375, 350 } }, false, 750, 500, 200, 200, ellipseTestPi / 2, 1 },
        DragCase { "ShiftKeepsTheAspectRatio", selectedEllipse(750, 500, 300, 200), { 525, 250 }, { { 375, 350 } },
                   true, 750, 500, 200, 200.0f * 200.0f / 300.0f, ellipseTestPi / 2, 1 },
        DragCase { "TopHandleNearTheCentreOnlyTurns", selectedEllipse(750, 500, 300, 200), { 375, 150 },
                   { { 380, 245 } }, false, 750, 500, 300, 200, ellipseTestPi / 4, 1 },
        DragCase { "BottomHandleSetsTheYRadius", selectedEllipse(750, 500, 300, 200), { 375, 350 },
                   { { 225, 250 } }, false, 750, 500, 300, 300, ellipseTestPi / 2, 1 },
        DragCase { "LeftHandleSetsTheXRadius", selectedEllipse(750, 500, 300, 200), { 225, 250 },
                   { { 375, 100 } }, false, 750, 500, 300, 200, ellipseTestPi / 2, 1 },
        DragCase { "CentreFollowsThePointerOffset", selectedEllipse(750, 500, 300, 200), { 385, 255 },
                   { { 400, 300 }, { 410, 300 } }, false, 800, 590, 300, 200, 0, 1 },
        DragCase { "ADragMayLeaveTheImage", selectedEllipse(750, 500, 300, 200), { 375, 250 }, { { 790, 250 } },
                   false, 1580, 500, 300, 200, 0, 1 },
        DragCase { "ShiftOnAZeroRadiusScalesNothing", selectedEllipse(750, 500, 0, 0), { 375, 250 },
                   { { 375, 150 } }, true, 750, 500, 0, 200, 0, 1 },
        DragCase { "PressAndReleaseInPlaceIsNoEdit", selectedEllipse(750, 500, 300, 200), { 525, 250 }, {}, false,
                   750, 500, 300, 200, 0, 0 }),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(EllipseToolTest, AClickOutsideEveryEllipseTogglesTheOutlinesAndAClickOnOneSelectsIt)
{
    auto second = EllipseScene::ellipse(1100, 500, 150, 150);
    EllipseToolScene scene({ selectedEllipse(300, 500, 150, 150), second });
    auto* tool = scene.tool();

    // This point is inside the image but more than 200 view points from both centres, whose
    // circles have a view radius of 75.
    scene.pointers->click(0, scene.canvas(), { 375, 450 });
    EXPECT_TRUE(tool->isOverlayHidden());
    scene.pointers->click(0, scene.canvas(), { 375, 450 });
    EXPECT_FALSE(tool->isOverlayHidden());

    // Outside the image nothing happens.
    scene.pointers->click(0, scene.canvas(), { 780, 450 });
    EXPECT_FALSE(tool->isOverlayHidden());

    scene.pointers->click(0, scene.canvas(), { 560, 260 });
    // A reference to the add-on's own list, so the later checks see its current state.
    const auto& list = scene.addon().getEllipses();
    EXPECT_FALSE(list[0].selected);
    EXPECT_TRUE(list[1].selected);
    EXPECT_FALSE(tool->isOverlayHidden()) << "a selecting click keeps the outlines";
    EXPECT_EQ(scene.frame->undoSnapshots, 0);

    // A drag that began outside every ellipse moves nothing.
    scene.pointers->press(0, scene.canvas(), { 375, 450 });
    // The drag ends about 71 view points from the second centre, inside that ellipse, so what
    // counts is where the press fell, not where the pointer ends up.
    scene.pointers->drag(0, scene.canvas(), { 500, 300 });
    scene.pointers->release(0, scene.canvas(), { 500, 300 });
    EXPECT_FLOAT_EQ(list[1].centre.x, 1100.0f);
    EXPECT_FALSE(tool->isOverlayHidden()) << "a drag is no click";

    // Activating the tool again shows hidden outlines.
    scene.pointers->click(0, scene.canvas(), { 375, 450 });
    ASSERT_TRUE(tool->isOverlayHidden());
    scene.frame->setCurrentTool(nullptr);
    scene.frame->setCurrentTool(tool);
    EXPECT_FALSE(tool->isOverlayHidden());
}

TEST_F(EllipseToolTest, TheOverlayOutlinesEveryEllipseAndMarksTheHandlesOfTheSelected)
{
    EllipseToolScene scene({ selectedEllipse(750, 500, 300, 200, ellipseTestPi / 2),
                             EllipseScene::ellipse(300, 300, 100, 100) });
    auto paint = [&scene] {
        // The picture starts fully transparent, so any alpha above 0 was painted by the tool.
        juce::Image picture(juce::Image::ARGB, 800, 600, true, juce::SoftwareImageType());
        juce::Graphics g(picture);
        scene.tool()->paintOver(g, SxRect(0, 0, 749, 499));
        return picture;
    };
    auto picture = paint();
    // Turned a quarter, the selected ellipse's x axis is upright on the view.
    for (const auto& [x, y] : { std::pair { 375, 250 }, { 375, 100 }, { 375, 400 }, { 275, 250 }, { 475, 250 } })
        EXPECT_EQ(picture.getPixelAt(x, y), juce::Colours::white) << "handle at " << x << ", " << y;
    // Seven pixels below the centre of the handle at (375, 100).
    const auto rim = picture.getPixelAt(375, 107);
    EXPECT_GT(rim.getAlpha(), 200);
    EXPECT_LT(rim.getRed(), 200) << "grey rim of the handle";
    // The outline between handles, 45 degrees round in the ellipse's own frame.
    bool outlined = false;
    // At 45 degrees the point lies 150 * 0.707 = 106 down and 100 * 0.707 = 71 to the left of
    // (375, 250), which is about (304, 356). The 5 x 5 search allows for rounding and smoothing.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            outlined = outlined || picture.getPixelAt(304 + dx, 356 + dy).getAlpha() > 0;
    EXPECT_TRUE(outlined);
    EXPECT_EQ(picture.getPixelAt(375, 180).getAlpha(), 0) << "inside the outline";
    // The other ellipse has its outline but no handles.
    EXPECT_GT(picture.getPixelAt(200, 150).getAlpha(), 0);
    // The centre of the unselected circle, where a selected one would show its centre handle.
    EXPECT_EQ(picture.getPixelAt(150, 150).getAlpha(), 0);

    scene.tool()->setOverlayHidden(true);
    picture = paint();
    EXPECT_EQ(picture.getPixelAt(375, 250).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(200, 150).getAlpha(), 0);
}

TEST_F(EllipseToolTest, AddingBeyondTheMaximumAndRemovingTheLastWithoutTheFlagDoNothing)
{
    EllipseToolScene scene({});
    auto* tool = scene.tool();
    for (int i = 0; i < 6; ++i)
        tool->addEllipse(EllipseScene::ellipse(100.0f + 100.0f * (float) i, 300, 50, 50));
    EXPECT_EQ(scene.addon().getEllipses().size(), (size_t) SxEllipseTool::maxEllipses);
    // Six calls, four snapshots: a refused ellipse reports no edit.
    EXPECT_EQ(scene.frame->undoSnapshots, 4);

    // Each call takes one ellipse without the test selecting anything in between.
    tool->removeSelectedEllipses(false);
    tool->removeSelectedEllipses(false);
    tool->removeSelectedEllipses(false);
    EXPECT_EQ(scene.addon().getEllipses().size(), 1u);
    tool->removeSelectedEllipses(false);
    EXPECT_EQ(scene.addon().getEllipses().size(), 1u) << "the last stays without the flag";
    tool->removeSelectedEllipses(true);
    EXPECT_TRUE(scene.addon().getEllipses().empty());
    // Four additions and four removals; the refused removal adds nothing.
    EXPECT_EQ(scene.frame->undoSnapshots, 8);
}
