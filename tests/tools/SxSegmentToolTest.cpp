// The segment tool on a real canvas: drawing, dragging ends and bodies, the
// pick distances, the delete button and keys, pausing and an owner whose
// list changes behind the tool.
#include "tools/SxSegmentTool.h"

#include "tools/SxSegmentHitTest.h"
#include "tests/tools/ToolCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace segmenttooltest
{
// Hands the tool its own vector by pointer, so tool and test work on the same list and a test can
// shrink it in the middle of a gesture. Clearing answersList makes the owner answer with no list
// while the segments remain there to be checked.
class SegmentOwner : public SxSegmentToolCallback
{
public:
    SxSegmentList* getSegments() override { return answersList ? &segments : nullptr; }
    void segmentsChanged(int selectedIndex) override { changes.push_back(selectedIndex); }
    void segmentSelected(int index) override { selections.push_back(index); }

    // Refreshes the values a segment derives from its ends. Tests that put segments straight into
    // the list skip this on purpose or leave it to the tool.
    void add(float x1, float y1, float x2, float y2)
    {
        segments.emplace_back(SxPoint(x1, y1), SxPoint(x2, y2));
        segments.back().updateDirection();
    }

    SxSegmentList segments;
    bool answersList = true;
    std::vector<int> changes, selections;
};

// The owner comes before the tool because the tool's constructor takes its address and the tool
// must not outlive it.
struct SegmentCanvas : toolcanvas::Canvas
{
    SegmentCanvas() : tool("segmentTool", {}, {}, {}, &owner) {}

    // With one horizontal segment (100, 100) to (200, 100), selected.
    void useWithOneSegment()
    {
        // The segment must be in the list before the tool is activated, since activation is what
        // selects it. A failed assertion leaves only this helper, not the test that called it.
        owner.add(100.0f, 100.0f, 200.0f, 100.0f);
        use(tool);
        ASSERT_EQ(tool.getSelectedIndex(), 0);
    }

    // The painted canvas around the delete button of the segment with this midpoint.
    bool buttonShown(float mx, float my)
    {
        // Paints afresh on each call and looks for a single pixel that isn't background. For a
        // midpoint at (150, 100) and zoom 1 it scans columns 139 to 160 and rows 61 to 82. Other
        // painting in that square would count as the button too.
        const auto picture = paintCanvas(document());
        const auto m = view(mx, my);
        for (int y = (int) m.y - 39; y < (int) m.y - 17; ++y)
            for (int x = (int) m.x - 11; x < (int) m.x + 11; ++x)
                if (picture.getPixelAt(x, y) != juce::Colour((juce::uint8) 60, (juce::uint8) 60, (juce::uint8) 60))
                    return true;
        return false;
    }

    SegmentOwner owner;
    SxSegmentTool tool;
};

//==============================================================================
TEST(SxSegmentHitTest, ThePartsAreTriedInOrderAndTheBodyReachIsInImagePixels)
{
    SxSegment segment(SxPoint(100.0f, 100.0f), SxPoint(200.0f, 100.0f));
    // The segment is built by hand here, so its derived values have to be refreshed before it is
    // hit-tested.
    segment.updateDirection();
    // The image and view points are separate so that a case can set them apart. With the view
    // point at (150, 200) the button is out of reach and both ends, 50 away, lie within the radius
    // of 60, which leaves the order to decide. A point 24 from the line still hits the body at a
    // radius of 5, so the body's reach doesn't follow the radius.
    struct Case
    {
        const char* what;
        SxPoint image, view;
        float radius;
        SxSegmentPart part;
    };
    // At zoom 1 view and image points agree; the midpoint's view point is (150, 100).
    const Case cases[] = {
        { "button over the midpoint", { 150.0f, 70.0f }, { 150.0f, 70.0f }, 25.0f, SxSegmentPart::deleteButton },
        { "first end", { 110.0f, 105.0f }, { 110.0f, 105.0f }, 25.0f, SxSegmentPart::firstEnd },
        { "both ends near: the first wins", { 150.0f, 100.0f }, { 150.0f, 200.0f }, 60.0f, SxSegmentPart::firstEnd },
        { "second end", { 195.0f, 95.0f }, { 195.0f, 95.0f }, 25.0f, SxSegmentPart::secondEnd },
        { "midpoint", { 150.0f, 120.0f }, { 150.0f, 120.0f }, 25.0f, SxSegmentPart::body },
        { "body beyond a small radius", { 120.0f, 124.0f }, { 240.0f, 248.0f }, 5.0f, SxSegmentPart::body },
        { "beyond the ends", { 75.0f, 100.0f }, { 75.0f, 100.0f }, 5.0f, SxSegmentPart::nothing },
    };
    for (const Case& k : cases)
        EXPECT_EQ(hitTestSelectedSegment(segment, k.image, k.radius, SxPoint(150.0f, 100.0f), k.view), k.part)
            << k.what;

    std::vector<SxSegment> list { SxSegment(SxPoint(0.0f, 0.0f), SxPoint(0.0f, 50.0f)),
                                  SxSegment(SxPoint(10.0f, 20.0f), SxPoint(60.0f, 20.0f)) };
    // The point is 5 from the second segment and 30 from the first. The search also writes to the
    // list: where both ends share a coordinate, the second end is moved by 0.01, in the segment
    // that was missed as well as in the one found.
    EXPECT_EQ(findSegmentNear(list, SxPoint(30.0f, 25.0f), 10.0f), 1);
    EXPECT_FLOAT_EQ(list[0].mPt2.x, 0.01f);
    EXPECT_FLOAT_EQ(list[1].mPt2.y, 20.01f);
    EXPECT_EQ(findSegmentNear(list, SxPoint(300.0f, 300.0f), 10.0f), -1);
}

TEST(SxSegmentToolDraw, AShortDragFromEmptyCanvasCreatesNothingALongerOneDrawsASegment)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    SegmentCanvas c;
    c.use(c.tool);
    // The drag is about 8.9 pixels long (8 across, 4 down) and creates nothing, while the 11
    // pixels further down are enough.
    c.dragThrough(100.0f, 100.0f, { { 108.0f, 104.0f } });
    EXPECT_TRUE(c.owner.segments.empty());
    EXPECT_TRUE(c.owner.changes.empty());
    // That was a click on empty canvas: it paused; the next one resumes.
    EXPECT_TRUE(c.tool.isPaused());
    // This click only resumes; it doesn't pause the tool again, though it also lands on empty
    // canvas.
    c.click(400.0f, 400.0f);
    EXPECT_FALSE(c.tool.isPaused());

    c.press(100.0f, 100.0f);
    c.drag(111.0f, 100.0f);
    ASSERT_EQ(c.owner.segments.size(), 1u);
    // From the moment the segment exists, the gesture goes on as a drag of its second end, while
    // the first stays where the press was.
    EXPECT_EQ(c.tool.getDragMode(), SxSegmentTool::segmentSecondEnd);
    c.drag(150.0f, 120.0f);
    c.drag(160.0f, 130.0f);
    const auto& s = c.owner.segments[0];
    EXPECT_EQ(s.mPt1.x, 100.0f);
    EXPECT_EQ(s.mPt1.y, 100.0f);
    EXPECT_EQ(s.mPt2.x, 160.0f);
    EXPECT_EQ(s.mPt2.y, 130.0f);
    // The length is kept up to date while dragging, before the release: the square root of 3600 +
    // 900 is about 67.08.
    EXPECT_NEAR(s.length, std::sqrt(60.0 * 60.0 + 30.0 * 30.0), 1.0e-3);
    // The list has already changed, but the owner is told once, on the release, and not for each
    // drag step.
    EXPECT_TRUE(c.owner.changes.empty());

    c.release(160.0f, 130.0f);
    EXPECT_EQ(c.owner.changes, std::vector<int>({ 0 }));
    // The selection made by drawing is not told on its own.
    EXPECT_TRUE(c.owner.selections.empty());
    EXPECT_EQ(c.tool.getSelectedIndex(), 0);
    EXPECT_FALSE(c.tool.isPaused());
}

