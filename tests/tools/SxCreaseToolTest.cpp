// The crease tool on a real canvas in a real window: drawing lines, pausing,
// the delete, clone and edit buttons, simple mode, the call-out editor, and
// owners whose two lists differ in length; and the stored crease description
// the tool edits.
#include "tools/SxCreaseTool.h"

#include "core/SxPropertySet.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxLabelSegmentController.h"
#include "ui/kit/SxLabelTwoSliders.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class CreaseRenderFrame : public BrushTestFrame
{
public:
    void renderRegion(const SxRect& rect, bool quick) override
    {
        // Counts full and quick renders alike, then passes the call on so the frame still behaves
        // as usual.
        ++renders;
        BrushTestFrame::renderRegion(rect, quick);
    }
    // A preview render said to run, beside the frame's own.
    bool isPreviewRendering() const noexcept override
    {
        return previewRenderRunning || BrushTestFrame::isPreviewRendering();
    }
    int renders = 0;
    bool previewRenderRunning = false;
};

// The owner of the lines: records every call.
class CreaseOwner : public SxCreaseToolCallback
{
public:
    // Both lists are handed out by reference, so the tool edits these vectors directly. A
    // reference to an element held by a test is valid only until a line is added or removed.
    std::vector<SxSegment>& getSegments() override { return segments; }
    std::vector<SxCreaseData>& getCreases() override { return creases; }
    void initCreaseData(SxCreaseData& crease) override
    {
        ++initCalls;
        // A depth set here marks a description as one the owner initialised, which tests use to
        // tell it from a copied one.
        crease.depth = newDepth;
    }
    void creasesChanged(int index) override { changes.push_back(index); }
    void segmentSelected(int index) override { selections.push_back(index); }

    // With described set to false the line gets no entry in the second list, which makes the two
    // lists differ in length. Descriptions belong to lines by index, so undescribed lines must be
    // added last.
    void add(float x1, float y1, float x2, float y2, bool described = true)
    {
        segments.emplace_back(SxPoint(x1, y1), SxPoint(x2, y2));
        segments.back().updateDirection();
        if (described)
            creases.emplace_back();
    }
    // Forgets the recorded calls and leaves the lines and descriptions as they are.
    void clear()
    {
        initCalls = 0;
        changes.clear();
        selections.clear();
    }

    std::vector<SxSegment> segments;
    std::vector<SxCreaseData> creases;
    int initCalls = 0;
    float newDepth = 0.3f;
    std::vector<int> changes, selections;
};

// An 800 x 600 image at zoom 1 with the view at the image origin, the tool
// current with the recording owner.
struct CreaseCanvas
{
    CreaseCanvas() { setUp({}); }
    explicit CreaseCanvas(const std::function<void(CreaseOwner&)>& fill) { setUp(fill); }
    void setUp(const std::function<void(CreaseOwner&)>& fill)
    {
        window = std::make_unique<TestMainWindow>(frame);
        image = makeRaster(800, 600, packColour(60, 60, 60, 255));
        canvas().setImage(image.get());
        // At zoom 1 without offsets, image and canvas coordinates agree, so the tests can use one
        // set of numbers for lines and pointer positions.
        canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
        // The lines go in before the tool exists, so that activation already finds a line to
        // select.
        if (fill)
            fill(owner);
        tool = std::make_unique<SxCreaseTool>("creaseTool", juce::Image(), juce::Image(), juce::Image(), &owner);
        frame.setCurrentTool(tool.get());
        pointers = std::make_unique<CanvasPointers>(*window);
        // Work queued by the activation runs now, so that the two resets below also discard the
        // calls it causes and each test counts from zero.
        testloop::runPostedMessages();
        owner.clear();
        frame.renders = 0;
    }
    ~CreaseCanvas()
    {
        // The tool leaves the frame before it is destroyed, so the frame never holds a pointer to
        // a dead tool. The pointers, made from the window, go before the window does.
        frame.setCurrentTool(nullptr);
        tool.reset();
        pointers.reset();
        window.reset();
    }

