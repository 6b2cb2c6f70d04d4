// The centre-resize placement tool on a real canvas: nudges and their
// reports, moves, corner scaling and turning about the centre, the release
// report, and the base tool's multi-selection.
#include "tools/SxCenterResizePlacementTool.h"

#include "tests/tools/ToolCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace centreresizetest
{
constexpr float eighthTurn = 0.78539816f;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// The owner of the placements: records every call.
class RecordingOwner : public SxPlacementToolCallback
{
public:
    struct Change
    {
        // Good for comparing addresses only, as after a delete it may point at a freed placement.
        // The state to check is in before, which is a copy.
        SxPlacement* placement;
        SxPlacement before;
        bool final;
    };

    SxPlacement* add(float x, float y, float w, float h)
    {
        // Each placement has its own allocation, so the returned pointer stays valid while items
        // grows. It ends when items is cleared.
        items.push_back(std::make_unique<SxPlacement>(SxPoint(x, y), SxPoint(w, h), 0.0));
        return items.back().get();
    }

    SxPlacementList getPlacements(SxPlacementTool*) override
    {
        // Built anew from items on each call, so after a delete no old pointer comes from here.
        SxPlacementList list;
        for (auto& item : items)
            list.push_back(item.get());
        return list;
    }
    void placementChanged(SxPlacementTool*, SxPlacement* placement, SxPlacement before, bool final) override
    {
        changes.push_back({ placement, before, final });
    }
    // Separate from the tool's liveUpdates: with this true and liveUpdates off, a drag renders at
    // each step while changes stays empty until the release.
    bool wantsLiveRender(SxPlacementTool*) override { return true; }
    void deleteSelected(SxPlacementTool*) override
    {
        ++deletes;
        if (onDelete)
            onDelete();
    }

    std::vector<std::unique_ptr<SxPlacement>> items;
    std::vector<Change> changes;
    int deletes = 0;
    std::function<void()> onDelete;
};

// One 100 x 100 placement at (200, 200), selected by the activation.
struct CentreCanvas : toolcanvas::Canvas
{
    CentreCanvas()
    {
        // The placement and the callback have to be in place before use, because the activation
        // takes its selection from the owner's placements.
        placement = owner.add(200.0f, 200.0f, 100.0f, 100.0f);
        tool.callback = &owner;
        use(tool);
    }

    // Calls the tool directly, so no keyboard focus is needed and the result, whether the key was
    // used, can be checked.
    bool key(int code) { return tool.keyPressed(juce::KeyPress(code)); }

    RecordingOwner owner;
    SxPlacement* placement = nullptr;
    // Declared after owner and so destroyed before it; the tool does not outlive the placements it
    // points to.
    SxCenterResizePlacementTool tool { "centreResizeTool" };
};

void expectCentre(const SxPlacement& p, float x, float y)
{
    EXPECT_NEAR(p.centre.x, x, 0.01f);
    EXPECT_NEAR(p.centre.y, y, 0.01f);
}

//==============================================================================
TEST(SxCenterResizeKeys, TheTwentyFirstPressOfABurstMovesFiveAndAKeyReleaseResetsTheCount)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    ASSERT_EQ(c.tool.current, c.placement);
    EXPECT_TRUE(c.placement->selected);

    // Twenty steps of 1 lead from 200 to 220. The next press adds 5 and gives 225.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(c.key(juce::KeyPress::rightKey));
    expectCentre(*c.placement, 220.0f, 200.0f);
    EXPECT_TRUE(c.key(juce::KeyPress::rightKey));
    expectCentre(*c.placement, 225.0f, 200.0f);

    // The release puts the count back to 0, so the next press moves by 1 again, from 225 to 226,
    // although the burst has not been reported yet.
    EXPECT_TRUE(c.tool.keyStateChanged(false));
    EXPECT_EQ(c.tool.nudgeCount, 0);
    struct Step
    {
        int key;
        float x, y;
    };
    const Step steps[] = { { juce::KeyPress::rightKey, 226.0f, 200.0f }, { juce::KeyPress::downKey, 226.0f, 201.0f },
                           { juce::KeyPress::leftKey, 225.0f, 201.0f }, { juce::KeyPress::upKey, 225.0f, 200.0f } };
    for (const Step& s : steps)
    {
        EXPECT_TRUE(c.key(s.key));
        expectCentre(*c.placement, s.x, s.y);
    }
    // Without liveUpdates nothing is reported before the burst ends.
    EXPECT_TRUE(c.owner.changes.empty());
    EXPECT_FALSE(c.key('x'));
}

