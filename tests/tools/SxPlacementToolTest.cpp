// The placement tool on a real canvas in a real window: selection, moves,
// corner and edge drags, reports and renders, groups, nudges, painting.
#include "tools/SxPlacementTool.h"

#include "core/SxImageRgbaBytes.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Pi / 4 in radians, that is 45 degrees. The Shift case of the corner test expects it: the pointer
// goes from the diagonal direction (50, 50) to straight down (0, 71), seen from the centre.
constexpr float quarterTurn = 0.78539816f;

// Records every region render (rectangle and quick flag), then lets the
// frame's own render run.
class RenderRecordingFrame : public BrushTestFrame
{
public:
    struct Render
    {
        SxRect rect;
        bool quick;
    };

    // The call is stored before the real render runs, so the list keeps the order of the requests
    // even if a render were to ask for another one.
    void renderRegion(const SxRect& rect, bool quick) override
    {
        renders.push_back({ rect, quick });
        // Naming GenericAppComponent picks that class's version directly; an override placed in
        // BrushTestFrame would be passed over here.
        GenericAppComponent::renderRegion(rect, quick);
    }

    // Grows for the whole life of the frame. Tests index it from 0, which works because
    // PlacementCanvas empties it after its set-up; a test whose preparation renders has to clear
    // it again.
    std::vector<Render> renders;
};

// The owner of the placements: records every call.
class RecordingOwner : public SxPlacementToolCallback
{
public:
    struct Change
    {
        // Not owned, and it may point to a placement freed since. Compare it as an address; do not
        // read through it after freeSelected().
        SxPlacement* placement;
        // A copy by value, so it still shows the earlier state after the placement itself has
        // moved on.
        SxPlacement before;
        bool final;
    };

    // x and y are the centre, not the top left corner: add(100, 100, 100, 100) spans 50 to 150 on
    // both axes. The orientation starts at 0. The returned pointer stays owned by items.
    SxPlacement* add(float x, float y, float w, float h, bool selected = false)
    {
        // One heap object per placement keeps the returned address valid when the vector grows, so
        // tests and the tool can hold plain pointers.
        items.push_back(std::make_unique<SxPlacement>(SxPoint(x, y), SxPoint(w, h), 0.0));
        items.back()->selected = selected;
        return items.back().get();
    }

    // Builds a new list of plain pointers from items on every call, in the order of adding. A
    // freed placement is therefore missing from the next list, while lists handed out before still
    // hold its old address.
    SxPlacementList getPlacements(SxPlacementTool*) override
    {
        SxPlacementList list;
        for (auto& item : items)
            list.push_back(item.get());
        return list;
    }
    void placementChanged(SxPlacementTool*, SxPlacement* placement, SxPlacement before, bool final) override
    {
        changes.push_back({ placement, before, final });
    }
    void placementSelected(SxPlacementTool*, SxPlacement* placement) override { selections.push_back(placement); }
    bool wantsLiveRender(SxPlacementTool*) override { return liveRender; }
    // Counts first and then runs the hook, which lets a test look at the reports received so far
    // and free placements while the tool is still inside its own delete handling.
    void deleteSelected(SxPlacementTool*) override
    {
        ++deletes;
        if (onDelete)
            onDelete();
    }
    SxPoint getMinimumSize() override { return minimum; }

    // Frees the selected placements, as a real owner may.
    void freeSelected()
    {
        // remove_if moves the owning pointers, not the placements, so the survivors keep their
        // addresses. The addresses of the erased ones are dead from here on.
        items.erase(std::remove_if(items.begin(), items.end(), [](auto& item) { return item->selected; }),
                    items.end());
    }

    std::vector<std::unique_ptr<SxPlacement>> items;
    std::vector<Change> changes;
    std::vector<SxPlacement*> selections;
    int deletes = 0;
    bool liveRender = true;
    // Passed to the tool as the smallest size an edge drag may reach. The edge test raises it to
    // 80 to show that the value comes from the owner.
    SxPoint minimum { 50.0f, 50.0f, 1.0f };
    std::function<void()> onDelete;
};

// Logs the name of the callback and returns a fixed answer. Returning true ends the round, so
// observers added later are not told; returning false lets it go on.
class RecordingObserver : public SxPlacementObserver
{
public:
    explicit RecordingObserver(bool stopsOthers = false) : stops(stopsOthers) {}

    bool placementReshaped(SxPlacement*, const SxPlacement&) override { return note("reshaped"); }
    bool placementMoved(SxPlacement*, const SxPlacement&) override { return note("moved"); }
    bool groupReshaped(const SxPlacementList&, const std::vector<SxPlacement>&, const SxPlacement&,
                       const SxPlacement&) override
    {
        return note("groupReshaped");
    }
    bool groupMoved(const SxPlacementList&, const std::vector<SxPlacement>&, const SxPlacement&,
                    const SxPlacement&) override
    {
        return note("groupMoved");
    }

    juce::StringArray calls;

private:
    // The single exit of the four callbacks: it logs before answering, so an observer that stops
    // the others still shows its own call.
    bool note(const char* call)
    {
        calls.add(call);
        return stops;
    }
    bool stops;
};