    GenericAppDocument& canvas() { return frame.getDocument(); }
    void press(juce::Point<float> p) { pointers->press(0, canvas(), p); }
    void drag(juce::Point<float> p) { pointers->drag(0, canvas(), p); }
    void release(juce::Point<float> p)
    {
        pointers->release(0, canvas(), p);
        // The pause sets this gesture apart in time from the next one, so tests can put presses
        // and clicks in direct succession.
        pointers->pause(700);
    }
    void click(juce::Point<float> p)
    {
        press(p);
        release(p);
    }
    // Useful only while the button is shown, because a hidden button has an empty rectangle. The
    // position belongs to the selected line, so it is asked for anew at each use.
    juce::Point<float> button(int kind) { return tool->getButtonHitRect(kind).getCentre(); }

    TemporaryHome home;
    CreaseRenderFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr image;
    CreaseOwner owner;
    std::unique_ptr<SxCreaseTool> tool;
    std::unique_ptr<CanvasPointers> pointers;
};

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in;
// inside a helper it would leave just the helper and the test would run on.
#define SKIP_CREASE_TEST_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"

void oneCreaseLine(CreaseOwner& o) { o.add(300.0f, 300.0f, 500.0f, 300.0f); }

void expectCreaseEnds(const SxSegment& s, float x1, float y1, float x2, float y2)
{
    // The tolerance of 0.02 leaves room for the 0.01 by which the end of a horizontal line is
    // nudged.
    EXPECT_NEAR(s.mPt1.x, x1, 0.02f);
    EXPECT_NEAR(s.mPt1.y, y1, 0.02f);
    EXPECT_NEAR(s.mPt2.x, x2, 0.02f);
    EXPECT_NEAR(s.mPt2.y, y2, 0.02f);
}

// Searches depth first, beginning with the root itself, and returns the first match. A null root
// or an unknown name gives null, so callers can pass editor content that may not exist.
juce::Component* findCreaseControl(juce::Component* root, const juce::String& name)
{
    if (root == nullptr)
        return nullptr;
    if (root->getName() == name)
        return root;
    for (auto* child : root->getChildren())
        if (auto* found = findCreaseControl(child, name))
            return found;
    return nullptr;
}

juce::StringArray creaseControlNames(const SxCreaseTool& tool)
{
    juce::StringArray names;
    // Null entries are left out, so the names keep the order of the controls but not necessarily
    // their indices.
    for (auto& c : tool.getEditorControls())
        if (c != nullptr)
            names.add(c->getName());
    return names;
}

// Samples every third pixel across and down, which is fast but can miss a difference one or two
// pixels wide. The loops follow the size of the first image and the sizes themselves are not
// compared, so both should come from the same canvas.
bool sameCreasePaint(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
} // namespace

//==============================================================================
TEST(SxCreaseDescription, ALoadedDescriptionsNoiseIsANewOnesAndStoresTheEightKeys)
{
    SxCreaseData changed;
    changed.creaseType = 0;
    changed.depth = 0.7f;
    changed.seed = 12;
    // Preparing with seed 12 takes the noise away from its initial state before saving, so that a
    // load which carried the seed over into the noise would differ from a new description below.
    changed.prepare(SxSegment(SxPoint(0, 0), SxPoint(40, 10)), changed.seed);
    SxPropertySet parent;
    changed.saveToPropertySet(parent, "crease");

    // The description is stored as one string of plist XML under the given key, so it has to be
    // parsed before its own keys can be counted.
    const auto xml = SxPropertySet::parseXmlText(parent.getValue("crease"));
    ASSERT_NE(xml, nullptr);
    SxPropertySet stored;
    stored.fromPlistXml(*xml);
    EXPECT_EQ(stored.getAllProperties().size(), 8);

    SxCreaseData loaded;
    loaded.loadFromPropertySet(parent, "crease");
    EXPECT_EQ(loaded.depth, 0.7f);
    const SxCreaseData fresh;
    // The seed stored with the description does not reach the noise on loading: it keeps the
    // construction seed, not 12. The loop confirms this by comparing values, at whole and
    // fractional positions alike.
    EXPECT_EQ(loaded.noise.getSeed(), SxCreaseData::noiseConstructionSeed);
    for (float x : { 1.5f, 37.0f, 512.25f })
        EXPECT_EQ(loaded.noise.evaluate(x, x * 0.25f), fresh.noise.evaluate(x, x * 0.25f)) << x;
}