TEST(SxCenterResizeKeys, TheReleaseStartsTheFinalReportAfterOneAndAHalfSeconds)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    c.key(juce::KeyPress::rightKey);
    c.key(juce::KeyPress::rightKey);
    // Nothing is pending while the key is down; the delay counts from the release.
    EXPECT_FALSE(c.tool.getFinalNudgeReport().isPending());
    EXPECT_TRUE(c.tool.keyStateChanged(false));
    ASSERT_TRUE(c.tool.getFinalNudgeReport().isPending());
    EXPECT_EQ(c.tool.getFinalNudgeReport().getDelayMs(), 1500);
    // A key going down ends nothing.
    EXPECT_FALSE(c.tool.keyStateChanged(true));

    // runNow delivers the pending report without the wait of 1500 ms. One report stands for the
    // whole burst: two presses moved the centre to 202, and before holds the 200 from ahead of the
    // first.
    c.tool.getFinalNudgeReport().runNow();
    ASSERT_EQ(c.owner.changes.size(), 1u);
    EXPECT_TRUE(c.owner.changes[0].final);
    EXPECT_EQ(c.owner.changes[0].placement, c.placement);
    EXPECT_FLOAT_EQ(c.owner.changes[0].before.centre.x, 200.0f);
    EXPECT_FALSE(c.tool.nudging);
    // The burst has been reported, so another release has nothing to end and returns false.
    EXPECT_FALSE(c.tool.keyStateChanged(false));
}

TEST(SxCenterResizeKeys, WithLiveUpdatesEveryPressReportsTheStateBeforeIt)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    c.tool.liveUpdates = true;
    for (int i = 0; i < 3; ++i)
        c.key(juce::KeyPress::downKey);
    ASSERT_EQ(c.owner.changes.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(c.owner.changes[i].final);
        // The live reports go press by press, 200, 201 and 202, and do not repeat the start of the
        // burst as the final report does.
        EXPECT_FLOAT_EQ(c.owner.changes[i].before.centre.y, 200.0f + (float) i);
    }
    // Each press renders the old and new boxes grown by 25 view pixels.
    ASSERT_EQ(c.frame.renders.size(), 3u);
    // The old box runs from 150 to 249 both ways, the new one from 151 to 250 in y. Joined and
    // grown by 25 they give 125 to 274 across and 125 to 275 down.
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders[0].rect, SxRect(125, 125, 274, 275)));
    EXPECT_TRUE(c.frame.renders[0].quick);
}

TEST(SxCenterResizeKeys, DeleteAndBackspaceGoToTheOwnerAndAreNotUsed)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    // The owner is called although the result is false, which leaves the key free to be handled
    // elsewhere too.
    EXPECT_FALSE(c.key(juce::KeyPress::deleteKey));
    EXPECT_FALSE(c.key(juce::KeyPress::backspaceKey));
    EXPECT_EQ(c.owner.deletes, 2);
}