// Pointer input through the window's peer with Shift and Ctrl: source 0 the
// mouse, source 1 the pen (the framework on X11 has no touches; these are its
// two independent pointers). A release lets the next press come after the
// double-click time.
class ModifiedPointer
{
public:
    // The window must already have a peer, since events are fed into it directly. The reference is
    // kept, so this object has to go before the window does.
    explicit ModifiedPointer(juce::Component& windowOnDesktop) : window(windowOnDesktop)
    {
        // The framework makes the pen source on its first event and drops that event.
        if (auto* peer = window.getPeer())
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::pen, { -100.0f, -100.0f }, {},
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, nextTime);
        // The dropped event uses up a time stamp too, which keeps the times rising for the first
        // real event.
        nextTime += 16;
    }
    // The current modifiers are global to the process. Without the reset, a Shift or button left
    // down by a failed test would leak into the next one.
    ~ModifiedPointer() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }

    // Sends a button-up event at the point before the button-down event, so the pointer has
    // already arrived there when the press comes and the press itself carries no travel.
    void press(juce::Component& target, juce::Point<float> p, int mods = 0, int source = 0)
    {
        send(source, target, p, false, mods);
        send(source, target, p, true, mods);
    }
    void drag(juce::Component& target, juce::Point<float> p, int mods = 0, int source = 0)
    {
        send(source, target, p, true, mods);
    }
    void release(juce::Component& target, juce::Point<float> p, int mods = 0, int source = 0)
    {
        send(source, target, p, false, mods);
        nextTime += 700;
    }
    void move(juce::Component& target, juce::Point<float> p) { send(0, target, p, false, 0); }

private:
    // The one place where events are made. The point is in the target's coordinates, and down says
    // whether the left button is held; press, drag and release differ just in that flag and in the
    // order of calls.
    void send(int source, juce::Component& target, juce::Point<float> p, bool down, int mods)
    {
        auto* peer = window.getPeer();
        // Without a peer the event is dropped silently and the clock stands still; a test then
        // fails at its expectations, not here.
        if (peer == nullptr)
            return;
        // The button is part of the modifier flags, so a drag with Ctrl is Ctrl and the left
        // button together in one value.
        const juce::ModifierKeys keys(mods | (down ? juce::ModifierKeys::leftButtonModifier : 0));
        // Set as well as passed along, because code may read the global state and not the event.
        juce::ModifierKeys::currentModifiers = keys;
        const auto type = source == 0 ? juce::MouseInputSource::InputSourceType::mouse
                                      : juce::MouseInputSource::InputSourceType::pen;
        // The peer takes coordinates of the window, hence the conversion from the target
        // component.
        peer->handleMouseEvent(type, window.getLocalPoint(&target, p), keys, juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, nextTime);
        // Moves the clock on by 16 ms per event, so no two events share a time.
        nextTime += 16;
    }

    juce::Component& window;
    juce::int64 nextTime = 300000;
};

// Plain ints, so they fit the mods argument, where send() joins them with the button flag.
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

// An 800 x 600 grey (60) image at zoom 1, view origin at the image origin,
// and the tool current with the recording owner.
struct PlacementCanvas
{
    // The order matters. The window comes before the pointer, which needs its peer; the image is
    // set before the zoom; the owner is attached before the tool becomes current.
    PlacementCanvas()
    {
        window = std::make_unique<TestMainWindow>(frame);
        image = makeRaster(800, 600, packColour(60, 60, 60, 255));
        frame.workingImageForTests = image.get();
        canvas().setImage(image.get());
        canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
        tool = std::make_unique<SxPlacementTool>("placementTool");
        tool->callback = &owner;
        frame.setCurrentTool(tool.get());
        pointer = std::make_unique<ModifiedPointer>(*window);
        // Posted messages of the set-up may still render. Running them before the list is cleared
        // makes a test's first own render the entry at index 0.
        testloop::runPostedMessages();
        frame.renders.clear();
    }
    // Takes the tool off the frame while the tool still exists, as the members declared after the
    // frame are destroyed before it. The pointer goes before the window it refers to, and the
    // window before the frame it was built on.
    ~PlacementCanvas()
    {
        frame.setCurrentTool(nullptr);
        pointer.reset();
        window.reset();
    }

    GenericAppDocument& canvas() { return frame.getDocument(); }
    // Tests give image coordinates, and this turns them into view coordinates at the current zoom.
    // At zoom 2, points 8 px apart in the image are 16 px apart on the view.
    juce::Point<float> view(float x, float y)
    {
        const SxPoint v = canvas().imageToViewPoint(SxPoint(x, y));
        return { v.x, v.y };
    }
    void press(float x, float y, int mods = 0) { pointer->press(canvas(), view(x, y), mods); }
    void drag(float x, float y, int mods = 0) { pointer->drag(canvas(), view(x, y), mods); }
    void release(float x, float y, int mods = 0) { pointer->release(canvas(), view(x, y), mods); }
    // The release is at the press point with no drag step between, so a click moves nothing.
    void click(float x, float y, int mods = 0)
    {
        press(x, y, mods);
        release(x, y, mods);
    }
    // Press, one drag step per point, release at the last.
    void dragThrough(float x, float y, std::vector<juce::Point<float>> steps, int mods = 0)
    {
        press(x, y, mods);
        for (auto s : steps)
            drag(s.x, s.y, mods);
        // With no steps this falls back to the press point, which makes the call equal to a click.
        const auto last = steps.empty() ? juce::Point<float>(x, y) : steps.back();
        release(last.x, last.y, mods);
    }
    // Paints the whole canvas for a single pixel. To check several pixels, call paintCanvas once
    // and read them from that picture.
    juce::Colour pixelAt(int x, int y)
    {
        const auto picture = paintCanvas(canvas());
        return picture.getPixelAt(x, y);
    }