TEST(SxSegmentToolDraw, EndsAndTheWholeSegmentDragAndShortWholeMovesAreNotReported)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        float pressX, pressY, toX, toY;
        SxPoint pt1, pt2;
        size_t changes;
    };
    // An end jumps to the pointer: pressed at (102, 104) and dragged to (90, 80), it lands on (90,
    // 80). A whole segment moves by the pointer's travel instead, so the 10 pixels between the
    // press and the line are kept. The move by 4 does shift the segment but isn't reported; the
    // move by 5 is.
    const Case cases[] = {
        { "first end", 102.0f, 104.0f, 90.0f, 80.0f, { 90.0f, 80.0f }, { 200.0f, 100.0f }, 1 },
        { "second end", 198.0f, 96.0f, 210.0f, 140.0f, { 100.0f, 100.0f }, { 210.0f, 140.0f }, 1 },
        { "whole by 4", 150.0f, 110.0f, 154.0f, 110.0f, { 104.0f, 100.0f }, { 204.0f, 100.0f }, 0 },
        { "whole by 5", 130.0f, 90.0f, 130.0f, 95.0f, { 100.0f, 105.0f }, { 200.0f, 105.0f }, 1 },
    };
    for (const Case& k : cases)
    {
        // Each case needs a new canvas, because the previous one has moved its segment.
        SegmentCanvas c;
        c.useWithOneSegment();
        c.dragThrough(k.pressX, k.pressY, { { k.toX, k.toY } });
        const auto& s = c.owner.segments[0];
        // The margin of 0.02 leaves room for the nudge of 0.01 that a level segment can get.
        EXPECT_NEAR(s.mPt1.x, k.pt1.x, 0.02f) << k.what;
        EXPECT_NEAR(s.mPt1.y, k.pt1.y, 0.02f) << k.what;
        EXPECT_NEAR(s.mPt2.x, k.pt2.x, 0.02f) << k.what;
        EXPECT_NEAR(s.mPt2.y, k.pt2.y, 0.02f) << k.what;
        EXPECT_EQ(c.owner.changes.size(), k.changes) << k.what;
        EXPECT_EQ(c.tool.getDragMode(), SxSegmentTool::segmentReleased) << k.what;
    }
}

