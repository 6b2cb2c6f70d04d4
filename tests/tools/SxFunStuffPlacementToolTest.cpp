// The fun-stuff placement tool on a real canvas with real stickers and
// bubbles: the handle buttons, selection and clicks, corner scaling, moves,
// lock, clone, reordering and two-finger input.
#include "tools/SxFunStuffPlacementTool.h"

#include "layers/SxBubbleItem.h"
#include "layers/SxFunItem.h"
#include "tests/tools/ToolCanvasTestSupport.h"
#include "ui/kit/SxInterfaceArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace funstufftooltest
{
// Passed as the mods argument of press, drag and release. A plain 0 means no modifier, so one loop
// over { 0, shift } can run the same gesture both ways.
constexpr int shift = juce::ModifierKeys::shiftModifier;
using Tool = SxFunStuffPlacementTool;

// The owner of the items: records every call and owns what its list holds
// (clones the tool appends included).
class RecordingOwner : public SxFunStuffPlacementToolCallback
{
public:
    // One recorded itemChanged call. The placement and the area are copies, so they still show
    // what the tool passed after the item has moved on; the item itself is just a pointer.
    struct Change
    {
        SxFunItem* item;
        SxPlacement before;
        SxRect area;
        bool final;
    };

    // Deletes what the list still holds. In the default mode removeItem leaves the item listed, so
    // it is freed here, once; with freeOnRemove set it has already left the list.
    ~RecordingOwner()
    {
        for (auto* item : items)
            delete item;
    }

    // Takes the centre and the full width and height, not the top-left corner. The list owns the
    // new item and the returned pointer is for the test to look through. Items added later lie on
    // top of earlier ones, which the lock test relies on.
    template <typename Item = SxFunItem>
    Item* add(float x, float y, float w, float h)
    {
        auto* item = new Item();
        item->centre = SxPoint(x, y);
        item->size = SxPoint(w, h);
        // The corners are kept apart from the centre and the size, so they have to be worked out
        // again after those two are written directly.
        item->updateCorners();
        items.push_back(item);
        return item;
    }

    void itemChanged(SxFunStuffPlacementTool*, SxFunItem* item, SxPlacement before, const SxRect& area,
                     bool final) override
    {
        changes.push_back({ item, before, area, final });
    }
    // Hands out the list itself rather than a copy. The tool's reordering and the clones it
    // appends therefore show up in items, where the tests compare them.
    SxFunItemList& getItems(SxFunStuffPlacementTool*) override { return items; }
    // The pointer is recorded before the item may be freed. With freeOnRemove set, entries in
    // removed can be compared as addresses but no longer followed.
    void removeItem(SxFunItem* item) override
    {
        removed.push_back(item);
        if (freeOnRemove)
        {
            // The item must be in the list here, because erasing at end() is undefined. It leaves
            // the list before it is deleted, so the list does not hold a freed pointer at any
            // moment.
            items.erase(std::find(items.begin(), items.end(), item));
            delete item;
        }
    }
    void itemSelected(SxFunStuffPlacementTool*, SxFunItem* item) override { selections.push_back(item); }
    void resetItem(SxFunItem* item) override { resets.push_back(item); }
    bool wantsLiveRender() override { return true; }
    void paintExtras(SxFunStuffPlacementTool*, juce::Graphics&, SxToolCanvas*) override { ++extrasPainted; }

    SxFunItemList items;
    std::vector<Change> changes;
    std::vector<SxFunItem*> removed, resets, selections;
    // False keeps a removed item alive, so a test can still compare against it. True acts as an
    // owner that frees the item while the tool is still inside its removeItem call.
    bool freeOnRemove = false;
    int extrasPainted = 0;
};

// The test item: 200 x 100 at (200, 200), orientation 0, so corner 0 is
// (100, 150), corner 2 (300, 150) and the top-edge midpoint (200, 150).
struct FunCanvas : toolcanvas::Canvas
{
    // The callback is connected before start() makes the tool current, so the tool can already
    // reach the items when it is activated.
    FunCanvas()
    {
        tool.funStuffCallback = &owner;
    }

    SxFunItem* addTestItem() { return owner.add(200.0f, 200.0f, 200.0f, 100.0f); }
    // Call this after the items and their flags are set up: activation is what selects the first
    // item, as several tests assert. The selections and undo snapshots it may have caused are
    // dropped, so later counts begin with the first pointer action. The owner's changes are not
    // cleared here.
    void start()
    {
        use(tool);
        owner.selections.clear();
        frame.undoSnapshots = 0;
    }
    // Paints the tool alone on a transparent image, without the picture below, so a pixel with
    // alpha above 0 comes from the tool. The rectangle uses 799 and 599, one less than the image's
    // width and height.
    juce::Image paintOverlay()
    {
        juce::Image image(juce::Image::ARGB, 800, 600, true);
        juce::Graphics g(image);
        tool.paintOver(g, SxRect(0.0f, 0.0f, 799.0f, 599.0f));
        return image;
    }

    // Declared before the tool, so it is destroyed after it: the items and the callback outlive
    // the tool that points to them.
    RecordingOwner owner;
    Tool tool { "funStuffTool" };
};

// Takes a placement, so an item can be passed as it stands, as can the before value of a recorded
// change.
void expectCentre(const SxPlacement& p, float x, float y, float tolerance = 0.01f)
{
    EXPECT_NEAR(p.centre.x, x, tolerance);
    EXPECT_NEAR(p.centre.y, y, tolerance);
}

// Exact comparison with no tolerance, driven by the size of a. The size of b is not compared; the
// callers pass two overlays from paintOverlay, both 800 x 600.
bool sameImages(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

//==============================================================================
struct ButtonRow
{
    const char* switches;
    float width;
    bool edit, lock, clone;
    // An empty entry means the button must not appear. Its position is then not asked for and its
    // art is left out of the reference image, so a button drawn all the same would make the pixel
    // comparison fail.
    std::optional<juce::Point<float>> close, lockOrEdit, cloneAt;
};

TEST(SxFunStuffButtons, EachSwitchSetPlacesAndDrawsItsButtons)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    using P = juce::Point<float>;
    // The order along the top edge is lock or edit, close, clone, with 34 px between neighbours
    // and the group centred on x 200. Two buttons stand at 200 - 17 = 183 and 200 + 17 = 217,
    // three at 166, 200 and 234. The last two rows pin the width limit: at 109 px close stands
    // alone in the middle, at 110 px the three fit.
    const ButtonRow rows[] = {
        { "close only", 200.0f, false, false, false, P(200, 150), {}, {} },
        { "close, clone", 200.0f, false, false, true, P(183, 150), {}, P(217, 150) },
        { "close, edit", 200.0f, true, false, false, P(217, 150), P(183, 150), {} },
        { "close, edit, clone", 200.0f, true, false, true, P(200, 150), P(166, 150), P(234, 150) },
        { "close, lock, clone", 200.0f, false, true, true, P(200, 150), P(166, 150), P(234, 150) },
        { "109-px top edge", 109.0f, true, false, true, P(200, 150), {}, {} },
        { "110-px top edge", 110.0f, true, false, true, P(200, 150), P(166, 150), P(234, 150) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.switches);
        FunCanvas c;
        auto* item = c.owner.add(200.0f, 200.0f, row.width, 100.0f);
        item->flags.showEditButton = row.edit;
        item->flags.showLockButton = row.lock;
        item->flags.showCloneButton = row.clone;
        // Reset is switched on in each row because it sits on the bottom edge, at y 200 + 100 / 2
        // = 250, and must not shift with the buttons of the top edge or the item's width.
        item->flags.showResetButton = true;
        c.start();
        ASSERT_TRUE(item->selected);

        auto at = [&](int kind) { return c.tool.handlePosition(item, &c.document(), Tool::buttonSpacing, kind); };
        const SxPoint reset = at(Tool::resetButtonKind);
        EXPECT_NEAR(reset.x, 200.0f, 0.01f);
        EXPECT_NEAR(reset.y, 250.0f, 0.01f);
        // Reset goes in first and the others are inserted before the last entry, so the list ends
        // as close, clone, lock or edit, reset, without the ones the row leaves out.
        std::vector<std::pair<juce::String, P>> expected { { "butn_reset", P(200, 250) } };
        const std::pair<int, std::optional<P>> shown[] = { { Tool::closeButtonKind, row.close },
                                                           { Tool::cloneButtonKind, row.cloneAt },
                                                           { Tool::lockOrEditButtonKind, row.lockOrEdit } };
        for (const auto& [kind, point] : shown)
        {
            if (! point)
                continue;
            const SxPoint p = at(kind);
            EXPECT_NEAR(p.x, point->x, 0.01f) << kind;
            EXPECT_NEAR(p.y, point->y, 0.01f) << kind;
            // The items of this test are not locked, so the lock switch calls for the unlock art.
            // The locked art has a test of its own below.
            const juce::String name = kind == Tool::closeButtonKind   ? "butn_close"
                                      : kind == Tool::cloneButtonKind ? "butn_clone"
                                      : row.lock                      ? "butn_unlock"
                                                                      : "butn_edit";
            expected.insert(expected.end() - 1, { name, *point });
        }

        // The overlay equals the one without buttons with each expected
        // button's art drawn 23 x 23 at its point - 11.
        const juce::Image withButtons = c.paintOverlay();
        // The flags are saved, cleared for one painting and put back. That painting holds whatever
        // the tool draws besides buttons, so frame and handles cancel out in the comparison.
        const auto savedFlags = item->flags;
        item->flags.showCloseButton = item->flags.showResetButton = false;
        item->flags.showEditButton = item->flags.showLockButton = item->flags.showCloneButton = false;
        juce::Image reference = c.paintOverlay();
        item->flags = savedFlags;
        {
            // The inner scope ends the Graphics before the image's pixels are read.
            juce::Graphics g(reference);
            for (const auto& [name, point] : expected)
            {
                const juce::Image art = sxGetInterfaceArt(name);
                ASSERT_TRUE(art.isValid()) << name;
                // The button covers 11 + 1 + 11 = 23 pixels, so its point is the middle pixel: for
                // x 200 the art runs from 189 to 211.
                g.drawImage(art, (int) (point.x - 11.0f), (int) (point.y - 11.0f), 23, 23, 0, 0, art.getWidth(),
                            art.getHeight());
            }
        }
        EXPECT_TRUE(sameImages(withButtons, reference));
    }
}

TEST(SxFunStuffButtons, ALockedItemShowsTheLockArtInTheEditPlace)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    for (bool locked : { false, true })
    {
        FunCanvas c;
        auto* item = c.addTestItem();
        item->flags.showLockButton = true;
        item->flags.isCurrentlyLocked = locked;
        // Even with close hidden, the lock art is expected at x 183, its place in a pair, and not
        // at the middle of the edge at 200.
        item->flags.showCloseButton = false;
        c.start();
        const juce::Image shown = c.paintOverlay();
        // Clearing just the lock switch gives the same overlay without that one button. The
        // expected art is then drawn onto it by hand.
        item->flags.showLockButton = false;
        juce::Image reference = c.paintOverlay();
        {
            juce::Graphics g(reference);
            const juce::Image art = sxGetInterfaceArt(locked ? "butn_lock" : "butn_unlock");
            g.drawImage(art, 183 - 11, 150 - 11, 23, 23, 0, 0, art.getWidth(), art.getHeight());
        }
        EXPECT_TRUE(sameImages(shown, reference)) << locked;
    }
}