    // Declared first, so it is in place before the frame is built and is taken down after it.
    TemporaryHome home;
    RenderRecordingFrame frame;
    std::unique_ptr<TestMainWindow> window;
    // The frame and the canvas are given the plain pointer, so this member must stay alive while
    // they use the image.
    RasterPtr image;
    // Declared before the tool, which keeps a plain pointer to it as its callback; the tool is
    // thus destroyed first.
    RecordingOwner owner;
    std::unique_ptr<SxPlacementTool> tool;
    std::unique_ptr<ModifiedPointer> pointer;
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the test would run on. It comes first in a test, before a
// PlacementCanvas opens a window.
#define SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"

// The default tolerance of 0.01 px absorbs float rounding in the coordinate conversions; scaling
// tests pass a wider one.
void expectCentre(const SxPlacement& p, float x, float y, float tolerance = 0.01f)
{
    EXPECT_NEAR(p.centre.x, x, tolerance);
    EXPECT_NEAR(p.centre.y, y, tolerance);
}

void expectSize(const SxPlacement& p, float w, float h, float tolerance = 0.01f)
{
    EXPECT_NEAR(p.size.x, w, tolerance);
    EXPECT_NEAR(p.size.y, h, tolerance);
}

// Widens a rectangle by m on all four sides, for the margin that quick renders are expected to
// have around the changed area.
SxRect grown(SxRect r, float m) { return { r.left - m, r.top - m, r.right + m, r.bottom + m }; }

void expectChannels(juce::Colour c, int r, int g, int b, int tolerance, const char* what)
{
    EXPECT_NEAR(c.getRed(), r, tolerance) << what;
    EXPECT_NEAR(c.getGreen(), g, tolerance) << what;
    EXPECT_NEAR(c.getBlue(), b, tolerance) << what;
}
} // namespace

//==============================================================================
TEST(SxPlacementToolPress, FirstPressSelectsWithoutMovingAndTheNextMoves)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    auto* p = c.owner.add(200.0f, 200.0f, 100.0f, 100.0f);

    // The placement is not selected yet, so this press is spent on selecting it and the 50 px of
    // travel must be ignored.
    c.dragThrough(200.0f, 200.0f, { { 250.0f, 250.0f } });
    EXPECT_TRUE(p->selected);
    expectCentre(*p, 200.0f, 200.0f);
    ASSERT_EQ(c.owner.selections.size(), 1u);
    EXPECT_EQ(c.owner.selections[0], p);

    // The same gesture again, now on a selected placement, moves it by the full (50, 50).
    c.dragThrough(200.0f, 200.0f, { { 250.0f, 250.0f } });
    expectCentre(*p, 250.0f, 250.0f);
}

TEST(SxPlacementToolPress, TheCentreKnobWinsOverANearCorner)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    auto* p = c.owner.add(100.0f, 100.0f, 20.0f, 20.0f, true);
    // 9.9 px from the centre, 4.2 px from corner 3.
    c.dragThrough(107.0f, 107.0f, { { 117.0f, 117.0f } });
    expectCentre(*p, 110.0f, 110.0f);
    expectSize(*p, 20.0f, 20.0f);
}

// The press is 8 px inside the corner (150, 150) on both axes, 11.3 image px away. At zoom 1 that
// is 11.3 view px and still takes the corner; at zoom 2 it is 22.6 view px, out of the corner's
// reach, and the press falls through to a move.
TEST(SxPlacementToolPress, HandleTolerancesAreViewPixels)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        float zoom;
        int expectedMode;
    };
    for (const Case& k : { Case { 1.0f, SxPlacementTool::dragTopLeftCorner }, Case { 2.0f, SxPlacementTool::dragMove } })
    {
        PlacementCanvas c;
        c.canvas().setZoomAndOffsets(k.zoom, 0.0f, 0.0f);
        c.owner.add(200.0f, 200.0f, 100.0f, 100.0f, true);
        c.press(158.0f, 158.0f);
        // Read while the button is down, since the mode belongs to the running gesture.
        EXPECT_EQ(c.tool->dragMode, k.expectedMode) << "zoom " << k.zoom;
        c.release(158.0f, 158.0f);
    }
}

//==============================================================================
TEST(SxPlacementToolCorner, TurnsAndScalesByThePointerAboutTheCentre)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        std::vector<juce::Point<float>> steps;
        int mods;
        float side, orientation;
    };
    const Case cases[] = {
        { "twice as far", { { 200.0f, 200.0f } }, 0, 200.0f, 0.0f },
        { "shift turns only", { { 100.0f, 171.0f } }, shift, 100.0f, -quarterTurn },
        // 100 x 0.4 = 40 is below 3 x int(15 / 1) = 45: refused, and the way
        // back does not jump.
        { "refused shrink", { { 120.0f, 120.0f }, { 150.0f, 150.0f } }, 0, 100.0f, 0.0f },
        { "allowed shrink", { { 125.0f, 125.0f } }, 0, 50.0f, 0.0f },
        // A step onto the centre neither scales nor poisons the next step.
        { "through the centre", { { 100.0f, 100.0f }, { 175.0f, 175.0f } }, 0, 150.0f, 0.0f },
    };
    for (const Case& k : cases)
    {
        PlacementCanvas c;
        auto* p = c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
        RecordingObserver observer;
        c.tool->addObserver(&observer);
        // Adding the observer also sets its owner field to the tool.
        EXPECT_EQ(observer.owner, c.tool.get());

        c.press(150.0f, 150.0f, k.mods);
        EXPECT_EQ(c.tool->dragMode, SxPlacementTool::dragBottomRightCorner) << k.what;
        for (auto s : k.steps)
            c.drag(s.x, s.y, k.mods);
        expectSize(*p, k.side, k.side, 0.05f);
        EXPECT_NEAR(p->orientation, k.orientation, 1.0e-4) << k.what;
        expectCentre(*p, 100.0f, 100.0f);
        // One call per drag step, the refused and the centre steps included: observers hear of a
        // step even when the size stays as it was.
        EXPECT_EQ(observer.calls.size(), (int) k.steps.size()) << k.what;
        EXPECT_TRUE(observer.calls.isEmpty() || observer.calls[0] == "reshaped") << k.what;
        const auto last = k.steps.back();
        c.release(last.x, last.y, k.mods);
    }
}