TEST(SxSegmentToolDraw, AtZoomTwoTheEndsPickWithinTwelveAndAHalfAndTheBodyWithinTwentyFive)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        float x, y;
        int mode;
    };
    // The pick radius of 25 view pixels is 12.5 image pixels at this zoom. So 12 from an end picks
    // the end, and 13 falls through to the body. The body keeps its reach in image pixels, also
    // past the ends: 24 away hits and 25 to the left of the first end misses.
    const Case cases[] = {
        { 100.0f, 112.0f, SxSegmentTool::segmentFirstEnd },
        { 200.0f, 88.0f, SxSegmentTool::segmentSecondEnd },
        { 100.0f, 113.0f, SxSegmentTool::segmentWhole },
        { 170.0f, 124.0f, SxSegmentTool::segmentWhole },
        { 170.0f, 126.0f, SxSegmentTool::segmentNothing },
        { 76.0f, 100.0f, SxSegmentTool::segmentWhole },
        { 75.0f, 100.0f, SxSegmentTool::segmentNothing },
    };
    for (const Case& k : cases)
    {
        SegmentCanvas c;
        c.useWithOneSegment();
        // Set after activation and before the press, so the press is already tested at the new
        // zoom.
        c.document().setZoomAndOffsets(2.0f, 0.0f, 0.0f);
        c.press(k.x, k.y);
        EXPECT_EQ(c.tool.getDragMode(), k.mode) << k.x << ", " << k.y;
        c.release(k.x, k.y);
    }
}

TEST(SxSegmentToolDraw, ThePressHitTestsTheListAndNudgesEndsThatShareACoordinate)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    SegmentCanvas c;
    // These go into the list without a refresh, so the nudge checked below is the work of the
    // press.
    c.owner.segments.emplace_back(SxPoint(100.0f, 100.0f), SxPoint(300.0f, 300.0f));
    c.owner.segments.emplace_back(SxPoint(400.0f, 100.0f), SxPoint(400.0f, 300.0f));
    c.owner.segments.emplace_back(SxPoint(500.0f, 200.0f), SxPoint(700.0f, 200.0f));
    c.use(c.tool);
    c.tool.selectSegment(0);
    // Selecting by call is reported as well; clearing leaves only what the press reports.
    c.owner.selections.clear();

    c.press(600.0f, 210.0f);
    // The press is 10 from the third segment and far from the selected one. It changes the
    // selection without grabbing an end or the body.
    EXPECT_EQ(c.tool.getDragMode(), SxSegmentTool::segmentSelectedAnother);
    EXPECT_EQ(c.owner.selections, std::vector<int>({ 2 }));
    c.release(600.0f, 210.0f);
    // This segment wasn't hit, yet it is nudged too. The first one has no coordinate shared by its
    // ends and gives nothing to check.
    EXPECT_FLOAT_EQ(c.owner.segments[1].mPt2.x, 400.01f);
    EXPECT_FLOAT_EQ(c.owner.segments[2].mPt2.y, 200.01f);
    // Neither the nudges nor the new selection count as a change of the list.
    EXPECT_TRUE(c.owner.changes.empty());
}

