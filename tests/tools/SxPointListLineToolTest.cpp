// The point-list line tool on a real canvas: one point per pixel, the click
// and line reports, the trail and live rendering.
#include "tools/SxPointListLineTool.h"

#include "tests/tools/ToolCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace pointlinetest
{
// Passed as the tool's last constructor argument and expected back in the click and line reports.
constexpr uint8_t lineMode = 7;

// Keeps the reports in arrival order, clicks and lines apart, so that a test can also show that
// one of the two never came.
class LineOwner : public SxPointListLineToolCallback
{
public:
    struct Click
    {
        SxPoint point;
        uint8_t mode;
    };
    struct Line
    {
        SxPointList points;
        uint8_t mode;
    };

    void pointClicked(const SxPoint& point, uint8_t mode) override { clicks.push_back({ point, mode }); }
    void lineDrawn(SxPointList line, uint8_t mode) override { lines.push_back({ std::move(line), mode }); }

    std::vector<Click> clicks;
    std::vector<Line> lines;
};

// The owner is declared before the tool, so it is built first and destroyed last; the tool's
// callback pointer stays valid for the tool's whole life.
struct LineCanvas : toolcanvas::Canvas
{
    LineCanvas() : tool("pointListLine", {}, {}, {}, lineMode)
    {
        tool.callback = &owner;
        use(tool);
    }

    LineOwner owner;
    SxPointListLineTool tool;
};

// White is tested with a margin for blending at the edges of a stroke, while the background must
// be exactly 60 in each channel, so even a faint remnant of the trail fails that check.
bool isWhite(juce::Colour c) { return c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240; }
bool isBackground(juce::Colour c) { return c.getRed() == 60 && c.getGreen() == 60 && c.getBlue() == 60; }

//==============================================================================
TEST(SxPointListLineReports, APressAndReleaseWithoutMovementReportsTheClickOnly)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    LineCanvas c;
    c.click(120.0f, 130.0f);
    EXPECT_TRUE(c.owner.lines.empty());
    ASSERT_EQ(c.owner.clicks.size(), 1u);
    EXPECT_EQ(c.owner.clicks[0].point.x, 120.0f);
    EXPECT_EQ(c.owner.clicks[0].point.y, 130.0f);
    EXPECT_EQ(c.owner.clicks[0].mode, lineMode);
}

TEST(SxPointListLineReports, AStraightDragRecordsAPointAPixelAndReportsItEveryTenPixels)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    LineCanvas c;
    c.press(100.0f, 100.0f);
    c.drag(125.0f, 100.0f);
    const auto& points = c.tool.getPoints();
    // The press gives one point and the 25 pixels of the drag give 25 more, at x = 100, 101 and so
    // on up to 125.
    ASSERT_EQ(points.size(), 26u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR(points[i].x, 100.0f + (float) i, 1.0e-4f);
        EXPECT_EQ(points[i].y, 100.0f);
    }

    c.release(125.0f, 100.0f);
    EXPECT_TRUE(c.owner.clicks.empty());
    ASSERT_EQ(c.owner.lines.size(), 1u);
    EXPECT_EQ(c.owner.lines[0].mode, lineMode);
    // The report is thinned to one point every ten pixels, and the end at 125 is added although it
    // lies only five past the last of them.
    const std::vector<float> expectedX { 100.0f, 110.0f, 120.0f, 125.0f };
    const auto& line = c.owner.lines[0].points;
    ASSERT_EQ(line.size(), expectedX.size());
    for (size_t i = 0; i < line.size(); ++i)
    {
        EXPECT_NEAR(line[i].x, expectedX[i], 1.0e-3f) << i;
        EXPECT_NEAR(line[i].y, 100.0f, 1.0e-3f) << i;
    }
    // The recorded line stays until the next press.
    EXPECT_EQ(c.tool.getPoints().size(), 27u);
    // The release added a 27th point at the position where the drag had already ended, so the
    // rectangle around the line is no larger. It has no height because the line is level.
    EXPECT_TRUE(toolcanvas::sameRect(c.tool.getDirtyRect(), SxRect(100.0f, 100.0f, 125.0f, 100.0f)));
}

TEST(SxPointListLineReports, WithoutACallbackTheLineIsRecordedButNotReported)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    LineCanvas c;
    c.tool.callback = nullptr;
    c.dragThrough(100.0f, 100.0f, { { 110.0f, 100.0f } });
    // One point from the press, ten from the drag and one from the release. Recording therefore
    // doesn't depend on the callback.
    EXPECT_EQ(c.tool.getPoints().size(), 12u);
    EXPECT_TRUE(c.owner.clicks.empty());
    EXPECT_TRUE(c.owner.lines.empty());
}