// The bottom edge is at 150. Dragging the top from 50 to 30 gives a height of 120 about 90; with
// Shift both edges move by 20, so it is 140 about 100. Dragging to 140 would leave 10, so the
// minimum takes over: 50 about 125, or 80 about 110, with the bottom still at 150 in both.
TEST(SxPlacementToolEdge, EdgeDragsKeepTheOppositeEdgeOrTheCentreAndTheMinimum)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        float toY;
        int mods;
        float minimum;
        float height, centreY;
    };
    const Case cases[] = {
        { "up by 20", 30.0f, 0, 50.0f, 120.0f, 90.0f },
        { "symmetric", 30.0f, shift, 50.0f, 140.0f, 100.0f },
        { "default minimum", 140.0f, 0, 50.0f, 50.0f, 125.0f },
        { "owner's minimum", 140.0f, 0, 80.0f, 80.0f, 110.0f },
    };
    for (const Case& k : cases)
    {
        PlacementCanvas c;
        c.owner.minimum = SxPoint(k.minimum, k.minimum, 1.0f);
        auto* p = c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
        c.press(100.0f, 50.0f, k.mods);
        EXPECT_EQ(c.tool->dragMode, SxPlacementTool::dragTopEdge) << k.what;
        c.drag(100.0f, k.toY, k.mods);
        EXPECT_NEAR(p->size.y, k.height, 0.01f) << k.what;
        // The width must stay at 100: an edge drag changes one axis, unlike a corner drag.
        EXPECT_NEAR(p->size.x, 100.0f, 0.01f) << k.what;
        expectCentre(*p, 100.0f, k.centreY);
        c.release(100.0f, k.toY, k.mods);
    }
}

//==============================================================================
TEST(SxPlacementToolReports, DragStepsReportTheLastStateAndRenderQuickTheReleaseReportsThePress)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    auto* p = c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    c.press(100.0f, 100.0f);
    c.drag(110.0f, 100.0f);
    c.drag(120.0f, 100.0f);

    ASSERT_EQ(c.owner.changes.size(), 2u);
    EXPECT_EQ(c.owner.changes[0].placement, p);
    EXPECT_FALSE(c.owner.changes[0].final);
    EXPECT_FLOAT_EQ(c.owner.changes[0].before.centre.x, 100.0f);
    EXPECT_FLOAT_EQ(c.owner.changes[1].before.centre.x, 110.0f);
    ASSERT_EQ(c.frame.renders.size(), 2u);
    // Old (50, 50, 149, 149) with new (60, 50, 159, 149), grown by 50.
    EXPECT_EQ(c.frame.renders[0].rect, grown(SxRect(50, 50, 159, 149), 50.0f));
    EXPECT_TRUE(c.frame.renders[0].quick);
    // Old (60, 50, 169 - 10, 149) joined with new (70, 50, 169, 149): the area left behind is
    // redrawn along with the new one.
    EXPECT_EQ(c.frame.renders[1].rect, grown(SxRect(60, 50, 169, 149), 50.0f));

    c.release(120.0f, 100.0f);
    ASSERT_EQ(c.owner.changes.size(), 3u);
    EXPECT_TRUE(c.owner.changes[2].final);
    EXPECT_FLOAT_EQ(c.owner.changes[2].before.centre.x, 100.0f);
    ASSERT_EQ(c.frame.renders.size(), 3u);
    // The full render covers the placement alone, with no margin. The right side is 169 and not
    // 170 because the rectangles include their last pixel: 70 to 169 is 100 px.
    EXPECT_EQ(c.frame.renders[2].rect, SxRect(70, 50, 169, 149));
    EXPECT_FALSE(c.frame.renders[2].quick);
}

TEST(SxPlacementToolReports, WithoutLiveRenderOnlyTheReleaseRenders)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    c.owner.liveRender = false;
    c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    c.dragThrough(100.0f, 100.0f, { { 110.0f, 100.0f }, { 130.0f, 100.0f } });
    // Switching live rendering off leaves the reports alone: two steps and the release still make
    // three.
    EXPECT_EQ(c.owner.changes.size(), 3u);
    ASSERT_EQ(c.frame.renders.size(), 1u);
    EXPECT_FALSE(c.frame.renders[0].quick);
}

// A plain click on a selected placement still ends with one full render of its area, so an owner
// must not take a render as a sign that something changed.
TEST(SxPlacementToolReports, APressWithoutAMoveReportsNothingAndRendersOnce)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    c.click(100.0f, 100.0f);
    EXPECT_TRUE(c.owner.changes.empty());
    ASSERT_EQ(c.frame.renders.size(), 1u);
    EXPECT_EQ(c.frame.renders[0].rect, SxRect(50, 50, 149, 149));
    EXPECT_FALSE(c.frame.renders[0].quick);
}

//==============================================================================
struct GroupCanvas : PlacementCanvas
{
    GroupCanvas()
    {
        a = owner.add(100.0f, 100.0f, 100.0f, 100.0f);
        b = owner.add(300.0f, 100.0f, 100.0f, 100.0f);
    }
    // Selects through real clicks, so the tool fits its group frame as it does for a user. These
    // clicks can render, so a test that counts renders clears the list afterwards.
    void selectBoth()
    {
        click(100.0f, 100.0f);
        click(300.0f, 100.0f, ctrl);
    }
    SxPlacement* a;
    SxPlacement* b;
};

TEST(SxPlacementToolGroup, CtrlClickAddsAndTheFrameFitsTheSelection)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    GroupCanvas c;
    c.selectBoth();
    EXPECT_TRUE(c.a->selected);
    EXPECT_TRUE(c.b->selected);
    expectSize(c.tool->groupFrame, 300.0f, 100.0f);
    // The bounds run from 50 to 349 and from 50 to 149 with the last pixel included: the middle is
    // (50 + 349) / 2 = 199.5 across and 99.5 down, while the width counts 300 px.
    expectCentre(c.tool->groupFrame, 199.5f, 99.5f);

    // Ctrl+A acts on the selection but answers false, so the answer does not tell whether the key
    // did something. The selection report that follows names no single placement and passes null.
    EXPECT_FALSE(c.tool->keyPressed(juce::KeyPress('A', juce::ModifierKeys::ctrlModifier, 0)));
    expectSize(c.tool->groupFrame, 300.0f, 100.0f);
    expectCentre(c.tool->groupFrame, 199.0f, 99.0f);
    EXPECT_EQ(c.owner.selections.back(), nullptr);
}