//==============================================================================
TEST(SxCreaseToolLines, ADragFromEmptyCanvasAppendsASelectedLineWithItsDescription)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c(oneCreaseLine);
    c.press({ 100.0f, 100.0f });
    // This step is about 7.1 px from the press, below the 10 px a new line needs, so the list must
    // not have grown yet.
    c.drag({ 105.0f, 105.0f });
    EXPECT_EQ(c.owner.segments.size(), 1u) << "not yet 10 px";
    // The first step past the threshold creates the line and the later ones move its second end. A
    // tool that appended on each step would leave more than two lines.
    for (float step : { 120.0f, 160.0f, 200.0f })
        c.drag({ step, 150.0f });
    c.release({ 200.0f, 150.0f });

    ASSERT_EQ(c.owner.segments.size(), 2u);
    ASSERT_EQ(c.owner.creases.size(), 2u);
    EXPECT_EQ(c.owner.initCalls, 1);
    EXPECT_EQ(c.owner.creases[1].depth, 0.3f) << "the owner's description";
    expectCreaseEnds(c.owner.segments[1], 100.0f, 100.0f, 200.0f, 150.0f);
    EXPECT_EQ(c.tool->getSelectedIndex(), 1);
    EXPECT_EQ(c.owner.selections.back(), 1);
    // One report for the entire gesture, with the new line's index, although several drag steps
    // changed the line.
    EXPECT_EQ(c.owner.changes, std::vector<int>({ 1 })) << "the release reports the drawn end";
    EXPECT_EQ(c.frame.renders, 0) << "no drag step renders";
}

TEST(SxCreaseToolLines, DraggingAnEndOrTheMiddleMovesTheLine)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        juce::Point<float> from, to;
        float x1, y1, x2, y2;
    };
    const Case cases[] = {
        { "first end", { 300.0f, 300.0f }, { 320.0f, 250.0f }, 320.0f, 250.0f, 500.0f, 300.0f },
        { "second end", { 500.0f, 300.0f }, { 480.0f, 350.0f }, 300.0f, 300.0f, 480.0f, 350.0f },
        { "middle", { 400.0f, 300.0f }, { 430.0f, 340.0f }, 330.0f, 340.0f, 530.0f, 340.0f },
    };
    for (const auto& k : cases)
    {
        CreaseCanvas c(oneCreaseLine);
        c.press(k.from);
        // The halfway step shows whether offsets are counted twice: the middle case moves by (15,
        // 20) here and must still total (30, 40) at the end.
        c.drag((k.from + k.to) * 0.5f);
        c.drag(k.to);
        c.release(k.to);
        expectCreaseEnds(c.owner.segments[0], k.x1, k.y1, k.x2, k.y2);
        EXPECT_EQ(c.owner.changes, std::vector<int>({ 0 })) << k.what;
        EXPECT_EQ(c.frame.renders, 0) << k.what;
    }
}

