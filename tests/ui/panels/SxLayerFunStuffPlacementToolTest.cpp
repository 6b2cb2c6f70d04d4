// The layer fun-stuff placement tool over the product frame in layers mode
// with the real layers panel: three layers above the base, each owning one
// real item. Selection through the panel, the rubber band, Ctrl, the group
// box, Shift moves, edge drags, the editor click, reset, clone, nudging with
// its delayed report, Delete and the button row inside the item.
#include "tools/SxLayerFunStuffPlacementTool.h"

#include "app/GenericAppDocument.h"
#include "layers/SxBubbleItem.h"
#include "layers/SxFunItem.h"
#include "tests/tools/ToolCanvasTestSupport.h"
#include "tests/ui/panels/LayersPanelTestSupport.h"
#include "tools/SxToolTabController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace layerfunstufftest
{
using layerspanel::PanelLayer;
using Tool = SxLayerFunStuffPlacementTool;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// A layer that owns items and records what the tool tells it.
class FunLayer : public PanelLayer, public SxFunStuffPlacementToolCallback
{
public:
    struct Change
    {
        SxFunItem* item;
        SxPlacement before;
        bool final;
    };

    // The layer owns its items, so an item pointer may stand in one list when the fixture goes
    // down. A test that lists an item twice, or deletes one itself, must take it out of the list
    // first, or it is deleted twice here.
    ~FunLayer() override
    {
        for (auto* item : items)
            delete item;
    }
    // The new layer starts with an empty item list; nothing is copied from this one.
    Layer* createInstance() override { return new FunLayer(); }
    juce::String getClassKey() const override { return "FunLayer"; }

    // The starting placement arrives by value, so the record keeps its numbers after the item
    // moves on. The record is stored before onChange runs, which lets a hook look at the list with
    // the current report already in it.
    void itemChanged(SxFunStuffPlacementTool*, SxFunItem* item, SxPlacement before, const SxRect&, bool final) override
    {
        changes.push_back({ item, before, final });
        if (onChange)
            onChange(final);
    }
    SxFunItemList& getItems(SxFunStuffPlacementTool*) override { return items; }
    // Does nothing, so a removal asked for by the tool leaves the list and its ownership as they
    // were.
    void removeItem(SxFunItem*) override {}
    void itemSelected(SxFunStuffPlacementTool*, SxFunItem* item) override { selections.push_back(item); }
    void resetItem(SxFunItem* item) override { resets.push_back(item); }
    bool wantsLiveRender() override { return false; }
    void paintExtras(SxFunStuffPlacementTool*, juce::Graphics&, SxToolCanvas*) override {}

    SxFunItemList items;
    std::vector<Change> changes;
    std::vector<SxFunItem*> resets, selections;
    std::function<void(bool)> onChange;
};

// A tool tab strip that records its rebuilds instead of making them.
class RecordingToolStrip : public SxToolTabController
{
public:
    // The base gets a null pointer, as the one call these tests count is overridden below.
    RecordingToolStrip() : SxToolTabController(nullptr) {}
    void rebuildToolStrip(bool showLayerTools, bool showOptions) override
    {
        rebuilds.emplace_back(showLayerTools, showOptions);
    }
    std::vector<std::pair<bool, bool>> rebuilds;
};

// Builds an item that the caller must hand to a layer or delete. The corners are derived from
// centre and size, so updateCorners comes last; without it, code that reads the corners would see
// values from before the placement was set.
template <typename Item = SxFunItem>
Item* makeItem(float x, float y, float w, float h)
{
    auto* item = new Item();
    item->centre = SxPoint(x, y);
    item->size = SxPoint(w, h);
    item->updateCorners();
    return item;
}

// The test item A (200 x 100 at (200, 200)) on L1, B (100 x 100 at
// (500, 200)) on L2 and C (100 x 100 at (500, 450)) on L3, over an 800 x 600
// canvas image at zoom 1 with the image at view (0, 0).
class LayerFunStuffTest : public layerspanel::LayersPanelTest
{
protected:
    // Stacks the layers, shows the image, then wires the tool by hand to the stack, the panel and
    // the frame. The base fixture must run first, because the frame, stack and panel used here
    // come from it.
    void SetUp() override
    {
        layerspanel::LayersPanelTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so it has to be checked
        // here before the frame is used.
        if (HasFatalFailure())
            return;
        const float spots[3][4] = { { 200, 200, 200, 100 }, { 500, 200, 100, 100 }, { 500, 450, 100, 100 } };
        juce::Array<Layer*> made;
        for (int i = 0; i < 3; ++i)
        {
            auto* layer = new FunLayer();
            layer->layerName = "F" + juce::String(i + 1);
            layer->items.push_back(makeItem(spots[i][0], spots[i][1], spots[i][2], spots[i][3]));
            // These are plain pointers that the fixture does not delete. A test that takes a layer
            // out of the stack must also erase its entry, or later indices would lead to a layer
            // that is gone.
            funLayers.push_back(layer);
            made.add(layer);
        }
        frame->stackLayers(made);
        canvas = dynamic_cast<GenericAppDocument*>(frame->getCanvasComponent());
        ASSERT_NE(canvas, nullptr);
        // The canvas is given a raw pointer, so the member holds the raster for as long as the
        // fixture lives.
        image = makeRaster(800, 600, packColour(60, 60, 60, 255));
        canvas->setImage(image.get());
        canvas->setZoomAndOffsets(1.0f, 0.0f, 0.0f);

        tool.layers = &stack();
        tool.layersPanel = &panel();
        panel().addLayerChangedDelegate(&tool);
        frame->setCurrentTool(&tool);
        // Work queued by the steps above runs now, before a test sends its first press.
        testloop::runPostedMessages();
        pointer = std::make_unique<toolcanvas::Pointer>(*window);
        // Cleared last, so undo states counted during the set-up do not add to the exact counts
        // the tests expect.
        frame->undoStates = 0;
    }

    // Undoes the wiring before the base takes the frame down. The tool is a member of the fixture,
    // so frame and panel must let go of it while all three still exist. The null check covers a
    // set-up that failed before there was a frame.
    void TearDown() override
    {
        pointer.reset();
        if (frame != nullptr)
        {
            frame->setCurrentTool(nullptr);
            panel().removeLayerChangedDelegate(&tool);
        }
        layerspanel::LayersPanelTest::TearDown();
    }

    // Converts image coordinates to view coordinates, so the tests can state positions on the
    // image.
    juce::Point<float> view(float x, float y)
    {
        const SxPoint v = canvas->imageToViewPoint(SxPoint(x, y));
        return { v.x, v.y };
    }
    // Showing a selected layer's controls leaves the frame without a current
    // tool; an owner layer would offer the tool again, as each press does here.
    void press(float x, float y, int mods = 0)
    {
        if (! tool.isActive())
            frame->setCurrentTool(&tool);
        pointer->press(*canvas, view(x, y), mods);
    }
    void drag(float x, float y, int mods = 0) { pointer->drag(*canvas, view(x, y), mods); }
    void release(float x, float y, int mods = 0) { pointer->release(*canvas, view(x, y), mods); }
    void click(float x, float y, int mods = 0)
    {
        press(x, y, mods);
        release(x, y, mods);
    }
    // Presses, passes through each step and releases at the last one. With no steps the release
    // falls on the press point, which makes it a plain click.
    void dragThrough(float x, float y, const std::vector<juce::Point<float>>& steps, int mods = 0)
    {
        press(x, y, mods);
        for (auto s : steps)
            drag(s.x, s.y, mods);
        const auto last = steps.empty() ? juce::Point<float>(x, y) : steps.back();
        release(last.x, last.y, mods);
    }

    // The first item of the layer at this index, which must own at least one. Erasing an entry of
    // funLayers shifts the indices behind it.
    SxFunItem* item(int i) { return funLayers[(size_t) i]->items.front(); }
    juce::Array<bool> selection()
    {
        juce::Array<bool> selected;
        for (auto* layer : funLayers)
            selected.add(layer->isSelected());
        return selected;
    }
    // Starts from no selected row, so nothing is left over from an earlier selection. The closing
    // layerChanged call brings the tool up to date with the rows, including the group box that
    // some tests read straight afterwards.
    void select(std::initializer_list<int> indices)
    {
        panel().selectNoRow();
        for (int i : indices)
            panel().selectRowForLayer(funLayers[(size_t) i], true);
        tool.layerChanged(nullptr);
    }

    std::vector<FunLayer*> funLayers;
    GenericAppDocument* canvas = nullptr;
    RasterPtr image;
    Tool tool { "layerFunStuffTool" };
    std::unique_ptr<toolcanvas::Pointer> pointer;
};

// Compares the centre alone; size and orientation need checks of their own. Items can be passed as
// they are. Drags that go through scaling and turning use a wider tolerance than the default
// hundredth of a pixel.
void expectCentre(const SxPlacement& p, float x, float y, float tolerance = 0.01f)
{
    EXPECT_NEAR(p.centre.x, x, tolerance);
    EXPECT_NEAR(p.centre.y, y, tolerance);
}

//==============================================================================
TEST_F(LayerFunStuffTest, ARubberBandSelectsTheOverlappedItemsLayersReplacingTheSelectionUnlessCtrlIsHeld)
{
    select({ 2 });
    // The press lands on no item, so it starts a band. It ends up covering x 420 to 650 and y 100
    // to 260: B lies inside, A ends at x 299 and C starts below y 260. The earlier selection of C
    // is therefore replaced by B.
    press(650.0f, 100.0f);
    EXPECT_EQ(tool.dragMode, SxPlacementTool::dragRubberBand);
    drag(420.0f, 260.0f);
    release(420.0f, 260.0f);
    EXPECT_EQ(selection(), juce::Array<bool>({ false, true, false }));

    select({ 2 });
    // The same band with Ctrl adds B and leaves C selected.
    dragThrough(650.0f, 100.0f, { { 420.0f, 260.0f } }, ctrl);
    EXPECT_EQ(selection(), juce::Array<bool>({ false, true, true }));
}

TEST_F(LayerFunStuffTest, CtrlClickAddsAnItemsLayerAndRemovesASelectedOne)
{
    click(200.0f, 200.0f);
    EXPECT_EQ(selection(), juce::Array<bool>({ true, false, false }));
    click(500.0f, 200.0f, ctrl);
    EXPECT_EQ(selection(), juce::Array<bool>({ true, true, false }));
    // A is selected by now, so this Ctrl click takes it out and leaves B, where the one before
    // added B beside A.
    click(200.0f, 200.0f, ctrl);
    EXPECT_EQ(selection(), juce::Array<bool>({ false, true, false }));
}

TEST_F(LayerFunStuffTest, TheGroupCornerScalesAndTurnsBothItemsAndCarriesTheirCentres)
{
    select({ 0, 1 });
    // A spans (100, 150)-(299, 249), B (450, 150)-(549, 249).
    const SxRect u = tool.unionOfBounds({ item(0), item(1) });
    // The union's edges are inclusive, hence the added 1: x 100 to 549 gives a width of 450, y 150
    // to 249 a height of 100, and the centre is (324.5, 199.5).
    EXPECT_NEAR(tool.groupFrame.size.x, u.right - u.left + 1.0f, 0.01f);
    EXPECT_NEAR(tool.groupFrame.size.y, u.bottom - u.top + 1.0f, 0.01f);
    expectCentre(tool.groupFrame, (u.left + u.right) / 2.0f, (u.top + u.bottom) / 2.0f);
    EXPECT_EQ(tool.groupFrame.orientation, 0.0);

    const SxPlacement box = tool.groupFrame;
    const SxPoint c3 = box.corners[3];
    const SxPoint mid = box.centre;
    // Half as far from the box centre, on the other side of the vertical.
    const SxPoint target(mid.x - (c3.x - mid.x) * 0.5f, mid.y + (c3.y - mid.y) * 0.5f);
    dragThrough(c3.x, c3.y, { { target.x, target.y } });

    // The corner's offset (dx, dy) from the centre becomes (-dx/2, dy/2). Its length halves, so
    // the scale is 0.5, and the turn is the difference of the two directions. atan2 gets x before
    // y here, so both angles count from the y axis.
    const double turn = std::atan2(target.x - mid.x, target.y - mid.y) - std::atan2(c3.x - mid.x, c3.y - mid.y);
    SxPlacement expectedBox = box;
    expectedBox.size = SxPoint(box.size.x * 0.5f, box.size.y * 0.5f);
    expectedBox.orientation = turn;
    expectedBox.updateCorners();
    const SxPlacement starts[2] = { SxPlacement(SxPoint(200, 200), SxPoint(200, 100), 0.0),
                                    SxPlacement(SxPoint(500, 200), SxPoint(100, 100), 0.0) };
    SxPlacement boxAtPress = box;
    boxAtPress.updateCorners();
    for (int i = 0; i < 2; ++i)
    {
        // An item keeps its relative place in the box. Its old centre is expressed in the unit
        // coordinates of the box at the press, then mapped back through the halved and turned box,
        // which gives the centre it should have been carried to.
        const SxPoint unit = boxAtPress.toUnitCoordinates(starts[i].centre);
        const SxPoint carried = expectedBox.fromUnitCoordinates(unit.x, unit.y);
        expectCentre(*item(i), carried.x, carried.y, 0.5f);
        EXPECT_NEAR(item(i)->size.x, starts[i].size.x * 0.5f, 0.05f);
        EXPECT_NEAR(item(i)->orientation, turn, 1.0e-4);
        // Fatal on purpose: back() on an empty vector is undefined, so the loop must not go on
        // without a report.
        ASSERT_FALSE(funLayers[(size_t) i]->changes.empty());
        EXPECT_TRUE(funLayers[(size_t) i]->changes.back().final);
        // The last report still carries the placement from before the press, not the one from the
        // previous drag step.
        expectCentre(funLayers[(size_t) i]->changes.back().before, starts[i].centre.x, starts[i].centre.y);
    }
    // The centres are half as far apart as before.
    EXPECT_NEAR(pointDistance(item(0)->centre, item(1)->centre), 150.0f, 0.5f);
    // Two layers were told, yet the whole gesture makes one undo state.
    EXPECT_EQ(frame->undoStates, 1);
}

TEST_F(LayerFunStuffTest, ItemsOnAHiddenLayerCannotBePressedOrSelected)
{
    funLayers[0]->setVisible(false);
    click(200.0f, 200.0f);
    EXPECT_EQ(selection(), juce::Array<bool>({ false, false, false }));
    // This band covers the whole of A, from (50, 50) to (350, 300), so an empty selection shows
    // that the hidden layer is skipped by the band as well as by the click.
    dragThrough(50.0f, 50.0f, { { 350.0f, 300.0f } });
    EXPECT_EQ(selection(), juce::Array<bool>({ false, false, false }));
    tool.hoverItem = nullptr;
    expectCentre(*item(0), 200.0f, 200.0f);
}

TEST_F(LayerFunStuffTest, WithoutTheLayersPanelNothingHappens)
{
    // The stack stays connected; with the panel pointer gone, dragging, arrow keys and item lookup
    // all find nothing to work on.
    tool.layersPanel = nullptr;
    dragThrough(200.0f, 200.0f, { { 260.0f, 240.0f } });
    EXPECT_FALSE(tool.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(selection(), juce::Array<bool>({ false, false, false }));
    expectCentre(*item(0), 200.0f, 200.0f);
    EXPECT_TRUE(tool.getAllItems().empty());
    EXPECT_EQ(tool.findItemLayer(item(0)), nullptr);
    // The lookup works again as soon as the pointer is back, with no other call in between.
    tool.layersPanel = &panel();
    EXPECT_EQ(tool.findItemLayer(item(0)), funLayers[0]);
}

//==============================================================================
TEST_F(LayerFunStuffTest, ShiftLocksAMoveToTheDominantAxisOnceItHasTravelledTenPixels)
{
    select({ 0 });
    press(200.0f, 200.0f, shift);
    drag(205.0f, 207.0f, shift); // under 10: free
    expectCentre(*item(0), 205.0f, 207.0f);
    // Travel counts from the press, here (15, 4). Once the lock takes hold, y goes back to its
    // starting value of 200 and the 7 pixels of free movement are dropped.
    drag(215.0f, 204.0f, shift); // x travelled 15: locked to x
    expectCentre(*item(0), 215.0f, 200.0f);
    // The travel is now (30, 60), larger in y, yet the item stays on the x axis: the axis is
    // chosen once per press and not weighed again.
    drag(230.0f, 260.0f, shift);
    expectCentre(*item(0), 230.0f, 200.0f);
    release(230.0f, 260.0f, shift);
    ASSERT_FALSE(funLayers[0]->changes.empty());
    EXPECT_TRUE(funLayers[0]->changes.back().final);
    expectCentre(funLayers[0]->changes.back().before, 200.0f, 200.0f);
}

TEST_F(LayerFunStuffTest, AFreeFormItemHasEdgeHandlesThatNeverResizeBelowFifty)
{
    // Set before the press, because the flag decides whether a press on the edge finds a handle.
    item(0)->flags.isFreeFormAspect = true;
    select({ 0 });
    // The right edge's midpoint is (300, 200).
    press(300.0f, 200.0f);
    EXPECT_EQ(tool.dragMode, SxPlacementTool::dragRightEdge);
    // The pointer goes 40 pixels to the right, so the width grows from 200 to 240.
    drag(340.0f, 200.0f);
    EXPECT_NEAR(item(0)->size.x, 240.0f, 0.5f);
    // Measured from the press this is 180 pixels to the left, which would leave a width of 20; the
    // limit holds it at 50.
    drag(0.0f + 120.0f, 200.0f);
    release(120.0f, 200.0f);
    EXPECT_NEAR(item(0)->size.x, 50.0f, 0.5f);
    EXPECT_GE(item(0)->size.y, 50.0f);

    // A fixed-aspect item has none: the same press moves it.
    item(1)->flags.isFreeFormAspect = false;
    select({ 1 });
    // x 549 is the last column of B, close enough to the edge to hit a handle if the item had one.
    press(549.0f, 200.0f);
    EXPECT_EQ(tool.dragMode, SxPlacementTool::dragMove);
    release(549.0f, 200.0f);
}

TEST_F(LayerFunStuffTest, AClickOnABubbleOpensItsEditorAndTheCloneButtonChangesNothing)
{
    auto* bubble = makeItem<SxBubbleItem>(200.0f, 200.0f, 200.0f, 100.0f);
    bubble->flags.showCloneButton = true;
    // The layer's list held the owning pointer, so the old item is deleted before the bubble takes
    // over its slot. Both happen before the selection below, so the tool is brought up to date
    // with the bubble in place.
    delete funLayers[0]->items.front();
    funLayers[0]->items.front() = bubble;
    bubble->buildEditPanel();
    select({ 0 });

    // Clone (one row inside: (217, 184) with close and clone).
    click(217.0f, 184.0f);
    EXPECT_EQ(funLayers[0]->items.size(), 1u);
    EXPECT_TRUE(funLayers[0]->changes.empty());
    EXPECT_EQ(frame->undoStates, 0);

    // A point inside the bubble but away from its buttons. Press and release fall on the same
    // spot, so the editor opens and no change is reported.
    click(230.0f, 220.0f);
    EXPECT_NE(bubble->callOutBox, nullptr);
    EXPECT_TRUE(funLayers[0]->changes.empty());

    // The bubble goes while its editor shows (it closes the box itself), so
    // the window's teardown meets no box whose dismissal deletes it mid-call.
    funLayers[0]->items.clear();
    delete bubble;
    testloop::runPostedMessages();
}

TEST_F(LayerFunStuffTest, TheResetToolButtonResetsEverySelectedItemOnItsLayer)
{
    select({ 0, 2 });
    juce::TextButton reset("reset");
    // The button is a local one, so its component name is what links it to the reset action.
    reset.setName("resetToolButton");
    tool.buttonClicked(&reset);
    // Each selected layer gets one reset, for its own item, and the unselected layer in between
    // gets none.
    EXPECT_EQ(funLayers[0]->resets, std::vector<SxFunItem*>({ item(0) }));
    EXPECT_TRUE(funLayers[1]->resets.empty());
    EXPECT_EQ(funLayers[2]->resets, std::vector<SxFunItem*>({ item(2) }));
}

//==============================================================================
TEST_F(LayerFunStuffTest, ABurstOfArrowsIsReportedOnceToEachLayerASecondAfterTheKeyRelease)
{
    select({ 0, 1 });
    // 21 presses move the items 25 pixels, so the steps within a burst are not all one pixel. Both
    // items move by the same amount, and nothing is reported while the keys are in use.
    for (int i = 0; i < 21; ++i)
        EXPECT_TRUE(tool.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    expectCentre(*item(0), 225.0f, 200.0f);
    expectCentre(*item(1), 525.0f, 200.0f);
    EXPECT_TRUE(funLayers[0]->changes.empty());

    // Releasing the key starts the delay rather than the report. runNow then fires it at once, so
    // the test checks the length of one second without waiting for it.
    EXPECT_TRUE(tool.keyStateChanged(false));
    auto& settle = tool.getNudgeSettle();
    ASSERT_TRUE(settle.isPending());
    EXPECT_EQ(settle.getDelayMs(), 1000);
    settle.runNow();
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(funLayers[(size_t) i]->changes.size(), 1u);
        EXPECT_TRUE(funLayers[(size_t) i]->changes[0].final);
        // The placement reported is the one from before the first arrow, so undo can take back the
        // whole burst and not just its last step.
        expectCentre(funLayers[(size_t) i]->changes[0].before, i == 0 ? 200.0f : 500.0f, 200.0f);
    }
    EXPECT_TRUE(funLayers[2]->changes.empty());
    // One undo state covers both layers.
    EXPECT_EQ(frame->undoStates, 1);
    EXPECT_FALSE(tool.nudgeBurstActive);
}

TEST_F(LayerFunStuffTest, DeleteEndsTheBurstThenRemovesTheSelectedLayersAndIsNotUsed)
{
    select({ 1 });
    tool.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_TRUE(tool.keyStateChanged(false));
    auto* reported = funLayers[1];
    const size_t layersBefore = (size_t) stack().getNumLayers();
    // The burst is reported to the layer, as final, before the layer goes.
    std::vector<size_t> reportsAtLayerCount;
    // Notes how many layers the stack holds at the moment of the report. A count equal to
    // layersBefore proves that the layer was still stacked when it was told, and a single entry
    // proves that it was told once.
    reported->onChange = [&](bool final)
    {
        EXPECT_TRUE(final);
        reportsAtLayerCount.push_back((size_t) stack().getNumLayers());
    };
    // The result is false although the layer goes: in JUCE that means the key was not consumed, so
    // it can travel on to other handlers.
    EXPECT_FALSE(tool.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ((size_t) stack().getNumLayers(), layersBefore - 1);
    EXPECT_FALSE(tool.getNudgeSettle().isPending());
    // The pointer serves as an address to search for here; the layer behind it must not be used
    // after the removal.
    EXPECT_EQ(stack().getLayers().indexOf(reported), -1);
    EXPECT_EQ(tool.getAllItems().size(), 2u);
    EXPECT_TRUE(tool.nudgePlacements.empty());
    // Drops the entry of the removed layer from the fixture's list.
    funLayers.erase(funLayers.begin() + 1);
    EXPECT_EQ(reportsAtLayerCount, std::vector<size_t>({ layersBefore }));
}

TEST_F(LayerFunStuffTest, TheButtonRowSitsOneRowInsideAndTurnsWithTheItem)
{
    auto* a = item(0);
    a->flags.showEditButton = a->flags.showCloneButton = true;
    // The lambda works out the position anew on each call, so the same helper serves before and
    // after the item is turned.
    auto at = [&](int kind) { return tool.handlePosition(a, canvas, Tool::buttonSpacing, kind); };
    struct Row
    {
        int kind;
        float x, y;
    };
    // A's top edge is at y 150, so one row of 34 pixels inside gives y 184. Close sits in the
    // middle at x 200, with its neighbours 34 pixels to either side at 166 and 234. Reset is not
    // part of that row: it sits on the bottom edge at y 250.
    for (const Row& row : { Row { Tool::closeButtonKind, 200, 184 }, Row { Tool::lockOrEditButtonKind, 166, 184 },
                            Row { Tool::cloneButtonKind, 234, 184 }, Row { Tool::resetButtonKind, 200, 250 } })
    {
        EXPECT_NEAR(at(row.kind).x, row.x, 0.01f) << row.kind;
        EXPECT_NEAR(at(row.kind).y, row.y, 0.01f) << row.kind;
    }

    // A quarter turn: the top edge runs down the item's right side at x 250,
    // the row lies 34 pixels inside it, and runs along +y... with u = (0, -1).
    a->orientation = juce::MathConstants<double>::halfPi;
    // Needed after writing the orientation, because the edge midpoint below is read from the
    // corners.
    a->updateCorners();
    const SxPoint m = midPoint(a->corners[0], a->corners[2]);
    const SxPoint anchor(m.x + 34.0f, m.y);
    EXPECT_NEAR(at(Tool::closeButtonKind).x, anchor.x, 0.01f);
    EXPECT_NEAR(at(Tool::closeButtonKind).y, anchor.y, 0.01f);
    // The row has turned with the item: the neighbours now share the x of the close button and
    // differ from it by 34 in y.
    EXPECT_NEAR(at(Tool::lockOrEditButtonKind).x, anchor.x, 0.01f);
    EXPECT_NEAR(at(Tool::lockOrEditButtonKind).y, anchor.y + 34.0f, 0.01f);
    EXPECT_NEAR(at(Tool::cloneButtonKind).y, anchor.y - 34.0f, 0.01f);
}

TEST_F(LayerFunStuffTest, AnItemListedByTwoLayersBelongsToTheFirst)
{
    funLayers[2]->items.push_back(item(0));
    EXPECT_EQ(tool.findItemLayer(item(0)), funLayers[0]);
    // Three and not four: the item listed twice is counted once.
    EXPECT_EQ(tool.getAllItems().size(), 3u);
    // Leaves one owner for the item, since both layers would delete it in their destructors.
    funLayers[2]->items.pop_back();
}
}

namespace layerfunstufftest
{
TEST_F(LayerFunStuffTest, PressSnapshotsFollowTheirItemsWhenCtrlChangesTheSelectionWithinThePress)
{
    select({ 0, 2 });
    // Ctrl on B adds its layer during the press: A and C keep their own
    // snapshots, and B (not selected at the press) reports its own placement.
    click(500.0f, 200.0f, ctrl);
    ASSERT_EQ(selection(), juce::Array<bool>({ true, true, true }));
    // Moves B directly, without the tool, so its placement at the commit, x 507, differs from the
    // 500 it had at the press. The report below can then show which of the two was used.
    item(1)->centre.x += 7.0f;
    tool.commitSelectedChanges(true);
    const float expectedX[3] = { 200.0f, 507.0f, 500.0f };
    const float expectedY[3] = { 200.0f, 200.0f, 450.0f };
    for (size_t i = 0; i < 3; ++i)
    {
        // Exactly one report each, so the click by itself reported nothing.
        ASSERT_EQ(funLayers[i]->changes.size(), 1u) << i;
        EXPECT_EQ(funLayers[i]->changes[0].item, item((int) i));
        expectCentre(funLayers[i]->changes[0].before, expectedX[i], expectedY[i]);
    }
    EXPECT_EQ(frame->undoStates, 1);
}
}

namespace layerfunstufftest
{
TEST_F(LayerFunStuffTest, ALayerRemovedByThePanelLeavesNoPointerToItsItemsAndTheBurstReportsTheRest)
{
    select({ 0, 1 });
    tool.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    // Both pointers are set by hand to the item that is about to go, so the checks after the
    // removal have something to catch.
    tool.hoverItem = item(1);
    tool.currentItem = item(1);
    ASSERT_EQ(tool.nudgePlacements.size(), 2u);

    // The panel tells the tool (LayerChangedDelegate) after the layer went.
    auto* removed = funLayers[1];
    // Erased before the removal, so the fixture holds no entry for a layer that has gone; the
    // local pointer is used just to name the row.
    funLayers.erase(funLayers.begin() + 1);
    panel().removeRowForLayer(removed);
    EXPECT_EQ(tool.hoverItem, nullptr);
    EXPECT_EQ(tool.currentItem, nullptr);
    // Only B's entry is dropped. A's stays, so the burst goes on and is still reported below with
    // A's placement from before the arrow.
    EXPECT_EQ(tool.nudgePlacements.size(), 1u);

    EXPECT_TRUE(tool.keyStateChanged(false));
    tool.getNudgeSettle().runNow();
    ASSERT_EQ(funLayers[0]->changes.size(), 1u);
    EXPECT_TRUE(funLayers[0]->changes[0].final);
    expectCentre(funLayers[0]->changes[0].before, 200.0f, 200.0f);
}

// The rule under test is that zero or one selected item enables the options and two or more
// disable them, with the strip rebuilt to match.
TEST_F(LayerFunStuffTest, ALayerChangeEnablesTheOptionsAndTheToolStripForAtMostOneSelectedItem)
{
    RecordingToolStrip strip;
    // The strip is local to this test, so the tool's pointer to it is cleared again at the end.
    tool.toolTabStrip = &strip;
    auto* options = tool.getToolUIComponent();
    ASSERT_NE(options, nullptr);
    struct Case
    {
        std::vector<int> selected;
        bool enabled;
    };
    for (const Case& k : { Case { {}, true }, Case { { 1 }, true }, Case { { 0, 2 }, false },
                           Case { { 0, 1, 2 }, false }, Case { { 2 }, true } })
    {
        // Adds the number of selected layers to a failure message, to tell the cases apart.
        SCOPED_TRACE(k.selected.size());
        panel().selectNoRow();
        for (int i : k.selected)
            panel().selectRowForLayer(funLayers[(size_t) i], true);
        // Cleared after the rows are selected, so the list holds just the rebuild made by the
        // explicit call below.
        strip.rebuilds.clear();
        tool.layerChanged(nullptr);
        EXPECT_EQ(options->isEnabled(), k.enabled);
        EXPECT_EQ(strip.rebuilds, (std::vector<std::pair<bool, bool>> { { k.enabled, k.enabled } }))
            << "one rebuild, both flags the enabled state";
    }

    // A frame that shows no tools in its strip keeps the strip as it is.
    select({ 0, 1 });
    strip.rebuilds.clear();
    // The options still follow the selection here; it is the rebuild alone that is left out.
    frame->showToolsInToolStrip(false);
    tool.layerChanged(nullptr);
    EXPECT_FALSE(options->isEnabled());
    EXPECT_TRUE(strip.rebuilds.empty());
    frame->showToolsInToolStrip(true);
    tool.toolTabStrip = nullptr;
}
}