TEST(SxPlacementToolGroup, MovingTheGroupMovesEveryMemberAndReportsTheFrameOnce)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    GroupCanvas c;
    c.selectBoth();
    RecordingObserver observer;
    c.tool->addObserver(&observer);
    c.frame.renders.clear();

    // Between the two members, close to the frame's centre: the press takes hold of the group and
    // not of one placement.
    c.press(200.0f, 100.0f);
    c.drag(205.0f, 110.0f);
    c.drag(210.0f, 120.0f);
    expectCentre(*c.a, 110.0f, 120.0f);
    expectCentre(*c.b, 310.0f, 120.0f);
    EXPECT_EQ(observer.calls, juce::StringArray({ "groupMoved", "groupMoved" }));
    // While a group is dragged the owner gets no step reports, unlike with a single placement; the
    // observers do, and the quick renders still run.
    EXPECT_TRUE(c.owner.changes.empty());
    ASSERT_EQ(c.frame.renders.size(), 2u);
    EXPECT_TRUE(c.frame.renders[0].quick);

    c.release(210.0f, 120.0f);
    ASSERT_EQ(c.owner.changes.size(), 1u);
    // The reported placement is the tool's own frame, not one of the owner's items. An owner has
    // to allow for a pointer it does not find in its list.
    EXPECT_EQ(c.owner.changes[0].placement, &c.tool->groupFrame);
    EXPECT_TRUE(c.owner.changes[0].final);
    expectCentre(c.owner.changes[0].before, 199.5f, 99.5f);
    EXPECT_FALSE(c.frame.renders.back().quick);
}

TEST(SxPlacementToolGroup, AFrameCornerDragScalesMembersAndTheirDistancesFromTheCentre)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    GroupCanvas c;
    c.selectBoth();
    // A copy, so the expectations below keep the centre from before the drag whatever happens to
    // the frame.
    const SxPoint centre = c.tool->groupFrame.centre;
    const SxPoint press(349.0f, 149.0f);
    c.press(press.x, press.y);
    EXPECT_EQ(c.tool->dragMode, SxPlacementTool::dragBottomRightCorner);
    // Twice the press point's offset from the centre, so the scale is exactly 2 even though (349,
    // 149) is not quite the frame's corner.
    c.drag(centre.x + 2.0f * (press.x - centre.x), centre.y + 2.0f * (press.y - centre.y));

    expectSize(*c.a, 200.0f, 200.0f, 0.5f);
    expectSize(*c.b, 200.0f, 200.0f, 0.5f);
    // The distance from the frame's centre doubles as well: a goes from x 100 to 199.5 - 2 x 99.5
    // = 0.5, and b from 300 to 400.5.
    expectCentre(*c.a, centre.x + 2.0f * (100.0f - centre.x), centre.y + 2.0f * (100.0f - centre.y), 0.5f);
    expectCentre(*c.b, centre.x + 2.0f * (300.0f - centre.x), centre.y + 2.0f * (100.0f - centre.y), 0.5f);
    c.release(centre.x + 2.0f * (press.x - centre.x), centre.y + 2.0f * (press.y - centre.y));
}

TEST(SxPlacementToolGroup, AFrameCornerStepThatWouldShrinkTooFarOrLandsOnTheCentreScalesNothing)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    GroupCanvas c;
    c.selectBoth();
    const SxPoint centre = c.tool->groupFrame.centre;
    const SxPoint press(349.0f, 149.0f);
    // A point on the line from the centre to the press: share 1 is the press itself, 0 the centre,
    // 0.1 a tenth of the way out.
    auto along = [&](float share) {
        return SxPoint(centre.x + share * (press.x - centre.x), centre.y + share * (press.y - centre.y));
    };
    // Distances are compared during the steps because they stay the same when the group turns
    // about its centre; positions would not.
    auto distanceFromCentre = [&](const SxPlacement* p) { return std::hypot(p->centre.x - centre.x, p->centre.y - centre.y); };
    const float aDistance = distanceFromCentre(c.a), bDistance = distanceFromCentre(c.b);
    c.press(press.x, press.y);
    ASSERT_EQ(c.tool->dragMode, SxPlacementTool::dragBottomRightCorner);
    // A tenth of the distance would make every member 10 px wide; a step onto
    // the centre has no distance to scale by. Neither scales the members or
    // their distances from the centre, and the way back does not jump.
    for (const float share : { 0.1f, 0.0f, 1.0f })
    {
        const SxPoint step = along(share);
        c.drag(step.x, step.y);
        expectSize(*c.a, 100.0f, 100.0f, 0.05f);
        expectSize(*c.b, 100.0f, 100.0f, 0.05f);
        EXPECT_NEAR(distanceFromCentre(c.a), aDistance, 0.05f) << share;
        EXPECT_NEAR(distanceFromCentre(c.b), bDistance, 0.05f) << share;
    }
    // Back at the press point the positions are checked too, so a turn left over from the earlier
    // steps would show here.
    expectCentre(*c.a, 100.0f, 100.0f, 0.05f);
    expectCentre(*c.b, 300.0f, 100.0f, 0.05f);
    c.release(press.x, press.y);
}

TEST(SxPlacementToolGroup, CtrlClickOnASelectedMemberDeselectsItWithoutADrag)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    GroupCanvas c;
    c.selectBoth();
    // Ctrl on a selected member takes it out of the selection at once and must not start a drag:
    // the following (20, 30) of travel moves neither b nor a, which stays selected.
    c.press(300.0f, 100.0f, ctrl);
    c.drag(320.0f, 130.0f, ctrl);
    c.release(320.0f, 130.0f, ctrl);
    EXPECT_FALSE(c.b->selected);
    EXPECT_TRUE(c.a->selected);
    expectCentre(*c.b, 300.0f, 100.0f);
    expectCentre(*c.a, 100.0f, 100.0f);
}