struct PressRow
{
    const char* what;
    bool edit, lock, clone;
    float x, y;
    int mode;
};

TEST(SxFunStuffButtons, APressWithinFifteenPixelsOfAButtonPicksIt)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    // The second and third rows enclose the 15 px reach: y 164 is 14 px below the button at 150
    // and still picks close, y 166 is 16 px below and falls through to the item's inside, which
    // starts a move. The rows with x 166 and 234 need three buttons showing, hence their switches.
    const PressRow rows[] = {
        { "close", false, false, false, 200.0f, 150.0f, Tool::funDragClose },
        { "close, 14 px off", false, false, false, 200.0f, 164.0f, Tool::funDragClose },
        { "16 px off close: inside, a move", false, false, false, 200.0f, 166.0f, Tool::funDragMove },
        { "edit", true, false, true, 166.0f, 150.0f, Tool::funDragEdit },
        { "lock", false, true, true, 166.0f, 150.0f, Tool::funDragLock },
        { "clone", true, false, true, 234.0f, 150.0f, Tool::funDragClone },
        { "reset", false, false, false, 200.0f, 250.0f, Tool::funDragReset },
        { "corner 3", false, false, false, 300.0f, 250.0f, Tool::funDragScale },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        FunCanvas c;
        auto* item = c.addTestItem();
        item->flags.showEditButton = row.edit;
        item->flags.showLockButton = row.lock;
        item->flags.showCloneButton = row.clone;
        item->flags.showResetButton = true;
        c.start();
        c.press(row.x, row.y);
        EXPECT_EQ(c.tool.dragMode, row.mode);
        // Letting go 40 px to the side keeps the press from counting as a click, so the button's
        // action does not run and the row tests the choice made on the press alone.
        c.release(row.x + 40.0f, row.y);
    }
}