TEST(SxCenterResizeKeys, DeletingDuringABurstReportsItFirstAndForgetsAFreedPlacement)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    c.key(juce::KeyPress::rightKey);
    size_t changesAtDelete = 0;
    c.owner.onDelete = [&c, &changesAtDelete]
    {
        // Taken before the items go, so a count of 1 proves that the burst was reported ahead of
        // deleteSelected, while its placement still existed.
        changesAtDelete = c.owner.changes.size();
        // Frees the placement while the tool is still inside keyPressed, so the tool may not use
        // its old pointer once the call returns. From here on c.placement dangles too and must not
        // be read.
        c.owner.items.clear();
    };
    c.key(juce::KeyPress::deleteKey);

    ASSERT_EQ(changesAtDelete, 1u);
    EXPECT_TRUE(c.owner.changes[0].final);
    EXPECT_EQ(c.tool.current, nullptr);
    EXPECT_FALSE(c.tool.getFinalNudgeReport().isPending());
    // Keys, releases, presses and paints after it reach nothing freed.
    EXPECT_TRUE(c.key(juce::KeyPress::leftKey));
    // False shows that the arrow key before it began no burst, even though it was taken as used.
    EXPECT_FALSE(c.tool.keyStateChanged(false));
    c.dragThrough(200.0f, 200.0f, { { 210.0f, 200.0f } });
    paintCanvas(c.document());
    EXPECT_EQ(c.owner.changes.size(), 1u);
}

//==============================================================================
TEST(SxCenterResizeDrag, APressOnAnUnselectedPlacementOnlySelectsItAndTheNextDrags)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    c.placement->selected = false;
    // The drag starts on the placement and still leaves the centre alone: a press that selects
    // starts no move for the rest of that gesture.
    c.dragThrough(200.0f, 200.0f, { { 250.0f, 240.0f } });
    EXPECT_TRUE(c.placement->selected);
    expectCentre(*c.placement, 200.0f, 200.0f);
    EXPECT_TRUE(c.owner.changes.empty());

    // This press finds the placement selected, so the centre follows the pointer by (50, 40).
    c.dragThrough(200.0f, 200.0f, { { 250.0f, 240.0f } });
    expectCentre(*c.placement, 250.0f, 240.0f);
}

TEST(SxCenterResizeDrag, ACornerDragScalesUniformlyAboutTheCentreAndTurns)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        float zoom;
        std::vector<juce::Point<float>> steps;
        int mods;
        float side, orientation;
    };
    // The press is on the corner at (250, 250), 45 degrees from +y.
    const Case cases[] = {
        { "twice as far", 1.0f, { { 300.0f, 300.0f } }, 0, 200.0f, 0.0f },
        // Pointer positions are whole pixels: 71 / 70.71 of the size.
        { "an eighth turn on", 1.0f, { { 271.0f, 200.0f } }, 0, 100.41f, eighthTurn },
        { "shift does not turn", 1.0f, { { 271.0f, 200.0f } }, shift, 100.41f, 0.0f },
        // 100 x 0.4 = 40 is below 3 x int(15 / 1) = 45: refused, and the next
        // step is measured against the press, so it does not jump.
        { "refused shrink", 1.0f, { { 220.0f, 220.0f }, { 225.0f, 225.0f } }, 0, 50.0f, 0.0f },
        // At zoom 2 the limit is 3 x int(7.5) = 21.
        { "refused at zoom 2", 2.0f, { { 210.0f, 210.0f } }, 0, 100.0f, 0.0f },
        { "allowed at zoom 2", 2.0f, { { 211.0f, 211.0f } }, 0, 22.0f, 0.0f },
        // A step onto the centre neither scales nor poisons the next step.
        { "through the centre", 1.0f, { { 200.0f, 200.0f }, { 275.0f, 275.0f } }, 0, 150.0f, 0.0f },
    };
    for (const Case& k : cases)
    {
        // A new canvas for each case, so no size or turn carries over.
        CentreCanvas c;
        c.document().setZoomAndOffsets(k.zoom, 0.0f, 0.0f);
        // The corner is 70.71 from the centre, and that distance is the base for scaling. A
        // pointer at (300, 300) is 141.42 away, a factor of 2, so the side grows from 100 to 200.
        c.press(250.0f, 250.0f, k.mods);
        EXPECT_EQ(c.tool.centreDragMode, SxCenterResizePlacementTool::centreDragScaleTurn) << k.what;
        // Each step is measured against the press. In the refused shrink 28.28 / 70.71 = 0.4 is
        // turned down, and 35.36 / 70.71 = 0.5 then gives 50 from the original 100.
        for (auto s : k.steps)
            c.drag(s.x, s.y, k.mods);
        EXPECT_NEAR(c.placement->size.x, k.side, 0.05f) << k.what;
        EXPECT_NEAR(c.placement->size.y, k.side, 0.05f) << k.what;
        // (271, 200) is level with the centre, 90 degrees from +y. Less the 45 degrees of the
        // press this leaves an eighth turn.
        EXPECT_NEAR(c.placement->orientation, k.orientation, 1.0e-3) << k.what;
        expectCentre(*c.placement, 200.0f, 200.0f);
        c.release(k.steps.back().x, k.steps.back().y, k.mods);
    }
}