//==============================================================================
TEST(SxSegmentToolDelete, TheButtonHidesWhileDraggingAndTheButtonErasesTheSegment)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    SegmentCanvas c;
    c.useWithOneSegment();
    EXPECT_TRUE(c.buttonShown(150.0f, 100.0f));
    c.press(150.0f, 100.0f);
    // A single pixel is enough to count as dragging. The button is then looked for above the moved
    // midpoint, 151, where it would be if it were still painted.
    c.drag(151.0f, 100.0f);
    EXPECT_TRUE(c.tool.isDragging());
    EXPECT_FALSE(c.buttonShown(151.0f, 100.0f));
    // Dragging back to the start makes the net move zero, so this gesture reports no change and
    // the reports at the end of the test come from the erasing alone.
    c.drag(150.0f, 100.0f);
    c.release(150.0f, 100.0f);
    EXPECT_FALSE(c.tool.isDragging());
    EXPECT_TRUE(c.buttonShown(150.0f, 100.0f));

    // The button: (M.x - 11, M.y - 39) to (M.x + 10, M.y - 18), grown by 3.
    EXPECT_TRUE(pressesSegmentDeleteButton(SxPoint(150.0f, 100.0f), SxPoint(136.0f, 58.0f)));
    // For the midpoint (150, 100) the grown button spans x 136 to 163 and y 58 to 85, borders
    // included. These two presses are opposite corners; the next two miss by one pixel, on the
    // right and below.
    EXPECT_TRUE(pressesSegmentDeleteButton(SxPoint(150.0f, 100.0f), SxPoint(163.0f, 85.0f)));
    EXPECT_FALSE(pressesSegmentDeleteButton(SxPoint(150.0f, 100.0f), SxPoint(164.0f, 70.0f)));
    EXPECT_FALSE(pressesSegmentDeleteButton(SxPoint(150.0f, 100.0f), SxPoint(150.0f, 86.0f)));

    c.press(160.0f, 70.0f);
    EXPECT_EQ(c.tool.getDragMode(), SxSegmentTool::segmentDeleteButton);
    // Held, the button ignores drags.
    c.drag(220.0f, 150.0f);
    EXPECT_FALSE(c.tool.isDragging());
    // The press decides and the release erases, even though the pointer has left the button by
    // then.
    c.release(220.0f, 150.0f);
    EXPECT_TRUE(c.owner.segments.empty());
    EXPECT_EQ(c.tool.getSelectedIndex(), -1);
    // With the list empty, both reports carry -1, the index for no selection.
    EXPECT_EQ(c.owner.selections, std::vector<int>({ -1 }));
    EXPECT_EQ(c.owner.changes, std::vector<int>({ -1 }));
}

TEST(SxSegmentToolDelete, DeleteAndBackspaceEraseTheSelectionAndAreNeverUsed)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    for (int key : { juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey })
    {
        SegmentCanvas c;
        c.owner.add(100.0f, 100.0f, 200.0f, 100.0f);
        c.owner.add(100.0f, 300.0f, 200.0f, 300.0f);
        c.use(c.tool);
        c.tool.selectSegment(0);
        // The key does its work and still returns false, so the caller sees it as not used.
        EXPECT_FALSE(c.tool.keyPressed(juce::KeyPress(key)));
        ASSERT_EQ(c.owner.segments.size(), 1u);
        EXPECT_EQ(c.owner.segments[0].mPt1.y, 300.0f);
        // The second segment slides into the erased one's place, so the index stays 0 and now
        // means another segment. The change report carries this new index.
        EXPECT_EQ(c.tool.getSelectedIndex(), 0);
        EXPECT_EQ(c.owner.changes, std::vector<int>({ 0 }));

        EXPECT_FALSE(c.tool.keyPressed(juce::KeyPress(key)));
        EXPECT_TRUE(c.owner.segments.empty());
        EXPECT_EQ(c.tool.getSelectedIndex(), -1);

        // With index -1 nothing happens.
        EXPECT_FALSE(c.tool.keyPressed(juce::KeyPress(key)));
        c.tool.deleteSelectedSegment();
        // Two reports came from the two erasures; the calls made without a selection add none.
        EXPECT_EQ(c.owner.changes.size(), 2u);
        EXPECT_FALSE(c.tool.keyPressed(juce::KeyPress('x')));
        EXPECT_FALSE(c.tool.keyStateChanged(false));
    }
}