//==============================================================================
TEST(SxFunStuffPointer, AClickSelectsAnUnselectedItemAndASecondClickOnABubbleOpensItsEditor)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    // Added first, so activation selects the sticker and the bubble starts out unselected.
    auto* sticker = c.owner.add(600.0f, 400.0f, 100.0f, 100.0f);
    auto* bubble = c.owner.add<SxBubbleItem>(200.0f, 200.0f, 200.0f, 100.0f);
    bubble->buildEditPanel();
    c.start();
    ASSERT_TRUE(sticker->selected);

    // The point lies 10 px off the bubble's centre on both axes and 60 px below its top edge,
    // clear of buttons and corners. This click may just change the selection: no move, no reported
    // change, no editor.
    c.click(210.0f, 210.0f);
    EXPECT_TRUE(bubble->selected);
    EXPECT_FALSE(sticker->selected);
    ASSERT_EQ(c.owner.selections.size(), 1u);
    EXPECT_EQ(c.owner.selections[0], bubble);
    expectCentre(*bubble, 200.0f, 200.0f);
    EXPECT_TRUE(c.owner.changes.empty());
    EXPECT_EQ(bubble->callOutBox, nullptr);

    // The same click on the same spot now meets a bubble that is already selected, and that is
    // what opens the call-out box.
    c.click(210.0f, 210.0f);
    EXPECT_NE(bubble->callOutBox, nullptr);
    EXPECT_TRUE(c.owner.changes.empty());
    expectCentre(*bubble, 200.0f, 200.0f);
}