TEST(SxCreaseToolLines, AClickOnEmptyCanvasPausesUntilTheNextClickOrActivation)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c(oneCreaseLine);
    const auto drawn = paintCanvas(c.canvas());
    // 200 px below the line and left of its end, so the click grabs nothing and starts no line,
    // which is what pauses the tool.
    c.click({ 100.0f, 500.0f });
    ASSERT_TRUE(c.tool->isPaused());
    const auto paused = paintCanvas(c.canvas());
    EXPECT_FALSE(sameCreasePaint(drawn, paused));
    // (400, 300) is the line's midpoint and (100, 100) is bare image. Equal colours there mean
    // that the line is gone from the picture, not just drawn differently.
    EXPECT_EQ(paused.getPixelAt(400, 300), paused.getPixelAt(100, 100)) << "nothing painted over the image";
    c.owner.clear();
    // A press on the line's end would grab it; paused, it only resumes.
    c.press({ 300.0f, 300.0f });
    c.drag({ 250.0f, 250.0f });
    c.release({ 250.0f, 250.0f });
    expectCreaseEnds(c.owner.segments[0], 300.0f, 300.0f, 500.0f, 300.0f);
    // The press that resumes is used up by resuming: the drag after it moves no line and reports
    // no change.
    EXPECT_FALSE(c.tool->isPaused());
    EXPECT_TRUE(c.owner.changes.empty());

    c.click({ 100.0f, 500.0f });
    ASSERT_TRUE(c.tool->isPaused());
    // Leaving and returning to the tool is the other way out of the pause, and it selects the
    // first line again.
    c.frame.setCurrentTool(nullptr);
    c.frame.setCurrentTool(c.tool.get());
    EXPECT_FALSE(c.tool->isPaused());
    EXPECT_EQ(c.tool->getSelectedIndex(), 0);
}

TEST(SxCreaseToolLines, WhileThePreviewRendersTheLinesShowUnlessToldNotTo)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c(oneCreaseLine);
    EXPECT_TRUE(c.tool->paintWhileRendering);
    const auto idle = paintCanvas(c.canvas());
    // The flag alone is enough, because each paintCanvas() call draws the canvas anew and the tool
    // asks the frame while painting.
    c.frame.previewRenderRunning = true;
    EXPECT_TRUE(sameCreasePaint(paintCanvas(c.canvas()), idle)) << "drawn while the preview renders";
    c.tool->paintWhileRendering = false;
    const auto rendering = paintCanvas(c.canvas());
    EXPECT_EQ(rendering.getPixelAt(400, 300), rendering.getPixelAt(100, 100)) << "nothing painted over the image";
    c.frame.previewRenderRunning = false;
    EXPECT_TRUE(sameCreasePaint(paintCanvas(c.canvas()), idle)) << "drawn again once it has finished";
}

TEST(SxCreaseToolLines, APressNearAnotherLineSelectsIt)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c([](CreaseOwner& o) {
        o.add(100.0f, 100.0f, 300.0f, 100.0f);
        o.add(100.0f, 400.0f, 300.0f, 400.0f);
    });
    // 20 px from the second line and 320 from the first, so the press is near enough to select
    // without lying on the line.
    c.press({ 200.0f, 420.0f });
    EXPECT_EQ(c.tool->getSelectedIndex(), 1);
    EXPECT_EQ(c.tool->getDragMode(), SxCreaseTool::dragOtherLineSelected);
    c.release({ 200.0f, 420.0f });
    // Selecting another line counts as a hit, so unlike a click on empty canvas this release must
    // not pause the tool.
    EXPECT_FALSE(c.tool->isPaused());
    EXPECT_EQ(c.owner.selections, std::vector<int>({ 1 }));
}

//==============================================================================
TEST(SxCreaseToolButtons, ButtonsSitAboveTheMidpoint)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c(oneCreaseLine);
    struct Case
    {
        bool editFlag;
        int kind;
        juce::Point<float> centre;
        bool shown;
    };
    const Case cases[] = {
        { true, SxCreaseTool::deleteButton, { 400.0f, 272.0f }, true },
        { true, SxCreaseTool::cloneButton, { 425.0f, 288.0f }, true },
        { true, SxCreaseTool::editButton, { 375.0f, 288.0f }, true },
        { false, SxCreaseTool::deleteButton, { 375.0f, 288.0f }, true },
        { false, SxCreaseTool::cloneButton, { 425.0f, 288.0f }, true },
        { false, SxCreaseTool::editButton, { 0.0f, 0.0f }, false },
    };
    for (const auto& k : cases)
    {
        c.tool->editButtonShown = k.editFlag;
        const auto hit = c.tool->getButtonHitRect(k.kind);
        // A button that is not shown must have an empty hit rectangle, or a click there would
        // still trigger it.
        EXPECT_EQ(! hit.isEmpty(), k.shown) << k.kind << " flag " << k.editFlag;
        if (! k.shown)
            continue;
        // 22 px from centre - 11 to centre + 10, grown by 3; the horizontal
        // line's end is nudged by 0.01.
        EXPECT_NEAR(hit.getX(), k.centre.x - 14.0f, 0.01f) << k.kind;
        EXPECT_NEAR(hit.getY(), k.centre.y - 14.0f, 0.01f) << k.kind;
        EXPECT_EQ(hit.getWidth(), 28.0f);
        EXPECT_EQ(hit.getHeight(), 28.0f);
    }
}