TEST(SxPointListLineReports, ASecondPointerEndsTheLineUnreportedAndTheTrailGoes)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    LineCanvas c;
    c.press(100.0f, 100.0f);
    c.drag(200.0f, 100.0f);
    // The trail has to be visible here first, or finding background at the same spot after the
    // second press would prove nothing.
    EXPECT_TRUE(isWhite(c.shownAt(150.0f, 100.0f)));

    c.press(300.0f, 300.0f, 0, 1);
    EXPECT_TRUE(isBackground(c.shownAt(150.0f, 100.0f)));
    // Both pointers still move or lift after the line has ended. None of these late events may
    // report anything or start a line again.
    c.drag(310.0f, 300.0f, 0, 1);
    c.release(310.0f, 300.0f, 0, 1);
    c.release(200.0f, 100.0f);
    EXPECT_TRUE(c.owner.clicks.empty());
    EXPECT_TRUE(c.owner.lines.empty());
    EXPECT_FALSE(c.tool.isDrawing());

    // The next line is drawn and reported as usual.
    c.dragThrough(100.0f, 200.0f, { { 130.0f, 200.0f } });
    EXPECT_EQ(c.owner.lines.size(), 1u);
}

//==============================================================================
TEST(SxPointListLineTrail, TheTrailIsGreyAndWhiteWithRingsAtBothEndsWhileDrawing)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    LineCanvas c;
    c.press(100.0f, 100.0f);
    c.drag(150.0f, 100.0f);
    // Called only for the paint it causes, its colour is ignored. The first stretch is then
    // already painted when the second is added, so the checks below cover a trail built up over
    // two paints.
    c.shownAt(0.0f, 0.0f);
    // A second stretch, outlined by the next paint.
    c.drag(200.0f, 150.0f);
    EXPECT_TRUE(isWhite(c.shownAt(130.0f, 100.0f)));
    EXPECT_TRUE(isWhite(c.shownAt(175.0f, 125.0f)));
    // The narrow white line (rows 99 and 100) lies on a wider grey one, which
    // covers half of row 101: half grey (128) over the background (60).
    const auto edge = c.shownAt(130.0f, 101.0f);
    // Half of 128 plus half of 60 is 94; the margin of 12 allows for differences in how edges are
    // blended.
    EXPECT_NEAR(edge.getRed(), 94, 12);
    EXPECT_TRUE(isBackground(c.shownAt(130.0f, 110.0f)));
    // Rings of diameter 10 about both ends.
    EXPECT_GT(c.shownAt(95.0f, 100.0f).getRed(), 120);
    // With a radius of 5, the ring about (100, 100) crosses x = 95 and the one about (200, 150)
    // crosses y = 155. The point (100, 107) is 7 away from the start and so lies outside its ring.
    EXPECT_GT(c.shownAt(200.0f, 155.0f).getRed(), 120);
    EXPECT_TRUE(isBackground(c.shownAt(100.0f, 107.0f)));

    c.release(200.0f, 150.0f);
    EXPECT_TRUE(isBackground(c.shownAt(130.0f, 100.0f)));
}

TEST(SxPointListLineTrail, WithLiveRenderEachStepRendersItsRectangleAndNoTrailIsPainted)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    LineCanvas c;
    c.tool.liveRender = true;
    c.press(100.0f, 100.0f);
    ASSERT_EQ(c.frame.renders.size(), 1u);
    // The press renders too, with a rectangle that has shrunk to the pressed point.
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders[0].rect, SxRect(100.0f, 100.0f, 100.0f, 100.0f)));
    c.drag(120.0f, 90.0f);
    ASSERT_EQ(c.frame.renders.size(), 2u);
    // The drag goes up and to the right, so the rectangle's top comes from the new point and its
    // bottom from the old one.
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders[1].rect, SxRect(100.0f, 90.0f, 120.0f, 100.0f)));
    // This is the middle of the step, where a painted trail would have to show.
    EXPECT_TRUE(isBackground(c.shownAt(110.0f, 95.0f)));
    c.release(120.0f, 90.0f);
    EXPECT_EQ(c.owner.lines.size(), 1u);
}

TEST(SxPointListLineTrail, AStepUnderOnePixelAddsNothingButStillRenders)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    LineCanvas c;
    c.tool.liveRender = true;
    c.document().setZoomAndOffsets(2.0f, 0.0f, 0.0f);
    c.press(100.0f, 100.0f);
    // One view pixel is half an image pixel.
    c.drag(100.5f, 100.0f);
    // The step is 0.5 image pixels long, so the list and its last point stay as the press left
    // them.
    EXPECT_EQ(c.tool.getPoints().size(), 1u);
    EXPECT_EQ(c.tool.getLastPoint().x, 100.0f);
    ASSERT_EQ(c.frame.renders.size(), 2u);
    // The step is rendered all the same, with its right side at 101, the next whole number above
    // 100.5.
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders[1].rect, SxRect(100.0f, 100.0f, 101.0f, 100.0f)));
    c.release(100.5f, 100.0f);
}
} // namespace pointlinetest