TEST(SxFunStuffPointer, AReleaseTenPixelsFromThePressReportsTheSnapshotAndOpensNoEditor)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    auto* bubble = c.owner.add<SxBubbleItem>(200.0f, 200.0f, 200.0f, 100.0f);
    bubble->buildEditPanel();
    c.start();
    c.frame.renders.clear();

    c.dragThrough(210.0f, 210.0f, { { 215.0f, 210.0f }, { 220.0f, 210.0f } });
    expectCentre(*bubble, 210.0f, 200.0f);
    EXPECT_EQ(bubble->callOutBox, nullptr);
    // Two drag steps and the release give three reports. The pointer goes from x 210 to 215 to
    // 220, so the centre goes from 200 to 205 to 210.
    ASSERT_EQ(c.owner.changes.size(), 3u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(c.owner.changes[i].final);
        // The second step must report 200 as well, though the item already stood at 205: before is
        // the placement at the press, not at the previous step, so an undo made from it takes back
        // the whole drag.
        expectCentre(c.owner.changes[i].before, 200.0f, 200.0f);
    }
    const auto& last = c.owner.changes.back();
    EXPECT_TRUE(last.final);
    EXPECT_EQ(last.item, bubble);
    expectCentre(last.before, 200.0f, 200.0f);
    // Each step renders its area quickly; the release the whole image, not quick.
    ASSERT_FALSE(c.frame.renders.empty());
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders.back().rect, SxRect(0.0f, 0.0f, 799.0f, 599.0f)));
    EXPECT_FALSE(c.frame.renders.back().quick);
}

TEST(SxFunStuffPointer, AButtonNeedsAClickAndCloseRemovesOnce)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    auto* item = c.addTestItem();
    c.start();

    // The press is on close and the release 40 px below it, inside the item. Neither the button's
    // action nor a move may come of it, because a press on a button stays bound to that button.
    c.dragThrough(200.0f, 150.0f, { { 200.0f, 190.0f } });
    EXPECT_TRUE(c.owner.removed.empty());
    EXPECT_TRUE(c.owner.changes.empty());
    expectCentre(*item, 200.0f, 200.0f);

    c.click(200.0f, 150.0f);
    ASSERT_EQ(c.owner.removed.size(), 1u);
    EXPECT_EQ(c.owner.removed[0], item);
}