TEST(SxCreaseToolButtons, CloneAppendsTheMovedLineWithACopyOfItsDescription)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c(oneCreaseLine);
    // Values unlike the owner's initial depth of 0.3 make it visible that the clone copies this
    // description and does not ask for a new one.
    c.owner.creases[0].depth = 0.8f;
    c.owner.creases[0].creaseType = 0;
    c.click(c.button(SxCreaseTool::cloneButton));
    ASSERT_EQ(c.owner.segments.size(), 2u);
    ASSERT_EQ(c.owner.creases.size(), 2u);
    // The clone is shifted by 50 px both ways, so 300, 300 to 500, 300 becomes 350, 350 to 550,
    // 350 and does not hide the original.
    expectCreaseEnds(c.owner.segments[1], 350.0f, 350.0f, 550.0f, 350.0f);
    EXPECT_EQ(c.owner.creases[1].depth, 0.8f);
    EXPECT_EQ(c.owner.creases[1].creaseType, 0);
    EXPECT_EQ(c.owner.initCalls, 0);
    EXPECT_EQ(c.tool->getSelectedIndex(), 1);
    EXPECT_EQ(c.owner.changes, std::vector<int>({ 1 }));
}

TEST(SxCreaseToolButtons, DeleteRemovesTheLineAndItsDescriptionAndSelectsTheLast)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c([](CreaseOwner& o) {
        o.add(100.0f, 100.0f, 300.0f, 100.0f);
        o.add(100.0f, 300.0f, 300.0f, 300.0f);
        o.add(100.0f, 500.0f, 300.0f, 500.0f);
    });
    // Marks the last description, so the test can see that it moves down together with its line.
    c.owner.creases[2].depth = 0.9f;
    // 10 px below the first line, which makes it the selected one and places the delete button
    // above it.
    c.click({ 200.0f, 110.0f });
    ASSERT_EQ(c.tool->getSelectedIndex(), 0);
    c.owner.clear();
    c.click(c.button(SxCreaseTool::deleteButton));
    ASSERT_EQ(c.owner.segments.size(), 2u);
    ASSERT_EQ(c.owner.creases.size(), 2u);
    // The lines after the deleted one move down by one index, so the second is now at 0. The
    // description marked 0.9 moves from 2 to 1 in step with its line.
    expectCreaseEnds(c.owner.segments[0], 100.0f, 300.0f, 300.0f, 300.0f);
    EXPECT_EQ(c.owner.creases[1].depth, 0.9f);
    // The new last index is selected, not the neighbour of the deleted line. The same index, valid
    // in the shortened list, is what both reports carry.
    EXPECT_EQ(c.tool->getSelectedIndex(), 1);
    EXPECT_EQ(c.owner.selections, std::vector<int>({ 1 }));
    EXPECT_EQ(c.owner.changes, std::vector<int>({ 1 }));
}