TEST(SxSegmentToolDelete, TheOwnVirtualsAddSelectAndDelete)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    SegmentCanvas c;
    c.use(c.tool);
    c.tool.addSegment(SxPoint(10.0f, 10.0f), SxPoint(10.0f, 50.0f));
    c.tool.addSegment(SxPoint(60.0f, 10.0f), SxPoint(90.0f, 50.0f));
    ASSERT_EQ(c.owner.segments.size(), 2u);
    // Adding nudges a vertical segment at once, without waiting for a press.
    EXPECT_FLOAT_EQ(c.owner.segments[0].mPt2.x, 10.01f);
    EXPECT_EQ(c.tool.getSelectedIndex(), 1);
    // Each added segment becomes the selected one and is reported as a change. The selection it
    // brings isn't reported on its own, which is why the list of selections further down holds
    // only the explicit call.
    EXPECT_EQ(c.owner.changes, std::vector<int>({ 0, 1 }));

    c.tool.selectSegment(0);
    EXPECT_EQ(c.owner.selections, std::vector<int>({ 0 }));
    c.tool.deleteSelectedSegment();
    ASSERT_EQ(c.owner.segments.size(), 1u);
    EXPECT_EQ(c.owner.segments[0].mPt1.x, 60.0f);
    EXPECT_EQ(c.tool.getSelectedIndex(), 0);
    EXPECT_EQ(c.owner.changes.back(), 0);

    // Without an owner there is no list to work on, so adding and deleting must return without
    // touching anything.
    SxSegmentTool ownerless("segmentTool", {}, {}, {}, nullptr);
    ownerless.addSegment(SxPoint(1.0f, 1.0f), SxPoint(5.0f, 5.0f));
    ownerless.deleteSelectedSegment();
    EXPECT_EQ(ownerless.getSegments(), nullptr);
}

//==============================================================================
TEST(SxSegmentToolPause, AClickOnEmptyCanvasPausesTheNextClickOrActivationResumes)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    SegmentCanvas c;
    c.useWithOneSegment();
    c.click(400.0f, 400.0f);
    ASSERT_TRUE(c.tool.isPaused());
    // Presses no longer hit-test and drags draw nothing.
    c.press(200.0f, 100.0f);
    // The press is exactly on the second end, which an active tool would grab.
    EXPECT_EQ(c.tool.getDragMode(), SxSegmentTool::segmentNothing);
    c.drag(260.0f, 160.0f);
    c.release(260.0f, 160.0f);
    EXPECT_EQ(c.owner.segments.size(), 1u);
    EXPECT_EQ(c.owner.segments[0].mPt2.x, 200.0f);
    // A release resumes the tool even after a drag of 60 pixels each way, not just after a click
    // in place.
    EXPECT_FALSE(c.tool.isPaused());

    c.click(400.0f, 400.0f);
    ASSERT_TRUE(c.tool.isPaused());
    // The overlay stays while paused unless hidden.
    EXPECT_TRUE(c.buttonShown(150.0f, 100.0f));
    c.tool.hideWhilePaused = true;
    EXPECT_FALSE(c.buttonShown(150.0f, 100.0f));
    // The tool is taken off the canvas first so that using it again is a real activation.
    // hideWhilePaused is still set, so the button showing again also proves that the pause has
    // ended.
    c.frame.setCurrentTool(nullptr);
    c.use(c.tool);
    EXPECT_FALSE(c.tool.isPaused());
    EXPECT_TRUE(c.buttonShown(150.0f, 100.0f));
}

TEST(SxSegmentToolPause, WhileThePreviewRendersTheOverlayShowsOnlyWhenAskedTo)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    SegmentCanvas c;
    c.useWithOneSegment();
    c.frame.previewRenderRunning = true;
    EXPECT_FALSE(c.buttonShown(150.0f, 100.0f));
    // The midpoint is plain background, so the segment is hidden as well as its button.
    EXPECT_EQ(c.shownAt(150.0f, 100.0f).getRed(), 60);
    c.tool.paintWhileRendering = true;
    EXPECT_TRUE(c.buttonShown(150.0f, 100.0f));
    // The selected segment's midpoint knob is white.
    EXPECT_GT(c.shownAt(150.0f, 100.0f).getRed(), 200);
}