TEST(SxFunStuffPointer, AnItemFreedByTheOwnerIsForgotten)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    c.owner.freeOnRemove = true;
    c.addTestItem();
    c.start();
    // Set by hand so that the tool holds two pointers to the item when the owner frees it, and
    // both must be cleared.
    c.tool.hoverItem = c.owner.items[0];
    c.click(200.0f, 150.0f);
    EXPECT_TRUE(c.owner.items.empty());
    EXPECT_EQ(c.tool.currentItem, nullptr);
    EXPECT_EQ(c.tool.hoverItem, nullptr);
    // Dragging where the item used to be, and painting after that, would read freed memory if the
    // tool had kept a pointer to it.
    c.dragThrough(200.0f, 200.0f, { { 250.0f, 250.0f } });
    EXPECT_TRUE(c.owner.changes.empty());
    EXPECT_TRUE(c.paintOverlay().isValid());
}

TEST(SxFunStuffPointer, ResetGoesToTheOwnerForAnUnlockedItemOnly)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    for (bool locked : { false, true })
    {
        FunCanvas c;
        auto* item = c.addTestItem();
        item->flags.showResetButton = true;
        item->flags.isCurrentlyLocked = locked;
        c.start();
        // The middle of the bottom edge, where the reset button stands. For a locked item the
        // click must not reach the owner.
        c.click(200.0f, 250.0f);
        EXPECT_EQ(c.owner.resets.size(), locked ? 0u : 1u);
    }
}

//==============================================================================
TEST(SxFunStuffScale, ACornerScalesAboutTheCentreAndTurnsUnlessShiftIsHeld)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    for (int mods : { 0, shift })
    {
        SCOPED_TRACE(mods);
        FunCanvas c;
        auto* item = c.addTestItem();
        c.start();
        // Corner 3 at (300, 250); the step doubles its distance from the
        // centre and turns it by a quarter turn about the centre.
        c.press(300.0f, 250.0f, mods);
        EXPECT_EQ(c.tool.handle, 3);
        // From the centre the pointer goes from (100, 50), 111.8 px away, to (-100, 200), 223.6 px
        // away. The ratio of 2 turns 200 x 100 into 400 x 200.
        c.drag(100.0f, 400.0f, mods);
        c.release(100.0f, 400.0f, mods);
        EXPECT_NEAR(item->size.x, 400.0f, 0.05f);
        EXPECT_NEAR(item->size.y, 200.0f, 0.05f);
        expectCentre(*item, 200.0f, 200.0f);
        // The angle is taken with x before y, that is from the downward axis, so a clockwise turn
        // on the screen comes out negative: -26.6 degrees less 63.4 degrees is -90. With shift
        // held the orientation stays 0.
        const double turned = std::atan2(-100.0, 200.0) - std::atan2(100.0, 50.0);
        EXPECT_NEAR(item->orientation, mods == shift ? 0.0 : turned, 1.0e-4);
        ASSERT_FALSE(c.owner.changes.empty());
        EXPECT_TRUE(c.owner.changes.back().final);
        // The final report still carries the width from before the press, 200, while the item is
        // already 400 wide.
        EXPECT_NEAR(c.owner.changes.back().before.size.x, 200.0f, 0.01f);
    }
}

TEST(SxFunStuffScale, AStepBelowTheLimitOrOntoTheCentreLeavesTheSizeAndTheWayBackDoesNotJump)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    auto* item = c.owner.add(200.0f, 200.0f, 60.0f, 30.0f);
    c.start();
    // Corner 3 at (230, 215). At zoom 1 the larger side may not go below 45.
    c.press(230.0f, 215.0f, shift);
    c.drag(218.0f, 209.0f, shift); // ratio 0.6: 36 < 45, refused
    EXPECT_NEAR(item->size.x, 60.0f, 0.01f);
    c.drag(200.0f, 200.0f, shift); // onto the centre
    EXPECT_NEAR(item->size.x, 60.0f, 0.01f);
    // The press point gives ratio 1 again, so the size must be exactly 60 x 30. A ratio measured
    // from the previous step would divide by a distance of 0 here, since that step lay on the
    // centre.
    c.drag(230.0f, 215.0f, shift); // back to the press point
    c.release(230.0f, 215.0f, shift);
    EXPECT_NEAR(item->size.x, 60.0f, 0.01f);
    EXPECT_NEAR(item->size.y, 30.0f, 0.01f);
    EXPECT_TRUE(std::isfinite(item->size.x));
}