TEST(SxCreaseToolButtons, SimpleModeDrawsAndHitsNoButtonAndPicksTheLineWithinTheRadius)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c(oneCreaseLine);
    const auto withButtons = paintCanvas(c.canvas());
    c.tool->simpleMode = true;
    const auto simple = paintCanvas(c.canvas());
    for (int kind : { SxCreaseTool::deleteButton, SxCreaseTool::cloneButton, SxCreaseTool::editButton })
        EXPECT_TRUE(c.tool->getButtonHitRect(kind).isEmpty()) << kind;
    // The position is written out, because in simple mode the tool returns an empty rectangle for
    // the button.
    const auto clone = juce::Point<int>(425, 288);
    EXPECT_NE(withButtons.getPixelAt(clone.x, clone.y), simple.getPixelAt(clone.x, clone.y));
    EXPECT_EQ(simple.getPixelAt(clone.x, clone.y), simple.getPixelAt(100, 100));

    // 24 px from the line: within r = 25 at zoom 1.
    c.press({ 350.0f, 276.0f });
    // Simple mode picks up the whole line at this distance, even though the press is well off the
    // line itself.
    EXPECT_EQ(c.tool->getDragMode(), SxCreaseTool::dragWholeLine);
    c.release({ 350.0f, 276.0f });
    c.click({ 425.0f, 288.0f - 30.0f });
    EXPECT_EQ(c.owner.segments.size(), 1u);
}

//==============================================================================
TEST(SxCreaseToolEditor, TheEditButtonOpensOneModalEditorShowingTheDescription)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c(oneCreaseLine);
    // A reference into the owner's list: the slider change at the end must arrive in this very
    // element, and nothing in between may add or remove lines.
    auto& crease = c.owner.creases[0];
    crease.creaseType = 0;
    crease.wayUp = 1;
    crease.depth = 0.4f;
    crease.unevenness = 0.1f;
    crease.width = 0.6f;
    // Press and release are separate here to show that pressing the button does not open the
    // editor yet.
    c.press(c.button(SxCreaseTool::editButton));
    EXPECT_EQ(c.tool->getCallOutBox(), nullptr) << "the release opens it";
    c.release(c.button(SxCreaseTool::editButton));

    auto* box = c.tool->getCallOutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "SegmentEditCalloutBox");
    EXPECT_TRUE(box->isCurrentlyModal(false));
    EXPECT_EQ(box->getBackgroundOpacity(), 0.75f);
    int boxes = 0;
    // Counts the boxes among the frame's direct children, so a second editor opened by the same
    // click would be noticed.
    for (auto* child : c.frame.getChildren())
        boxes += child->getName() == "SegmentEditCalloutBox" ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    auto* content = c.tool->getEditorContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getWidth(), 250);
    EXPECT_EQ(content->getHeight(), 220);
    EXPECT_EQ(creaseControlNames(*c.tool),
              juce::StringArray({ "bulbStyleSegment", "foldDirection", "depthSlider", "crinkleSlider", "widthSlider" }));

    // Both lookups give null when the name is missing or the control has another type, since
    // dynamic_cast passes a null pointer through.
    auto segment = [&](const char* name) {
        return dynamic_cast<SxLabelSegmentController*>(findCreaseControl(content, name));
    };
    auto slider = [&](const char* name) { return dynamic_cast<SxSlider*>(findCreaseControl(content, name)); };
    ASSERT_NE(segment("bulbStyleSegment"), nullptr);
    EXPECT_EQ(segment("bulbStyleSegment")->getSelectedIndex(), 0);
    EXPECT_EQ(segment("bulbStyleSegment")->getSegmentsAsText(), "Crease,Fold");
    EXPECT_EQ(segment("foldDirection")->getSelectedIndex(), 1);
    EXPECT_EQ(segment("foldDirection")->getSegmentsAsText(), "Down,Up");
    // The descriptions hold floats and the sliders doubles, so 0.4 does not survive the conversion
    // exactly and needs a small tolerance.
    EXPECT_NEAR(slider("depthSlider")->getSlider()->getValue(), 0.4, 1e-6);
    EXPECT_NEAR(slider("crinkleSlider")->getSlider()->getValue(), 0.1, 1e-6);
    EXPECT_NEAR(slider("widthSlider")->getSlider()->getValue(), 0.6, 1e-6);

    c.owner.clear();
    // With a synchronous notification the listeners run inside setValue(), so the new depth and
    // the report can be checked on the next line without running the message loop.
    slider("depthSlider")->getSlider()->setValue(0.7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(crease.depth, 0.7f);
    EXPECT_EQ(c.owner.changes, std::vector<int>({ 0 }));
}