TEST(SxPlacementToolGroup, RubberBandSelectsWhatItMeets)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    GroupCanvas c;
    c.tool->rubberBandSelection = true;
    // The band grows from empty canvas at (0, 0) to (160, 160). It covers a, which ends at 149,
    // and stops well short of b, which starts at 250.
    c.dragThrough(0.0f, 0.0f, { { 80.0f, 80.0f }, { 160.0f, 160.0f } });
    EXPECT_TRUE(c.a->selected);
    EXPECT_FALSE(c.b->selected);
    ASSERT_FALSE(c.owner.selections.empty());
    EXPECT_EQ(c.owner.selections.back(), c.a);
}

TEST(SxPlacementToolGroup, AnObserverAnsweringTrueStopsTheRest)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    // The first answers true and the second would answer false. They are asked in the order of
    // adding, so the second must stay without a call.
    RecordingObserver first(true), second;
    c.tool->addObserver(&first);
    c.tool->addObserver(&second);
    c.dragThrough(100.0f, 100.0f, { { 110.0f, 100.0f } });
    EXPECT_EQ(first.calls, juce::StringArray({ "moved" }));
    EXPECT_TRUE(second.calls.isEmpty());
}

//==============================================================================
TEST(SxPlacementToolKeys, ANudgeBurstReportsFromItsStartAndEndsOnTheTimer)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    auto* p = c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    for (int i = 0; i < 21; ++i)
        EXPECT_TRUE(c.tool->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    // 21 presses move it 25 px, more than 1 px each: twenty steps of 1 px and one of 5 px add up
    // to that.
    expectCentre(*p, 125.0f, 100.0f);
    ASSERT_EQ(c.owner.changes.size(), 21u);
    ASSERT_EQ(c.frame.renders.size(), 21u);
    for (size_t i = 0; i < 21; ++i)
    {
        EXPECT_FALSE(c.owner.changes[i].final);
        // The earlier state is the start of the burst in all 21 reports, in contrast to a drag,
        // where it advances with each step.
        EXPECT_FLOAT_EQ(c.owner.changes[i].before.centre.x, 100.0f);
        EXPECT_TRUE(c.frame.renders[i].quick);
    }

    // Stands for the key going up. This arms the timer and is answered with true because a burst
    // is open.
    EXPECT_TRUE(c.tool->keyStateChanged(false));
    ASSERT_TRUE(c.tool->getNudgeSettle().isPending());
    EXPECT_EQ(c.tool->getNudgeSettle().getDelayMs(), 1000);
    // Fires the pending timer by hand, so the test does not wait the 1000 ms.
    c.tool->getNudgeSettle().runNow();
    EXPECT_FALSE(c.tool->getNudgeSettle().isPending());
    ASSERT_EQ(c.owner.changes.size(), 22u);
    EXPECT_TRUE(c.owner.changes.back().final);
    EXPECT_FLOAT_EQ(c.owner.changes.back().before.centre.x, 100.0f);
    ASSERT_EQ(c.frame.renders.size(), 22u);
    EXPECT_FALSE(c.frame.renders.back().quick);
    EXPECT_EQ(c.frame.renders.back().rect, SxRect(75, 50, 174, 149));

    // The burst is over: a further release starts nothing.
    EXPECT_FALSE(c.tool->keyStateChanged(false));
}

// With nothing selected the arrows are still answered with true, though no change is reported.
// Delete and Backspace reach the owner even then, yet answer false like an unknown key.
TEST(SxPlacementToolKeys, ArrowsAreTakenAndDeleteGoesToTheOwner)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, false);
    for (int key : { juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::upKey, juce::KeyPress::downKey })
        EXPECT_TRUE(c.tool->keyPressed(juce::KeyPress(key)));
    EXPECT_TRUE(c.owner.changes.empty());

    EXPECT_FALSE(c.tool->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(c.owner.deletes, 1);
    EXPECT_FALSE(c.tool->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(c.owner.deletes, 2);
    EXPECT_FALSE(c.tool->keyPressed(juce::KeyPress('x')));
}

TEST(SxPlacementToolKeys, DeletingDuringABurstEndsItFirstAndForgetsFreedPlacements)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    // Stays unselected and so survives the delete, which leaves something listed for the painting
    // at the end.
    c.owner.add(400.0f, 300.0f, 100.0f, 100.0f, false);
    c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    c.tool->hoverOutline = true;
    c.pointer->move(c.canvas(), c.view(100.0f, 100.0f));
    ASSERT_EQ(c.tool->hovered, c.owner.items[1].get());

    c.tool->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    // Arms the timer, so the delete comes while a final report is still due.
    EXPECT_TRUE(c.tool->keyStateChanged(false));
    size_t changesAtDelete = 0;
    // Notes the number of reports before freeing: the nudge and the final report make 2. Had the
    // final report come later, it would have concerned a freed placement.
    c.owner.onDelete = [&c, &changesAtDelete]
    {
        changesAtDelete = c.owner.changes.size();
        c.owner.freeSelected();
    };
    c.tool->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));

    // The final report came before the owner freed the placement.
    ASSERT_EQ(changesAtDelete, 2u);
    EXPECT_TRUE(c.owner.changes[1].final);
    EXPECT_FALSE(c.tool->getNudgeSettle().isPending());
    // The pointer still rests where the placement was, so the hover has to be dropped by the
    // delete and not by a mouse move.
    EXPECT_EQ(c.tool->hovered, nullptr);
    EXPECT_TRUE(c.tool->nudgePlacements.empty());
    // With nothing pending, a late run must add no report.
    c.tool->getNudgeSettle().runNow();
    EXPECT_EQ(c.owner.changes.size(), 2u);
    // Painting after the delete reads only what is listed.
    paintCanvas(c.canvas());
}