TEST(SxFunStuffScale, OnASmallItemTheNearerOfCornerAndCentreDecides)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    struct Row
    {
        float x, y;
        int mode;
    };
    // A 30 x 20 item at (200, 200): corner 3 at (215, 210), 36 px from corner 0.
    for (const Row& row : { Row { 213.0f, 208.0f, Tool::funDragScale }, Row { 204.0f, 203.0f, Tool::funDragMove } })
    {
        FunCanvas c;
        c.owner.add(200.0f, 200.0f, 30.0f, 20.0f);
        c.start();
        // At (213, 208) the corner is 2.8 px away and the centre 15.3, so the press scales. At
        // (204, 203) the corner is still just 13.0 px away but the centre is 5, so it moves.
        // Without this rule a small item could hardly be grabbed for moving.
        c.press(row.x, row.y);
        EXPECT_EQ(c.tool.dragMode, row.mode) << row.x;
        c.release(row.x, row.y);
    }
}

TEST(SxFunStuffScale, AMoveThatPutsTheCentreOutsideTheImageKeepsThePreviousCentre)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    auto* item = c.addTestItem();
    c.start();
    // Pressed exactly on the centre, so from here on the pointer's position is also the centre the
    // tool tries to set.
    c.press(200.0f, 200.0f);
    c.drag(50.0f, 200.0f);
    expectCentre(*item, 50.0f, 200.0f);
    c.drag(-10.0f, 200.0f); // centre x -10: refused
    expectCentre(*item, 50.0f, 200.0f);
    c.drag(200.0f, 700.0f); // centre y 700 > 600: refused
    expectCentre(*item, 50.0f, 200.0f);
    // The release at a refused position ends the drag.
    c.release(200.0f, 700.0f);
}

//==============================================================================
TEST(SxFunStuffLock, ALockedItemCannotMoveOrScaleAndAPressSelectsTheUnlockedOneBelow)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    auto* unlocked = c.owner.add(200.0f, 200.0f, 200.0f, 100.0f);
    // Added second, so it lies on top. It covers x 200 to 400 and y 210 to 310, the other x 100 to
    // 300 and y 150 to 250.
    auto* locked = c.owner.add(300.0f, 260.0f, 200.0f, 100.0f);
    locked->flags.isCurrentlyLocked = true;
    c.start();

    // Both lie under (250, 230); the locked one is on top.
    c.click(380.0f, 290.0f);
    ASSERT_TRUE(locked->selected);
    c.dragThrough(250.0f, 230.0f, { { 260.0f, 240.0f } });
    EXPECT_TRUE(unlocked->selected);
    EXPECT_FALSE(locked->selected);

    // Alone under the pointer, the locked item is selected, and neither its
    // inside nor its corner moves or scales it.
    c.click(380.0f, 290.0f);
    EXPECT_TRUE(locked->selected);
    c.dragThrough(380.0f, 290.0f, { { 430.0f, 330.0f } });
    // (400, 310) is the locked item's corner 3, which on an unlocked item would start a scale.
    c.dragThrough(400.0f, 310.0f, { { 450.0f, 350.0f } });
    expectCentre(*locked, 300.0f, 260.0f);
    EXPECT_NEAR(locked->size.x, 200.0f, 0.01f);
    EXPECT_TRUE(locked->selected);
}

TEST(SxFunStuffLock, TheLockButtonTogglesTheLock)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    auto* item = c.addTestItem();
    item->flags.showLockButton = true;
    c.start();
    // With close and lock showing, the lock button stands at 200 - 17. It has to answer on a
    // locked item too, or the second click could not unlock it again.
    c.click(183.0f, 150.0f);
    EXPECT_TRUE(item->flags.isCurrentlyLocked);
    c.click(183.0f, 150.0f);
    EXPECT_FALSE(item->flags.isCurrentlyLocked);
}