TEST(SxCreaseToolEditor, NearTheFramesBottomTheBoxPointsAboveTheLine)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        float y;
        bool above;
    };
    for (const Case& k : { Case { 300.0f, false }, Case { 550.0f, true } })
    {
        CreaseCanvas c([&](CreaseOwner& o) { o.add(300.0f, k.y, 500.0f, k.y); });
        c.tool->openEditor(0);
        ASSERT_NE(c.tool->getCallOutBox(), nullptr);
        // The canvas lies 40 px down the frame.
        const int x = 400, y = (int) k.y + 40;
        // Checks the numbers the case depends on: the line's y in the frame, a 20 px gap and 220
        // px of content. For y = 300 that is 340 + 240 = 580, which must fit the frame; for 550 it
        // is 590 + 240 = 830, which must not.
        EXPECT_EQ(y + 20 + 220 >= c.frame.getHeight(), k.above);
        // The target is a 5 px square at the line's midpoint, 20 px below or above the line: (399,
        // 360) in the first case and (399, 570) in the second.
        EXPECT_EQ(c.tool->getCallOutBox()->getTargetArea(),
                  juce::Rectangle<int>(x - 1, k.above ? y - 20 : y + 20, 5, 5))
            << k.y;
    }
}

TEST(SxCreaseToolEditor, DismissalAndDestructionFreeTheEditor)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    {
        CreaseCanvas c(oneCreaseLine);
        c.tool->openEditor(0);
        // A SafePointer turns null when its component is deleted, so it tells a freed editor from
        // one that the tool has merely let go of.
        juce::Component::SafePointer<juce::Component> content(c.tool->getEditorContent());
        ASSERT_NE(c.tool->getCallOutBox(), nullptr);
        // Hiding the box is enough to dismiss it, and the checks follow directly because the
        // editor is freed within this call.
        c.tool->getCallOutBox()->setVisible(false);
        EXPECT_EQ(c.tool->getCallOutBox(), nullptr);
        EXPECT_EQ(content.getComponent(), nullptr);
        EXPECT_TRUE(c.tool->getEditorControls().empty());
        EXPECT_TRUE(c.owner.changes.empty()) << "a dismissal is no change";
    }
    {
        CreaseCanvas c(oneCreaseLine);
        c.tool->openEditor(0);
        juce::Component::SafePointer<juce::Component> box(c.tool->getCallOutBox());
        juce::Component::SafePointer<juce::Component> content(c.tool->getEditorContent());
        c.frame.setCurrentTool(nullptr);
        // The tool goes while its editor is still open, so its destructor has to free the box and
        // the content. A box left modal would keep blocking input to the rest of the window.
        c.tool.reset();
        EXPECT_EQ(box.getComponent(), nullptr);
        EXPECT_EQ(content.getComponent(), nullptr);
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

TEST(SxCreaseToolEditor, HidingTheWindowClosesTheEditorAndEndsItsModalState)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c(oneCreaseLine);
    c.tool->openEditor(0);
    juce::Component::SafePointer<juce::Component> box(c.tool->getCallOutBox());
    juce::Component::SafePointer<juce::Component> content(c.tool->getEditorContent());
    ASSERT_NE(box.getComponent(), nullptr);
    // Hiding the window dismisses the box from inside the visibility report
    // of the window, which goes on to its other listeners once the box is
    // freed (the sanitized pass sees any touch of the freed box).
    c.window->setVisible(false);
    EXPECT_EQ(c.tool->getCallOutBox(), nullptr);
    EXPECT_TRUE(c.tool->getEditorControls().empty());
    EXPECT_EQ(box.getComponent(), nullptr);
    EXPECT_EQ(content.getComponent(), nullptr);
    // The modal state must end together with the box; otherwise the window would come back unable
    // to take input.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    c.window->setVisible(true);
}