TEST(SxCenterResizeDrag, AMoveThatPutsTheCentreAtTheImageEdgeIsRefusedUnlessAllowed)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        bool keep;
        float toX, centreX;
    };
    // The press is 40 px right of the centre.
    for (const Case& k : { Case { true, 40.0f, 200.0f }, Case { true, 41.0f, 1.0f }, Case { false, 40.0f, 0.0f },
                           Case { true, 840.0f, 800.0f }, Case { true, 841.0f, 200.0f } })
    {
        CentreCanvas c;
        c.tool.keepCentreInImage = k.keep;
        c.press(240.0f, 200.0f);
        EXPECT_EQ(c.tool.centreDragMode, SxCenterResizePlacementTool::centreDragMove);
        c.drag(k.toX, 200.0f);
        // The centre stays 40 px left of the pointer. A pointer at 40 would put it at 0, which is
        // refused and leaves 200, while 41 gives 1. The right side is no mirror image: 840 gives
        // 800, the full image width, and is accepted, but 801 is not.
        EXPECT_NEAR(c.placement->centre.x, k.centreX, 0.01f) << "to " << k.toX << " keep " << k.keep;
        c.release(k.toX, 200.0f);
    }
}

TEST(SxCenterResizeDrag, StepsRenderTheirAreaAndTheReleaseReportsThePressOnceAndRendersTheImage)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    c.press(200.0f, 200.0f);
    c.drag(210.0f, 200.0f);
    c.drag(220.0f, 200.0f);
    EXPECT_TRUE(c.owner.changes.empty());
    // One render for each drag step; the press itself adds none.
    ASSERT_EQ(c.frame.renders.size(), 2u);
    // Old (150, 150, 249, 249) with new (160, 150, 259, 249), grown by 25.
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders[0].rect, SxRect(125, 125, 284, 274)));
    EXPECT_TRUE(c.frame.renders[0].quick);

    c.release(220.0f, 200.0f);
    ASSERT_EQ(c.owner.changes.size(), 1u);
    EXPECT_TRUE(c.owner.changes[0].final);
    EXPECT_EQ(c.owner.changes[0].placement, c.placement);
    // The report holds the state at the press, 200, and not the 210 of the step before the last.
    EXPECT_FLOAT_EQ(c.owner.changes[0].before.centre.x, 200.0f);
    // The release adds one more render, which covers the whole 800 x 600 image and is not quick,
    // unlike the partial ones during the drag.
    ASSERT_EQ(c.frame.renders.size(), 3u);
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders[2].rect, SxRect(0, 0, 799, 599)));
    EXPECT_FALSE(c.frame.renders[2].quick);
}