TEST(SxFunStuffClone, CloneAppendsAnOffsetSelectedCopyReportsItOnceAndRecordsOneUndoStep)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    auto* source = c.addTestItem();
    source->flags.showCloneButton = true;
    c.start();
    c.frame.renders.clear();

    c.click(217.0f, 150.0f);
    ASSERT_EQ(c.owner.items.size(), 2u);
    auto* clone = c.owner.items[1];
    EXPECT_NE(clone, source);
    // The copy stands 30 px right of and 30 px below its source, so the two can be told apart and
    // grabbed separately.
    expectCentre(*clone, 230.0f, 230.0f);
    expectCentre(*source, 200.0f, 200.0f);
    EXPECT_TRUE(clone->selected);
    EXPECT_FALSE(source->selected);
    EXPECT_TRUE(clone->flags.showCloneButton);
    ASSERT_EQ(c.owner.selections.size(), 1u);
    EXPECT_EQ(c.owner.selections[0], clone);
    ASSERT_EQ(c.owner.changes.size(), 1u);
    EXPECT_EQ(c.owner.changes[0].item, clone);
    EXPECT_TRUE(c.owner.changes[0].final);
    EXPECT_TRUE(toolcanvas::sameRect(c.owner.changes[0].area, clone->getBoundingRect()));
    // The before value of this report is the copy's own placement, since the copy had no earlier
    // one.
    expectCentre(c.owner.changes[0].before, 230.0f, 230.0f);
    EXPECT_EQ(c.frame.undoSnapshots, 1);
    ASSERT_FALSE(c.frame.renders.empty());
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders.back().rect, clone->getBoundingRect()));
    EXPECT_FALSE(c.frame.renders.back().quick);
}

TEST(SxFunStuffSelection, BringToFrontOnSelectIsOffByDefaultAndWhenOnMovesTheItemLast)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    for (bool bringToFront : { false, true })
    {
        FunCanvas c;
        EXPECT_FALSE(c.tool.bringToFrontOnSelect);
        auto* first = c.owner.add(200.0f, 200.0f, 100.0f, 100.0f);
        auto* second = c.owner.add(500.0f, 400.0f, 100.0f, 100.0f);
        c.tool.bringToFrontOnSelect = bringToFront;
        c.start();
        c.click(500.0f, 400.0f);
        c.click(200.0f, 200.0f);
        ASSERT_TRUE(first->selected);
        // Last in the list means in front. When the setting is on, the click on the second item
        // leaves it last, then the click on the first moves that one behind it in the list and its
        // index becomes 1.
        const SxFunItemList expected = bringToFront ? SxFunItemList { second, first } : SxFunItemList { first, second };
        EXPECT_EQ(c.owner.items, expected);
        EXPECT_EQ(c.tool.activeIndex, bringToFront ? 1 : 0);
    }
}

TEST(SxFunStuffSelection, SendToBackAndBringToFrontMoveTheSelectedItem)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    auto* a = c.owner.add(100.0f, 100.0f, 50.0f, 50.0f);
    auto* b = c.owner.add(300.0f, 100.0f, 50.0f, 50.0f);
    auto* d = c.owner.add(500.0f, 100.0f, 50.0f, 50.0f);
    c.start();
    // The list goes from a, b, d to b, a, d and then to a, d, b. The active index has to follow b
    // from 1 to 0 to 2.
    c.tool.selectItem(b);
    c.tool.sendSelectedToBack();
    EXPECT_EQ(c.owner.items, (SxFunItemList { b, a, d }));
    EXPECT_EQ(c.tool.activeIndex, 0);
    c.tool.bringSelectedToFront();
    EXPECT_EQ(c.owner.items, (SxFunItemList { a, d, b }));
    EXPECT_EQ(c.tool.activeIndex, 2);
    // Index 2 belonged to d before the reordering; refreshing the current item from the new list
    // must still give b.
    c.tool.updateCurrentItem();
    EXPECT_EQ(c.tool.currentItem, b);
}