// Here the placement is freed from inside the close button callback, while the tool is still
// handling the mouse event and a nudge burst still refers to that same placement.
TEST(SxPlacementToolKeys, AnOwnerFreeingThePlacementOnItsCloseButtonLeavesTheToolNothingStale)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    struct FreeingOwner : RecordingOwner
    {
        void closeButtonClicked(SxPlacementTool*, SxPlacement*, int) override { freeSelected(); }
    } owner;
    owner.add(400.0f, 300.0f, 100.0f, 100.0f, false);
    owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    c.tool->callback = &owner;
    c.tool->closeButtonEnabled = true;
    // A nudge burst holds the placement until its timer ends it.
    c.tool->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    ASSERT_EQ(c.tool->nudgePlacements.size(), 1u);

    // The nudge has moved the placement down by 1 px, and its close button with it, from y 26 to
    // 27.
    c.click(100.0f, 27.0f);
    ASSERT_EQ(owner.items.size(), 1u);
    EXPECT_TRUE(c.tool->nudgePlacements.empty());
    // The next key, timer, paint and press reach only what is still listed.
    c.tool->keyPressed(juce::KeyPress(juce::KeyPress::leftKey));
    c.tool->getNudgeSettle().runNow();
    paintCanvas(c.canvas());
    c.click(400.0f, 300.0f);
    EXPECT_TRUE(owner.items[0]->selected);
    // The local owner is destroyed before the canvas, which was declared first, so the tool is
    // handed back to the canvas's own owner before this one goes.
    c.tool->callback = &c.owner;
}

//==============================================================================
TEST(SxPlacementToolEdgeCases, ClicksOnEmptyCanvasToggleTheSelection)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    c.tool->toggleSelectionOnEmptyClick = true;
    auto* p = c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    for (bool expected : { false, true, false })
    {
        c.click(500.0f, 400.0f);
        EXPECT_EQ(p->selected, expected);
    }
}

// The mouse takes hold of the placement and then the pen comes down on empty canvas. From then on
// the travel of either is ignored, also after the mouse is lifted, until both are up; the owner
// gets no report at all.
TEST(SxPlacementToolEdgeCases, NothingMovesWhileTwoPointersAreDown)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    auto* p = c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    c.press(100.0f, 100.0f);
    c.pointer->press(c.canvas(), c.view(400.0f, 400.0f), 0, 1);
    EXPECT_TRUE(c.tool->gestureActive);
    c.drag(150.0f, 150.0f);
    c.pointer->drag(c.canvas(), c.view(420.0f, 420.0f), 0, 1);
    c.release(150.0f, 150.0f);
    // One pointer is still down: the gesture holds.
    EXPECT_TRUE(c.tool->gestureActive);
    c.pointer->drag(c.canvas(), c.view(430.0f, 430.0f), 0, 1);
    expectCentre(*p, 100.0f, 100.0f);
    c.pointer->release(c.canvas(), c.view(430.0f, 430.0f), 0, 1);
    EXPECT_FALSE(c.tool->gestureActive);
    expectCentre(*p, 100.0f, 100.0f);
    EXPECT_TRUE(c.owner.changes.empty());
}

TEST(SxPlacementToolEdgeCases, WithoutACallbackOrPlacementsTheToolIgnoresInputAndPaintsNothing)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    // The first round has no callback, the second an owner with an empty list. Both have to behave
    // alike for drags, the rubber band, nudges, Ctrl+A and Delete.
    for (bool withCallback : { false, true })
    {
        PlacementCanvas c;
        const auto before = paintCanvas(c.canvas());
        if (! withCallback)
            c.tool->callback = nullptr;
        c.dragThrough(100.0f, 100.0f, { { 150.0f, 150.0f } });
        c.tool->rubberBandSelection = true;
        c.dragThrough(10.0f, 10.0f, { { 150.0f, 150.0f } });
        c.tool->keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
        c.tool->keyPressed(juce::KeyPress('A', juce::ModifierKeys::ctrlModifier, 0));
        c.tool->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
        // The arrow key above had nothing to move, so no burst is open and no timer starts.
        EXPECT_FALSE(c.tool->keyStateChanged(false));
        EXPECT_TRUE(c.frame.renders.empty());
        EXPECT_TRUE(c.tool->getSelectedPlacements().empty());
        const auto after = paintCanvas(c.canvas());
        EXPECT_EQ(after.getPixelAt(100, 100), before.getPixelAt(100, 100));
        EXPECT_EQ(after.getPixelAt(50, 50), before.getPixelAt(50, 50));
    }
}

// The tool's handle tolerances divide by the zoom: a zero, negative or
// non-finite zoom never reaches it, the canvas keeps the zoom it had.
TEST(SxPlacementToolEdgeCases, AZoomTheCanvasRefusesLeavesTheToolAtTheZoomItHad)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : { 0.0f, -1.0f, nan, inf })
    {
        PlacementCanvas c;
        c.canvas().setZoomAndOffsets(bad, 0.0f, 0.0f);
        EXPECT_EQ(c.canvas().getZoom(), 1.0f) << bad;
        c.owner.add(200.0f, 200.0f, 100.0f, 100.0f, true);
        // The same press as in the tolerance test: it takes the corner at zoom 1 and would be a
        // move at zoom 2, so the mode shows which zoom the tool works with.
        c.press(158.0f, 158.0f);
        EXPECT_EQ(c.tool->dragMode, SxPlacementTool::dragTopLeftCorner) << bad;
        c.release(158.0f, 158.0f);
        const auto painted = paintCanvas(c.canvas());
        EXPECT_GT(painted.getWidth(), 0) << bad;
    }
}