TEST(SxCreaseToolEditor, LowContentGetsTheCompactForm)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        int height;
        juce::StringArray controls;
    };
    const Case cases[] = {
        { 149, { "bulbStyleSegment", "foldDirection", "outlineSmoothingStrengthAndWidthSlider" } },
        { 150, { "bulbStyleSegment", "foldDirection", "depthSlider", "crinkleSlider", "widthSlider" } },
    };
    for (const auto& k : cases)
    {
        CreaseCanvas c(oneCreaseLine);
        c.owner.creases[0].unevenness = 0.45f;
        // This content belongs to the test, not to the tool, and is destroyed before the canvas.
        // The tool must therefore be gone by the end of this block, while its controls can still
        // be removed from it.
        SxLayoutComponent content(false, false);
        content.setSize(250, k.height);
        c.tool->setEditorContent(&content);
        c.tool->buildEditorControls(0);
        EXPECT_EQ(creaseControlNames(*c.tool), k.controls) << k.height;
        // Null for the full form, which has no such control, so the checks inside run for the
        // compact form alone.
        if (auto* three = dynamic_cast<SxLabelThreeSliders*>(
                findCreaseControl(&content, "outlineSmoothingStrengthAndWidthSlider")))
        {
            const auto sliders = three->getSliders();
            ASSERT_EQ(sliders.size(), 3);
            // The second slider shows the unevenness and the third, moved below, writes the width,
            // which ties the order of the sliders to the fields they edit.
            EXPECT_NEAR(sliders[1]->getValue(), 0.45, 1e-6);
            c.owner.clear();
            sliders[2]->setValue(0.9, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ(c.owner.creases[0].width, 0.9f);
            EXPECT_EQ(c.owner.changes, std::vector<int>({ 0 }));
        }
        c.frame.setCurrentTool(nullptr);
        c.tool.reset();
        EXPECT_EQ(findCreaseControl(&content, "bulbStyleSegment"), nullptr) << "the tool's controls go with it";
    }
}

//==============================================================================
TEST(SxCreaseToolDamagedLists, DescriptionsAreUsedOnlyWhereTheyExist)
{
    SKIP_CREASE_TEST_WITHOUT_DISPLAY();
    CreaseCanvas c([](CreaseOwner& o) {
        o.add(100.0f, 100.0f, 300.0f, 100.0f);
        // The second line has no description, so index 1 is valid in the list of lines and past
        // the end of the list of descriptions.
        o.add(100.0f, 300.0f, 300.0f, 300.0f, false);
    });
    c.click({ 200.0f, 310.0f });
    ASSERT_EQ(c.tool->getSelectedIndex(), 1);

    // The button is shown for this line as well, so the check for a description has to happen when
    // the editor is about to open.
    c.click(c.button(SxCreaseTool::editButton));
    EXPECT_EQ(c.tool->getCallOutBox(), nullptr) << "no description to edit";

    c.click(c.button(SxCreaseTool::cloneButton));
    EXPECT_EQ(c.owner.initCalls, 1) << "the clone asks for a description";
    // Before the clone there were two lines and one description. Each list gained one entry, so
    // they still differ by one afterwards.
    EXPECT_EQ(c.owner.segments.size(), 3u);
    EXPECT_EQ(c.owner.creases.size(), 2u);

    // Deletion works from the end: index 2 has a line but no description, so the lists stand at
    // two and two. Index 1 then exists in both, which leaves one and one.
    c.tool->deleteSegment(2);
    c.tool->deleteSegment(1);
    EXPECT_EQ(c.owner.segments.size(), 1u);
    EXPECT_EQ(c.owner.creases.size(), 1u);
    // An index past the end of the list is ignored and removes nothing.
    c.tool->deleteSegment(5);
    EXPECT_EQ(c.owner.segments.size(), 1u);
}