TEST(SxCenterResizeDrag, WithLiveUpdatesEveryStepReportsTheStepBefore)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    c.tool.liveUpdates = true;
    c.dragThrough(200.0f, 200.0f, { { 210.0f, 200.0f }, { 220.0f, 200.0f } });
    ASSERT_EQ(c.owner.changes.size(), 3u);
    EXPECT_FALSE(c.owner.changes[0].final);
    EXPECT_FLOAT_EQ(c.owner.changes[0].before.centre.x, 200.0f);
    EXPECT_FLOAT_EQ(c.owner.changes[1].before.centre.x, 210.0f);
    EXPECT_TRUE(c.owner.changes[2].final);
    // The final report goes back to the press at 200 although the live ones had stepped on to 210,
    // so on its own it spans the whole drag.
    EXPECT_FLOAT_EQ(c.owner.changes[2].before.centre.x, 200.0f);
}

TEST(SxCenterResizeDrag, WithTwoSelectedTheBaseToolsBehaviourAppliesUnchanged)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    struct Outcome
    {
        std::vector<SxPoint> centres;
        size_t changes;
        size_t renders;
    };
    // Runs one and the same drag with either tool and returns copies of the centres, since the
    // owner and its placements end with this call.
    auto run = [](SxPlacementTool& tool)
    {
        toolcanvas::Canvas c;
        RecordingOwner owner;
        owner.add(200.0f, 200.0f, 100.0f, 100.0f);
        owner.add(400.0f, 300.0f, 100.0f, 100.0f);
        tool.callback = &owner;
        c.use(tool);
        tool.selectPlacement(owner.items[0].get(), false);
        tool.selectPlacement(owner.items[1].get(), true);
        c.dragThrough(200.0f, 200.0f, { { 230.0f, 210.0f }, { 260.0f, 220.0f } });
        Outcome outcome { {}, owner.changes.size(), c.frame.renders.size() };
        for (auto& item : owner.items)
            outcome.centres.push_back(item->centre);
        // The tool outlives this canvas and this owner, so both links are cut before they are
        // destroyed.
        c.frame.setCurrentTool(nullptr);
        tool.callback = nullptr;
        return outcome;
    };
    SxPlacementTool base("placementTool");
    SxCenterResizePlacementTool centre("centreResizeTool");
    const Outcome expected = run(base);
    const Outcome got = run(centre);
    ASSERT_EQ(expected.centres.size(), 2u);
    // Shows that the base run really moved the second placement, 400 + 60 = 460. Without this, two
    // runs that did nothing would compare as equal.
    EXPECT_NEAR(expected.centres[1].x, 460.0f, 0.01f);
    ASSERT_EQ(got.centres.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(got.centres[i].x, expected.centres[i].x);
        EXPECT_FLOAT_EQ(got.centres[i].y, expected.centres[i].y);
    }
    EXPECT_EQ(got.changes, expected.changes);
    EXPECT_EQ(got.renders, expected.renders);
}

TEST(SxCenterResizeDrag, NoRotationHandleAndNoEdgeKnobsAreDrawn)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    // An edge knob of the base tool would sit at the top edge's middle; the
    // frame's outline passes there, so sample beside it, inside the knob.
    const auto edge = c.shownAt(200.0f, 146.0f);
    EXPECT_EQ(edge.getRed(), 60);
    // The corner knob is white.
    const auto corner = c.shownAt(150.0f, 150.0f);
    // Also proves that the frame was drawn at all; on a canvas without any knobs the check at the
    // edge would pass for nothing.
    EXPECT_EQ(corner.getRed(), 255);
}

TEST(SxCenterResizeDrag, WithoutACallbackNothingMovesOrIsReported)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    CentreCanvas c;
    // Cut after the activation, so the tool keeps its current placement and loses only the owner.
    c.tool.callback = nullptr;
    c.dragThrough(200.0f, 200.0f, { { 230.0f, 200.0f } });
    // The keys give the same results as with an owner, used for the arrow and not used for delete,
    // yet nothing moves and nothing is rendered.
    EXPECT_TRUE(c.tool.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_FALSE(c.tool.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    expectCentre(*c.placement, 200.0f, 200.0f);
    EXPECT_TRUE(c.owner.changes.empty());
    EXPECT_EQ(c.owner.deletes, 0);
    EXPECT_TRUE(c.frame.renders.empty());
}
} // namespace centreresizetest