TEST(SxSegmentToolPause, ActivationSelectsTheLastSegmentWhenTheIndexIsOutsideTheList)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    SegmentCanvas c;
    c.owner.add(100.0f, 100.0f, 200.0f, 100.0f);
    c.owner.add(100.0f, 300.0f, 200.0f, 300.0f);
    // Index 7 lies outside a list of two. Activation must end on the last segment, index 1, and
    // not keep an index it can't use.
    c.tool.selectSegment(7);
    c.use(c.tool);
    EXPECT_EQ(c.tool.getSelectedIndex(), 1);
}

//==============================================================================
TEST(SxSegmentToolOwner, AListThatShrankBehindTheToolOrNoListIsSkippedEverywhere)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    SegmentCanvas c;
    c.owner.add(100.0f, 100.0f, 200.0f, 100.0f);
    c.owner.add(100.0f, 300.0f, 200.0f, 300.0f);
    c.use(c.tool);
    c.tool.selectSegment(1);

    // The second end is grabbed, then the owner drops the segment.
    c.press(200.0f, 300.0f);
    ASSERT_EQ(c.tool.getDragMode(), SxSegmentTool::segmentSecondEnd);
    // The tool is now holding an index and a grabbed end that no longer exist. The drag, the
    // release, both ways of deleting and the paint each have to notice this, and none may fall
    // back on the segment that is left.
    c.owner.segments.pop_back();
    c.drag(250.0f, 340.0f);
    c.release(250.0f, 340.0f);
    EXPECT_FALSE(c.tool.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    c.tool.deleteSelectedSegment();
    paintCanvas(c.document());
    ASSERT_EQ(c.owner.segments.size(), 1u);
    EXPECT_EQ(c.owner.segments[0].mPt1.y, 100.0f);

    // From here on the owner answers with null, so drawing, adding and painting are run without
    // any list.
    c.owner.answersList = false;
    c.dragThrough(300.0f, 300.0f, { { 400.0f, 400.0f } });
    c.tool.addSegment(SxPoint(1.0f, 1.0f), SxPoint(5.0f, 5.0f));
    paintCanvas(c.document());
    EXPECT_EQ(c.owner.segments.size(), 1u);
}
// However the list shrinks between the press and the release, the owner hears
// only of indexes its list holds (or -1).
TEST(SxSegmentToolOwner, AListThatShrinksMidGestureIsToldNoIndexItNoLongerHolds)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        float pressX, pressY;
        // The part the press must have grabbed before the list shrinks; without this check a
        // missed press would let the case pass for nothing.
        SxSegmentTool::SegmentDragMode grabbed;
        size_t keep;
    };
    const Case cases[] = {
        { "first end, one left", 100.0f, 300.0f, SxSegmentTool::segmentFirstEnd, 1 },
        { "second end, one left", 200.0f, 300.0f, SxSegmentTool::segmentSecondEnd, 1 },
        { "whole, one left", 130.0f, 310.0f, SxSegmentTool::segmentWhole, 1 },
        { "second end, none left", 200.0f, 300.0f, SxSegmentTool::segmentSecondEnd, 0 },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        SegmentCanvas c;
        c.owner.add(100.0f, 100.0f, 200.0f, 100.0f);
        c.owner.add(100.0f, 300.0f, 200.0f, 300.0f);
        c.use(c.tool);
        c.tool.selectSegment(1);
        // The call above reported index 1, which the shortened list no longer holds, so it would
        // fail the check below.
        c.owner.selections.clear();

        c.press(k.pressX, k.pressY);
        ASSERT_EQ(c.tool.getDragMode(), k.grabbed);
        // Shrinks the list between press and drag. With keep at 1 the selected segment goes and
        // the first remains; with 0 nothing remains and -1 is the only index that may be told.
        c.owner.segments.resize(k.keep);
        c.drag(k.pressX + 40.0f, k.pressY + 40.0f);
        c.release(k.pressX + 40.0f, k.pressY + 40.0f);
        // The check is made against the size after the gesture. It sets no number of reports, so
        // staying silent is accepted too.
        for (int told : c.owner.changes)
            EXPECT_TRUE(told == -1 || juce::isPositiveAndBelow(told, (int) c.owner.segments.size())) << told;
        for (int told : c.owner.selections)
            EXPECT_TRUE(told == -1 || juce::isPositiveAndBelow(told, (int) c.owner.segments.size())) << told;
        ASSERT_EQ(c.owner.segments.size(), k.keep);
        // With an empty list there is no first element to read.
        if (k.keep > 0)
            EXPECT_EQ(c.owner.segments[0].mPt1.y, 100.0f) << "the segment left is not moved";
    }
}
} // namespace segmenttooltest