// One bad side is enough, as the case with a width that is not a number and a height of 100 shows.
// The placements are marked as selected, so leaving out the outline and knobs is due to their size
// alone.
TEST(SxPlacementToolEdgeCases, PlacementsWithoutAUsableSizeAreNeitherHitNorDrawn)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float w, h;
    };
    for (const Case& k : { Case { "zero", 0.0f, 0.0f }, Case { "not a number", nan, 100.0f },
                           Case { "infinite", inf, inf } })
    {
        PlacementCanvas c;
        const auto before = paintCanvas(c.canvas());
        auto* p = c.owner.add(100.0f, 100.0f, k.w, k.h, true);
        c.press(100.0f, 100.0f);
        EXPECT_EQ(c.tool->dragMode, SxPlacementTool::dragIdle) << k.what;
        c.drag(120.0f, 120.0f);
        c.release(120.0f, 120.0f);
        expectCentre(*p, 100.0f, 100.0f);
        const auto after = paintCanvas(c.canvas());
        // The centre, a corner and a right edge midpoint of a 100 x 100 placement: the spots where
        // knobs would show if one were drawn.
        for (auto point : { juce::Point<int>(100, 100), juce::Point<int>(50, 50), juce::Point<int>(150, 100) })
            EXPECT_EQ(after.getPixelAt(point.x, point.y), before.getPixelAt(point.x, point.y)) << k.what;
    }
}

//==============================================================================
TEST(SxPlacementToolPainting, ASelectedPlacementShowsItsOutlineAndKnobs)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    const auto picture = paintCanvas(c.canvas());
    // Knob centres: corners, centre and edge midpoints.
    for (auto k : { juce::Point<int>(50, 50), juce::Point<int>(150, 150), juce::Point<int>(100, 100),
                    juce::Point<int>(100, 50), juce::Point<int>(150, 100) })
        expectChannels(picture.getPixelAt(k.x, k.y), 255, 255, 255, 6, "knob centre");
    // 5.5 px out from the centre knob: the grey rim.
    expectChannels(picture.getPixelAt(105, 100), 128, 128, 128, 12, "knob rim");
    // The outline on the top edge between two knobs.
    expectChannels(picture.getPixelAt(75, 49), 255, 255, 255, 6, "outline");
    expectChannels(picture.getPixelAt(75, 50), 255, 255, 255, 6, "outline");
    // Well inside the placement the image shows.
    expectChannels(picture.getPixelAt(80, 80), 60, 60, 60, 2, "inside");
}

TEST(SxPlacementToolPainting, HandleButtonsSitOverTheTopEdge)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    PlacementCanvas c;
    auto* p = c.owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    auto position = [&c, p](int button)
    {
        const SxPoint b = c.tool->getHandleButtonPosition(p, button);
        return juce::Point<float>(b.x, b.y);
    };
    c.tool->closeButtonEnabled = true;
    // A close button on its own sits 24 px above the middle of the top edge, (100, 50).
    EXPECT_EQ(position(SxPlacementTool::closeButtonIndex), juce::Point<float>(100.0f, 26.0f));
    c.tool->editButtonEnabled = true;
    // With a second button enabled they spread around that middle at the same 24 px: close to the
    // right, edit to the left, clone below. The close button thus moves, so its position must be
    // asked for and not kept.
    EXPECT_EQ(position(SxPlacementTool::closeButtonIndex), juce::Point<float>(124.0f, 50.0f));
    EXPECT_EQ(position(SxPlacementTool::editButtonIndex), juce::Point<float>(76.0f, 50.0f));
    EXPECT_EQ(position(SxPlacementTool::cloneButtonIndex), juce::Point<float>(100.0f, 74.0f));

    // A press on the close button reports it on release, with its code.
    struct CloseOwner : RecordingOwner
    {
        void closeButtonClicked(SxPlacementTool*, SxPlacement* placement, int code) override
        {
            closed = placement;
            closeCode = code;
        }
        SxPlacement* closed = nullptr;
        int closeCode = 0;
    } owner;
    auto* q = owner.add(100.0f, 100.0f, 100.0f, 100.0f, true);
    c.tool->callback = &owner;
    // Leaves the close button alone again, which puts it back at (100, 26) for the click.
    c.tool->editButtonEnabled = false;
    c.click(100.0f, 26.0f);
    EXPECT_EQ(owner.closed, q);
    // The code handed to the owner is the drag mode of the button, not the button index used for
    // the positions.
    EXPECT_EQ(owner.closeCode, SxPlacementTool::dragCloseButton);
    // Must come before the local owner ends, as the canvas and its tool outlive it.
    c.tool->callback = &c.owner;
}

TEST(SxPlacementToolPainting, RubberBandAndGroupColours)
{
    SKIP_PLACEMENT_TEST_WITHOUT_DISPLAY();
    {
        GroupCanvas c;
        c.tool->rubberBandSelection = true;
        // Empty canvas: both members end at y 149. The band has to start off the placements, and
        // the pixel is read before the release, while the band is still open.
        c.press(400.0f, 300.0f);
        c.drag(500.0f, 400.0f);
        // A third of the way from 60 to white.
        expectChannels(c.pixelAt(450, 350), 125, 125, 125, 3, "rubber band");
        c.release(500.0f, 400.0f);
    }
    {
        GroupCanvas c;
        c.selectBoth();
        const auto picture = paintCanvas(c.canvas());
        // A member's right edge (x 150): black at 65, then white at 165.
        expectChannels(picture.getPixelAt(150, 100), 181, 181, 181, 5, "member outline");
        // The frame's top edge (y 49.5) where no member runs: dark under, white line on top.
        expectChannels(picture.getPixelAt(200, 48), 52, 52, 52, 4, "frame under");
        expectChannels(picture.getPixelAt(200, 49), 231, 231, 231, 5, "frame line");
    }
}