//==============================================================================
TEST(SxFunStuffPointer, TwoFingersNeverMoveAnItem)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    FunCanvas c;
    auto* item = c.addTestItem();
    c.start();
    c.press(200.0f, 200.0f);
    // The last argument, 1, marks the second finger. The first one has already pressed on the
    // item's centre, which alone would start a move; the second turns the input into a gesture.
    c.pointer->press(c.document(), c.view(500.0f, 400.0f), 0, 1);
    EXPECT_TRUE(c.tool.gestureActive);
    c.drag(250.0f, 250.0f);
    c.pointer->drag(c.document(), c.view(550.0f, 450.0f), 0, 1);
    // The first finger lifts while the second stays down and goes on moving. The remaining finger
    // must not take up the item either.
    c.release(250.0f, 250.0f);
    c.pointer->drag(c.document(), c.view(560.0f, 460.0f), 0, 1);
    c.pointer->release(c.document(), c.view(560.0f, 460.0f), 0, 1);
    EXPECT_FALSE(c.tool.gestureActive);
    expectCentre(*item, 200.0f, 200.0f);
    EXPECT_TRUE(c.owner.changes.empty());
}

TEST(SxFunStuffPointer, WithoutCallbackOrItemsAndForAnUnusableItemNothingHappensOrIsPainted)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    enum Case { noCallback, noItems, unusableItem };
    for (Case which : { noCallback, noItems, unusableItem })
    {
        SCOPED_TRACE((int) which);
        FunCanvas c;
        SxFunItem* item = which == noItems ? nullptr : c.addTestItem();
        if (which == unusableItem)
            item->size = SxPoint(0.0f, std::nanf(""));
        c.start();
        // Taken away after activation, so the tool loses its owner while it is already current.
        if (which == noCallback)
            c.tool.funStuffCallback = nullptr;
        c.owner.changes.clear();
        c.dragThrough(200.0f, 200.0f, { { 260.0f, 240.0f } });
        c.click(200.0f, 150.0f);
        EXPECT_TRUE(c.owner.changes.empty());
        EXPECT_TRUE(c.owner.removed.empty());
        if (item != nullptr && which != unusableItem)
            expectCentre(*item, 200.0f, 200.0f);
        const juce::Image overlay = c.paintOverlay();
        bool blank = true;
        // Looks at every second pixel in both directions and stops at the first one that has been
        // painted.
        for (int y = 0; y < overlay.getHeight() && blank; y += 2)
            for (int x = 0; x < overlay.getWidth() && blank; x += 2)
                blank = overlay.getPixelAt(x, y).getAlpha() == 0;
        EXPECT_TRUE(blank);
    }
}
}

namespace funstufftooltest
{
TEST(SxFunStuffScale, WithoutCornersRotateAndScaleACornerResizesAndTheRotationHandleTurns)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    {
        FunCanvas c;
        auto* item = c.addTestItem();
        c.tool.cornersRotateAndScale = false;
        c.start();
        // The handle sits 25 view pixels beyond the half height below the centre.
        c.dragThrough(200.0f, 275.0f, { { 275.0f, 200.0f } });
        // Half the height of 100 plus 25 puts the handle at y 200 + 75 = 275. The pointer then
        // goes from straight below the centre to straight right of it, a quarter turn
        // anticlockwise on the screen, which counts as positive.
        EXPECT_EQ(c.tool.handle, Tool::rotationHandle);
        EXPECT_NEAR(item->orientation, juce::MathConstants<double>::halfPi, 1.0e-4);
        EXPECT_NEAR(item->size.x, 200.0f, 0.01f);
        expectCentre(*item, 200.0f, 200.0f);
    }
    {
        FunCanvas c;
        auto* item = c.addTestItem();
        c.tool.cornersRotateAndScale = false;
        c.start();
        // Corner 3 moves with corner 0 at (100, 150) held.
        c.dragThrough(300.0f, 250.0f, { { 350.0f, 300.0f } });
        EXPECT_EQ(c.tool.handle, 3);
        // The size follows from the two opposite corners: 350 - 100 = 250 and 300 - 150 = 150,
        // with the centre halfway at (225, 225). The proportions of 2 to 1 are not kept in this
        // mode.
        EXPECT_NEAR(item->size.x, 250.0f, 0.5f);
        EXPECT_NEAR(item->size.y, 150.0f, 0.5f);
        expectCentre(*item, 225.0f, 225.0f, 0.5f);
        EXPECT_EQ(item->orientation, 0.0);
    }
}
}
