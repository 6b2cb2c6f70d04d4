/*
 * Checks the add-on that stores brush strokes as lists of points, and its variant with an effect
 * panel. While a stroke is painted its points collect in a current stroke and in a pending list
 * that live rendering takes; the release turns it into a finished stroke. The tests compare the
 * render modes with each other, and follow inverting, filling, clearing, scaling, size keys,
 * sliders and stored settings. Size and opacity are static and shared by all add-ons, so a test
 * that sets them directly has to tell the add-on before its tools follow. Most tests need a
 * display, because the tools are real components.
 */
#include "AddonTestCanvas.h"

#include "core/SxPropertySet.h"
#include "imaging/strokes/SxStrokeRenderer.h"
#include "tools/SxBrushLineTool.h"
#include "tools/addons/BrushPointListAddonEffectUI.h"
#include "ui/kit/SxLabelSliderPro.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxProBrushSizeSlider.h"
#include "ui/kit/SxSlider.h"

#include <gtest/gtest.h>

namespace pointListAddonTest
{
#define SKIP_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"

// What a chained owner hears after the add-on.
class ChainedRecorder : public SxBrushLineToolCallback
{
public:
    // Keeps only the first of the two points, which is enough to count the dabs and see where they
    // fell.
    void drawLineSegment(SxTool*, const SxPoint& p, const SxPoint&, SxBrush*, bool) override { dabs.push_back(p); }
    void strokeCompleted(SxTool*, const SxPointList& points) override { lists.push_back(points); }
    SxPointList dabs;
    std::vector<SxPointList> lists;
};

// Builds a stroke without any painting. Style 0 paints and style 1 erases; the point list may be
// empty.
SxStroke strokeOf(std::initializer_list<SxPoint> points, int style, float diameter = 30.0f)
{
    SxStroke stroke(SxPointList(points), 0, 1.0f);
    stroke.diameter = diameter;
    stroke.strokeStyle = style;
    return stroke;
}

// Reduces the strokes to their styles in list order, so an inversion can be compared in one step.
std::vector<int> stylesOf(const SxStrokeList& strokes)
{
    std::vector<int> styles;
    for (const auto& s : strokes)
        styles.push_back(s.strokeStyle);
    return styles;
}

// A point-list add-on on the canvas's layer with its controls built.
struct PointListCanvas : AddonCanvas
{
    explicit PointListCanvas(int filled = 0)
    {
        // The layer's add-on list owns the add-on; the two raw pointers kept here only borrow it.
        // The layer needs its pointer before the first stroke, or its renders would draw nothing.
        addon = new BrushPointListAddon(*layer, filled);
        layer->pointList = addon;
        layer->buildToolControls();
    }

    SxBrushLineTool* on() { return addon->getBrushOnTool(); }
    SxBrushLineTool* off() { return addon->getBrushOffTool(); }
    juce::Component* panelControl(SxTool* tool, const juce::String& name)
    {
        // Works only while the controls are built, since before that the tool has no panel to
        // search.
        return findNamedChild(*tool->getToolUIComponent(), name);
    }

    SharedBrushStateReset sharedState;
    BrushPointListAddon* addon = nullptr;
};
} // namespace pointListAddonTest

using namespace pointListAddonTest;

//==============================================================================
struct StyleCase
{
    const char* name;
    bool brushOff;
    // Nonzero means the mask starts at 255 and strokes cut into it.
    int filled;
    int style;
};

class BrushPointListAddonStrokes : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(BrushPointListAddonStrokes, AFinishedStrokeTakesTheSharedStyleAndTheLiveMaskMatchesARebuild)
{
    SKIP_WITHOUT_DISPLAY();
    const auto& c = GetParam();
    PointListCanvas p(c.filled);
    ChainedRecorder chained;
    p.addon->chainedCallback = &chained;
    p.addon->invalidateOnStrokeEnd = true;
    // Set after the canvas is built, because building it resets the shared values. The call with
    // no control then passes them on to the tools.
    BrushPointListAddon::sharedBrushOpacity = 0.6f;
    BrushPointListAddon::sharedBrushSize = 60.0f;
    p.addon->controlChanged(nullptr);
    // The live mask was created with 0, but a filled add-on rebuilds from 255. Both have to start
    // from the same base or the comparison at the end would fail.
    std::memset(p.layer->mask->getRowPointer(0), c.filled != 0 ? 255 : 0, 400 * 300);

    auto* tool = c.brushOff ? p.off() : p.on();
    p.stroke(tool, { 100.0f, 100.0f }, { 220.0f, 130.0f });

    const auto strokes = p.addon->getStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    const auto& s = strokes[0];
    EXPECT_FLOAT_EQ(s.opacity, 0.6f);
    EXPECT_FLOAT_EQ(s.diameter, 60.0f);
    EXPECT_FLOAT_EQ(s.softness, 1.0f);
    EXPECT_EQ(s.strokeStyle, c.style);
    EXPECT_EQ(s.colour, BrushPointListAddon::sharedStrokeColour);
    // The tool still holds its points after the release, so the stored stroke can be checked
    // against them.
    ASSERT_EQ(s.points.size(), tool->getPoints().size());
    EXPECT_GT(s.points.size(), 3u);
    EXPECT_FALSE(p.addon->isStrokeInProgress());
    EXPECT_TRUE(p.addon->getCurrentStroke().points.empty());

    // Every dab asked for its own render (the tool asks for none itself).
    EXPECT_EQ(p.frame.regionRenders.size(), s.points.size());
    // The brush is 60 wide, so a dab at (100, 100) reaches 30 each way, from 70 to 130. One more
    // pixel on each side gives 69 to 131.
    EXPECT_EQ(p.frame.regionRenders[0], SxRect(69, 69, 131, 131));
    EXPECT_EQ(chained.dabs.size(), s.points.size());
    ASSERT_EQ(chained.lists.size(), 1u);
    // One invalidation for the whole stroke, asked for by the flag set above, and not one for each
    // dab.
    EXPECT_EQ(p.layer->invalidations, 1);

    // Drawn dab by dab while painting, the mask is what the finished strokes draw.
    EXPECT_TRUE(sameAddonMask(*p.layer->mask, *p.layer->rebuildMask()));
    const uint8_t base = c.filled != 0 ? 255 : 0;
    // (160, 115) is the middle of the stroke from (100, 100) to (220, 130), while (350, 250) is
    // far beyond the brush and must keep the base value.
    EXPECT_NE(p.layer->mask->getValue(160, 115), base);
    EXPECT_EQ(p.layer->mask->getValue(350, 250), base);
}

// Painting starts from a clear mask and erasing from a filled one, since the opposite pairing
// would leave nothing to see.
INSTANTIATE_TEST_SUITE_P(Tools, BrushPointListAddonStrokes,
                         ::testing::Values(StyleCase { "BrushOnPaints", false, 0, 0 },
                                           StyleCase { "BrushOffErases", true, 1, 1 }),
                         [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

TEST(BrushPointListAddonRender, PendingPointsAreDrawnOnceAndModeThreeDrawsTheStrokeInProgressLast)
{
    SKIP_WITHOUT_DISPLAY();
    PointListCanvas p;
    // Otherwise each dab would render the layer at once, and that render would take the pending
    // points this test wants to look at.
    p.frame.onRegionRender = nullptr;   // the test draws the masks itself
    BrushPointListAddon::sharedBrushSize = 40.0f;
    p.addon->controlChanged(nullptr);

    p.stroke(p.on(), { 100.0f, 100.0f }, { 200.0f, 100.0f });
    // Holds even though nothing was rendered: finishing the stroke empties the list by itself.
    EXPECT_TRUE(p.addon->getPendingPoints().empty()) << "a finished stroke leaves no pending points";

    // A brush-off stroke in progress across the finished one.
    p.frame.setCurrentTool(p.off());
    // A press and two drags without a release keep the stroke open. It runs down x = 150 and
    // crosses the finished stroke at (150, 100).
    p.pointer->press(0, p.canvas(), { 150.0f, 60.0f });
    p.pointer->drag(0, p.canvas(), { 150.0f, 100.0f });
    p.pointer->drag(0, p.canvas(), { 150.0f, 140.0f });
    ASSERT_TRUE(p.addon->isStrokeInProgress());
    // A copy, so it stays as it is when the stroke grows further down.
    const auto current = p.addon->getCurrentStroke();
    ASSERT_GT(current.points.size(), 2u);
    EXPECT_EQ(current.strokeStyle, 1);

    auto all = filledAddonMask(400, 300, 0);
    p.addon->renderStrokes(*all, StrokeRenderMode::finishedThenCurrent);
    auto expected = filledAddonMask(400, 300, 0);
    // The expected mask comes from the finished strokes with the open one appended, drawn in list
    // order by the plain stroke renderer.
    SxStrokeList inOrder = p.addon->getStrokes();
    inOrder.push_back(current);
    renderStrokes(*expected, inOrder);
    EXPECT_TRUE(sameAddonMask(*all, *expected));
    EXPECT_EQ(all->getValue(150, 100), 0) << "the eraser came last";
    // The eraser is 40 wide and covers x from 130 to 170, so at x = 110 the first stroke must
    // still be there.
    EXPECT_GT(all->getValue(110, 100), 0);

    // Mode 3 leaves the pending points; mode 1 takes them, once.
    ASSERT_EQ(p.addon->getPendingPoints().size(), current.points.size());
    // Starts from 255 because the open stroke erases, which would not show on a clear mask.
    auto pending = filledAddonMask(400, 300, 255);
    p.addon->renderStrokes(*pending, StrokeRenderMode::pendingPoints);
    EXPECT_LT(pending->getValue(150, 100), 255);
    // Keeps the bytes after the first draw. The pending list is now empty, so drawing again must
    // change nothing, where a repeated dab could have erased further.
    const auto once = filledAddonMask(400, 300, 0);
    std::memcpy(once->getRowPointer(0), pending->getRowPointer(0), 400 * 300);
    p.addon->renderStrokes(*pending, StrokeRenderMode::pendingPoints);
    EXPECT_TRUE(sameAddonMask(*pending, *once)) << "nothing new to draw";

    // Mode 2 draws the whole stroke in progress and empties the pending points.
    p.pointer->drag(0, p.canvas(), { 150.0f, 180.0f });
    // The new drag has put points into the list that the call above emptied.
    EXPECT_FALSE(p.addon->getPendingPoints().empty());
    auto whole = filledAddonMask(400, 300, 255);
    p.addon->renderStrokes(*whole, StrokeRenderMode::currentStroke);
    // (150, 70) belongs to the part already drawn as pending points and (150, 170) to the newest
    // drag. Both being erased shows that the mode draws the stroke from its start.
    EXPECT_LT(whole->getValue(150, 70), 255);
    EXPECT_LT(whole->getValue(150, 170), 255);
    EXPECT_TRUE(p.addon->takePendingPoints().empty());
    // Finishes the stroke so that the canvas is not torn down with the pointer still pressed.
    p.pointer->release(0, p.canvas(), { 150.0f, 180.0f });
}

TEST(BrushPointListAddonRender, AClickIsOneDabAndStrokesWithoutPointsOrABadMaskDrawNothing)
{
    SKIP_WITHOUT_DISPLAY();
    PointListCanvas p;
    BrushPointListAddon::sharedBrushSize = 40.0f;
    p.addon->controlChanged(nullptr);
    p.frame.setCurrentTool(p.on());
    p.pointer->press(0, p.canvas(), { 60.0f, 70.0f });
    // Released where it was pressed, without a drag, so the stroke has a single point.
    p.pointer->release(0, p.canvas(), { 60.0f, 70.0f });
    auto strokes = p.addon->getStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    ASSERT_EQ(strokes[0].points.size(), 1u);

    auto drawn = p.layer->rebuildMask();
    EXPECT_GT(drawn->getValue(60, 70), 0);
    // The dab reaches 20 pixels from (60, 70); this spot is 25 below it and the next one 30 to the
    // right.
    EXPECT_EQ(drawn->getValue(60, 95), 0) << "one dab of diameter 40";
    EXPECT_EQ(drawn->getValue(90, 70), 0);

    // Strokes of both styles without points. The value 77 is neither clear nor full, so painting
    // as well as erasing would show.
    p.addon->setStrokes({ strokeOf({}, 0), strokeOf({}, 1) });
    auto untouched = filledAddonMask(400, 300, 77);
    p.addon->renderStrokes(*untouched, StrokeRenderMode::finishedStrokes);
    EXPECT_TRUE(sameAddonMask(*untouched, *filledAddonMask(400, 300, 77)));

    SxImageAlphaByte empty(0, 0);
    // The stroke has a point this time, so it is the mask without pixels that must stop the
    // drawing.
    p.addon->setStrokes({ strokeOf({ SxPoint(1, 1) }, 0) });
    // Runs through the four modes and two numbers that are no mode, 4 and -1; none may write to
    // the empty mask.
    for (int mode : { 0, 1, 2, 3, 4, -1 })
        p.addon->renderStrokes(empty, (StrokeRenderMode) mode);
    EXPECT_FALSE(empty.isValid());
}

//==============================================================================
struct InvertCase
{
    // The styles to start with, after one inversion and after two.
    std::vector<int> styles, afterOne, afterTwo;
};

TEST(BrushPointListAddonInvert, InvertTogglesFilledAndSwapsTheStylesTwiceRestoringThem)
{
    SharedBrushStateReset sharedState;
    // Style 1 turns into 0 and any other style into 1. A stroke of style 5 therefore becomes 1 and
    // then 0, so it is not restored to 5; 0 and 1 are.
    const InvertCase cases[] = {
        { { 0, 1 }, { 1, 0 }, { 0, 1 } },
        { { 5, 0, 1 }, { 1, 1, 0 }, { 0, 0, 1 } },
        { {}, {}, {} },
    };
    for (const auto& c : cases)
        for (int filled : { 0, 1 })
        {
            Layer layer;
            auto* addon = new BrushPointListAddon(layer, filled);
            SxStrokeList strokes;
            for (int style : c.styles)
                strokes.push_back(strokeOf({ SxPoint(5, 5) }, style));
            addon->setStrokes(strokes);

            addon->invertStrokes();
            EXPECT_EQ(addon->filled, filled != 0 ? 0 : 1);
            EXPECT_EQ(stylesOf(addon->getStrokes()), c.afterOne);
            // The "Invert" buttons of both panels do the same.
            juce::TextButton invert("invertButton2");
            // A loose button is enough, because the add-on recognises it by its name. This is the
            // second inversion, so the fill is back at its start value.
            layer.controlChanged(&invert);
            EXPECT_EQ(addon->filled, filled);
            EXPECT_EQ(stylesOf(addon->getStrokes()), c.afterTwo);
        }
}

TEST(BrushPointListAddonButtons, FillAndClearDropTheFinishedStrokesAndLeaveTheStrokeInProgress)
{
    SharedBrushStateReset sharedState;
    Layer layer;
    auto* addon = new BrushPointListAddon(layer, 0);

    // With no strokes, "Fill" then mode 0 leaves the owner's mask as it was.
    auto mask = filledAddonMask(50, 40, 0);
    mask->getRowPointer(3)[7] = 200;
    auto prepared = filledAddonMask(50, 40, 0);
    prepared->getRowPointer(3)[7] = 200;
    juce::TextButton fill("fillButton1"), clear("clearButton2");
    // Filling only sets the flag. Writing the base value into a mask is the owner's task, and
    // drawing an empty stroke list must not do it.
    layer.controlChanged(&fill);
    EXPECT_EQ(addon->filled, 1);
    addon->renderStrokes(*mask, StrokeRenderMode::finishedStrokes);
    EXPECT_TRUE(sameAddonMask(*mask, *prepared));

    // No controls are built here, so a loose tool and a direct call open a stroke without a window
    // or pointer.
    SxBrushLineTool stray("brushOnTool", {}, {}, {}, SxBrushMode::paint);
    addon->setStrokes({ strokeOf({ SxPoint(5, 5) }, 0) });
    addon->drawLineSegment(&stray, SxPoint(9, 9), SxPoint(9, 9), stray.getBrush(), false);
    layer.controlChanged(&clear);
    EXPECT_EQ(addon->filled, 0);
    EXPECT_TRUE(addon->getStrokes().empty());
    // Clearing empties the finished list only. The open stroke keeps its one point, which is also
    // still pending.
    EXPECT_TRUE(addon->isStrokeInProgress());
    EXPECT_EQ(addon->getCurrentStroke().points.size(), 1u);
    EXPECT_EQ(addon->takePendingPoints().size(), 1u);
    // Taking the points emptied the list.
    EXPECT_TRUE(addon->getPendingPoints().empty());
}

TEST(BrushPointListAddonSizes, AFullSizeRenderScalesTheStrokesAndTheWorkingSizeGetsThemBackExactly)
{
    SharedBrushStateReset sharedState;
    Layer layer;
    auto* addon = new BrushPointListAddon(layer, 0);
    // Fractions that binary numbers cannot hold exactly, so that rounding on the way there and
    // back would show.
    const SxStrokeList original = { strokeOf({ SxPoint(100.3f, 30.7f, 0.4f), SxPoint(399.0f, 299.0f) }, 0, 33.0f),
                                    strokeOf({ SxPoint(0.1f, 0.2f) }, 1, 7.5f) };
    addon->setStrokes(original);

    // The two axes grow by different factors: 1000 / 400 = 2.5 across and 900 / 300 = 3 down.
    SxImageRgbaBytes working(400, 300), fullSize(1000, 900);
    layer.scaleToFullSize(&working, &fullSize);
    auto scaled = addon->getStrokes();
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_NEAR(scaled[0].points[0].x, 100.3f * 2.5f, 1e-3f);
    EXPECT_NEAR(scaled[0].points[0].y, 30.7f * 3.0f, 1e-3f);
    // The diameter is a single number and follows the horizontal factor: 33 x 2.5 = 82.5, not 99.
    EXPECT_NEAR(scaled[0].diameter, 33.0f * 2.5f, 1e-3f);

    layer.scaleToPreviewSize(&working, &fullSize);
    const auto restored = addon->getStrokes();
    ASSERT_EQ(restored.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i)
    {
        // Compared for exact equality on purpose. Strokes that were merely scaled back could
        // differ in the last bits, and the error would grow with repeated full-size renders.
        EXPECT_EQ(restored[i].diameter, original[i].diameter);
        EXPECT_EQ(restored[i].strokeStyle, original[i].strokeStyle);
        ASSERT_EQ(restored[i].points.size(), original[i].points.size());
        for (size_t j = 0; j < original[i].points.size(); ++j)
        {
            EXPECT_EQ(restored[i].points[j].x, original[i].points[j].x);
            EXPECT_EQ(restored[i].points[j].y, original[i].points[j].y);
            EXPECT_EQ(restored[i].points[j].weight, original[i].points[j].weight);
        }
    }

    // A working-size call without a full-size render before it keeps the strokes.
    layer.scaleToPreviewSize(&working, &fullSize);
    EXPECT_EQ(addon->getStrokes().size(), 2u);
}

//==============================================================================
struct SizeKeyCase
{
    float start;
    char key;
    // The return value wanted from the key handler.
    bool used;
    float after;
};

TEST(BrushPointListAddonKeys, SizeKeysStepByTwentyFiveWithinTheSliderRange)
{
    SKIP_WITHOUT_DISPLAY();
    // Steps of 25 are held within 5 to 250: 20 - 25 = -5 becomes 5, and 240 + 25 = 265 becomes
    // 250. At a limit the key that leads outward is not used.
    const SizeKeyCase cases[] = {
        { 240.0f, ']', true, 250.0f }, { 250.0f, ']', false, 250.0f }, { 120.0f, '[', true, 95.0f },
        { 20.0f, '[', true, 5.0f },    { 5.0f, '[', false, 5.0f },     { 120.0f, 'x', false, 120.0f },
    };
    PointListCanvas p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.start) + " " + c.key);
        // Only the shared value is set, not the tools. A used key must therefore step from it and
        // bring both tools and both sliders to the result.
        BrushPointListAddon::sharedBrushSize = c.start;
        EXPECT_EQ(p.addon->keyPressed(juce::KeyPress(c.key)), c.used);
        EXPECT_FLOAT_EQ(BrushPointListAddon::sharedBrushSize, c.after);
        if (c.used)
        {
            EXPECT_FLOAT_EQ(p.on()->getBrushSize(), c.after);
            EXPECT_FLOAT_EQ(p.off()->getBrushSize(), c.after);
            EXPECT_FLOAT_EQ((float) p.addon->getSizeSlider(1)->getSlider()->getValue(), c.after);
            EXPECT_FLOAT_EQ((float) p.addon->getSizeSlider(2)->getSlider()->getValue(), c.after);
        }
    }

    // Not while a stroke is in progress.
    BrushPointListAddon::sharedBrushSize = 120.0f;
    p.frame.setCurrentTool(p.on());
    p.pointer->press(0, p.canvas(), { 100.0f, 100.0f });
    p.pointer->drag(0, p.canvas(), { 160.0f, 100.0f });
    ASSERT_TRUE(p.addon->isStrokeInProgress());
    // A change now would give one stroke two sizes, so the key is refused until the release.
    EXPECT_FALSE(p.addon->keyPressed(juce::KeyPress(']')));
    p.pointer->release(0, p.canvas(), { 160.0f, 100.0f });
    EXPECT_TRUE(p.addon->keyPressed(juce::KeyPress(']')));
    // The refused key left 120 unchanged, so the accepted one gives 120 + 25 = 145.
    EXPECT_FLOAT_EQ(BrushPointListAddon::sharedBrushSize, 145.0f);

    // Nor without controls.
    p.layer->releaseControls();
    EXPECT_FALSE(p.addon->keyPressed(juce::KeyPress(']')));
}

TEST(BrushPointListAddonControls, EitherSizeSliderMovesTheOtherQuietlyAndBothTools)
{
    SKIP_WITHOUT_DISPLAY();
    PointListCanvas p;
    // Counts the change messages of the slider that is moved along. It must hear none, or the two
    // sliders could go on setting each other.
    struct Count : juce::Slider::Listener
    {
        void sliderValueChanged(juce::Slider*) override { ++changes; }
        int changes = 0;
    };
    for (int moved : { 1, 2 })
    {
        SCOPED_TRACE(moved);
        auto* mover = p.addon->getSizeSlider(moved)->getSlider();
        // 3 - moved turns 1 into 2 and 2 into 1.
        auto* other = p.addon->getSizeSlider(3 - moved)->getSlider();
        Count heard;
        other->addListener(&heard);
        // Different values for the two rounds, so the second cannot pass on what the first left
        // behind.
        const double value = moved == 1 ? 77.0 : 201.0;
        mover->setValue(value, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ(other->getValue(), value);
        EXPECT_EQ(heard.changes, 0);
        EXPECT_FLOAT_EQ(BrushPointListAddon::sharedBrushSize, (float) value);
        EXPECT_FLOAT_EQ(p.on()->getBrushSize(), (float) value);
        EXPECT_FLOAT_EQ(p.off()->getBrushSize(), (float) value);
        // The slider outlives the counter, so the counter has to be taken off before its scope
        // ends.
        other->removeListener(&heard);
    }

    // The panels carry the named controls, reporting to the layer.
    for (auto* tool : { (SxTool*) p.on(), (SxTool*) p.off() })
    {
        const juce::String n(tool == p.on() ? 1 : 2);
        for (const auto& name : { "fillButton" + n, "clearButton" + n, "invertButton" + n, "strokesLabel" + n })
            EXPECT_NE(p.panelControl(tool, name), nullptr) << name;
    }
    EXPECT_EQ(p.on()->getTooltip(), "Remove the effect on specific parts of the image.");
    EXPECT_EQ(p.addon->getSizeSlider(1)->getSlider()->getTooltip(), "Increase the size of the brush strokes");
    EXPECT_EQ(p.addon->getSizeSlider(2)->getSlider()->getTooltip(), "Changes the diameter of the brush.");
    EXPECT_EQ(p.layer->tools.size(), 2);
    EXPECT_FALSE(p.addon->wantsStrokeRender());
    // This add-on keeps strokes and no mask of its own; the owner renders them into one.
    EXPECT_EQ(p.addon->getMaskImage(), nullptr);
}

//==============================================================================
struct EffectKeyCase
{
    float start;
    char key;
    // Not quite the rule of the plain add-on: here '[' at the smallest size still counts as used.
    bool used;
    float after;
};

// The controls are not built on construction, so that a test can choose the selected tool or try
// the keys first. The layout is a member of this struct, so it is destroyed before the layer in
// the base.
struct EffectUICanvas : AddonCanvas
{
    EffectUICanvas()
    {
        addon = new BrushPointListAddonEffectUI(*layer, 0);
        layer->pointList = addon;
    }
    void buildPanel()
    {
        layout = std::make_unique<SxLayoutComponent>(false, false);
        layout->setBounds(0, 0, 256, 600);
        // The tools must exist before the panel is built, because the panel places those same
        // tools in its row.
        layer->buildToolControls();
        addon->buildEffectPanel(*layout);
        // The owner lays its column out once everything is in.
        layout->finishLayout();
    }

    SharedBrushStateReset sharedState;
    BrushPointListAddonEffectUI* addon = nullptr;
    std::unique_ptr<SxLayoutComponent> layout;
};

TEST(BrushPointListAddonEffectUIKeys, LettersChooseTheToolAndBracketsStepTheSize)
{
    SKIP_WITHOUT_DISPLAY();
    EffectUICanvas e;
    // Without tools there is nothing to resize, so the key must be refused without harm.
    EXPECT_FALSE(e.addon->keyPressed(juce::KeyPress(']'))) << "no tools yet";
    e.buildPanel();
    auto* on = e.addon->getBrushOnTool();
    auto* off = e.addon->getBrushOffTool();

    // The order alternates, so each letter really has to switch the tool. 'E' and 'e' choose the
    // erasing tool, 'B' and 'O' the painting one.
    const std::pair<char, SxTool*> letters[] = { { 'E', off }, { 'B', on }, { 'e', off }, { 'O', on } };
    for (const auto& [key, wanted] : letters)
    {
        // The letter switches the tool but is still reported as not handled, so the key can go on
        // to others.
        EXPECT_FALSE(e.addon->keyPressed(juce::KeyPress(key))) << key;
        EXPECT_EQ(e.frame.currentTool.getComponent(), wanted) << key;
        EXPECT_TRUE(wanted->isActive());
    }

    // At 5 the '[' key leaves the size at 5 and returns true, while ']' at 250 returns false; the
    // two ends are not alike.
    const EffectKeyCase cases[] = {
        { 120.0f, '[', true, 95.0f }, { 20.0f, '[', true, 5.0f },     { 5.0f, '[', true, 5.0f },
        { 240.0f, ']', true, 250.0f }, { 250.0f, ']', false, 250.0f }, { 100.0f, 'q', false, 100.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.start) + " " + c.key);
        BrushPointListAddon::sharedBrushSize = c.start;
        EXPECT_EQ(e.addon->keyPressed(juce::KeyPress(c.key)), c.used);
        EXPECT_FLOAT_EQ(BrushPointListAddon::sharedBrushSize, c.after);
        if (c.used)
        {
            EXPECT_FLOAT_EQ(on->getBrushSize(), c.after);
            EXPECT_FLOAT_EQ((float) e.addon->getEffectSizeSlider()->getSlider()->getValue(), c.after);
        }
    }
}

TEST(BrushPointListAddonEffectUIPanel, ThePanelHoldsTheToolRowAndSlidersAndMakesTheSelectedToolCurrent)
{
    SKIP_WITHOUT_DISPLAY();
    EffectUICanvas e;
    // Set before the panel is built, since building it makes the selected tool current.
    e.addon->selectedTool = BrushPointListAddonEffectUI::brushOffSelected;
    e.buildPanel();
    ASSERT_TRUE(e.addon->isPanelBuilt());
    auto* off = e.addon->getBrushOffTool();
    EXPECT_EQ(e.frame.currentTool.getComponent(), off);
    EXPECT_EQ(e.layer->getCurrentTool(), off);
    EXPECT_EQ(e.layer->tools.size(), 2);

    auto* reset = findNamedChild(*e.layout, "resetToolButton");
    ASSERT_NE(reset, nullptr);
    // The row's art is ours and embedded.
    EXPECT_TRUE(off->getNormalImage().isValid());
    EXPECT_TRUE(off->getDownImage().isValid());
    EXPECT_TRUE(e.addon->getBrushOnTool()->getNormalImage().isValid());
    // The tools and the reset button sit directly on a picture that forms the row, so the button's
    // parent is that picture.
    auto* row = dynamic_cast<juce::ImageComponent*>(reset->getParentComponent());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->getImage().isValid());
    EXPECT_EQ(reset->getParentComponent(), e.addon->getBrushOnTool()->getParentComponent());
    EXPECT_NE(findNamedChild(*e.layout, "toolsLabel"), nullptr);
    ASSERT_NE(e.addon->getEffectSizeSlider(), nullptr);
    EXPECT_EQ(e.addon->getEffectSizeSlider()->getName(), "manualBrushSizeSlider02");
    EXPECT_EQ(e.addon->getEffectOpacitySlider()->getName(), "manualBrushOpacitySlider02");
    EXPECT_DOUBLE_EQ(e.addon->getEffectSizeSlider()->getSlider()->getMinimum(), 5.0);
    EXPECT_DOUBLE_EQ(e.addon->getEffectSizeSlider()->getSlider()->getMaximum(), 250.0);

    // The opacity slider reaches both tools; the reset button drops the strokes.
    e.addon->getEffectOpacitySlider()->getSlider()->setValue(0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(BrushPointListAddon::sharedBrushOpacity, 0.25f);
    // Moving the slider has already changed the shared opacity; this call through the layer passes
    // it on to the tools.
    e.layer->controlChanged(e.addon->getEffectOpacitySlider()->getSlider());
    EXPECT_FLOAT_EQ(off->getOpacity(), 0.25f);
    e.stroke(off, { 100.0f, 100.0f }, { 150.0f, 100.0f });
    ASSERT_EQ(e.addon->getStrokes().size(), 1u);
    dynamic_cast<juce::Button*>(reset)->triggerClick();
    // A triggered click is posted as a message, so the loop has to run before its effect can be
    // seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(e.addon->getStrokes().empty());
    // The reset also empties the tool's own points, not just the stored strokes.
    EXPECT_TRUE(off->getPoints().empty());
}

TEST(BrushPointListAddonEffectUISettings, TheThreeKeysRoundTripAndAreClampedWhenLoaded)
{
    SKIP_WITHOUT_DISPLAY();
    EffectUICanvas e;
    e.buildPanel();
    auto* on = e.addon->getBrushOnTool();
    auto* sizeSlider = e.addon->getEffectSizeSlider();

    // Activating the brush-off tool after the panel is built selects it.
    e.frame.setCurrentTool(e.addon->getBrushOffTool());
    // The selection follows the tool made current, so saving stores what is in use and not what
    // the panel started with.
    EXPECT_EQ(e.addon->selectedTool, 1);
    BrushPointListAddon::sharedBrushSize = 180.0f;
    BrushPointListAddon::sharedBrushOpacity = 0.4f;
    SxPropertySet saved;
    e.layer->saveSettings(saved, false);
    EXPECT_EQ(saved.readInt("HandTintBrushSelectedTool", -1), 1);
    EXPECT_DOUBLE_EQ(saved.readNumber("HandTintBrushBrushSize", 0), 180.0);
    // Not an exact comparison, because the opacity is a float and 0.4 changes slightly when
    // widened to a double.
    EXPECT_NEAR(saved.readNumber("HandTintBrushBrushOpacity", 0), 0.4, 1e-6);

    // All three values are moved away from the saved ones, so that each match below must come from
    // loading.
    BrushPointListAddon::sharedBrushSize = 50.0f;
    BrushPointListAddon::sharedBrushOpacity = 1.0f;
    e.addon->selectedTool = 0;
    // Remembered because loading sets the shared values only; the tools and sliders built earlier
    // must keep what they show.
    const float toolSize = on->getBrushSize();
    const double shown = sizeSlider->getSlider()->getValue();
    e.layer->loadSettings(saved, false);
    EXPECT_FLOAT_EQ(BrushPointListAddon::sharedBrushSize, 180.0f);
    EXPECT_FLOAT_EQ(BrushPointListAddon::sharedBrushOpacity, 0.4f);
    EXPECT_EQ(e.addon->selectedTool, 1);
    EXPECT_EQ(e.addon->getBrushOnTool(), on);
    EXPECT_EQ(e.addon->getEffectSizeSlider(), sizeSlider);
    EXPECT_FLOAT_EQ(on->getBrushSize(), toolSize) << "loading leaves the tools alone";
    EXPECT_DOUBLE_EQ(sizeSlider->getSlider()->getValue(), shown) << "and the sliders";

    struct Stored
    {
        // The values as stored text; null stands for a key that is absent.
        const char *size, *opacity, *tool;
        float wantSize, wantOpacity;
        int wantTool;
    };
    // Sizes are held to 5 to 250, opacities to 0 to 1 and the tool to 0 or 1, so 1000, 2 and 7
    // load as 250, 1 and 1. Text that gives no finite number falls back to 120 and 1, as do absent
    // keys, and an absent tool to 0.
    const Stored stored[] = {
        { "1000", "2", "7", 250.0f, 1.0f, 1 },
        { "-3", "-0.5", "-1", 5.0f, 0.0f, 0 },
        { "nan", "inf", "1", 120.0f, 1.0f, 1 },
        { nullptr, nullptr, nullptr, 120.0f, 1.0f, 0 },
    };
    for (const auto& s : stored)
    {
        SxPropertySet set;
        // One null stands for all three, leaving the set empty.
        if (s.size != nullptr)
        {
            set.setString("HandTintBrushBrushSize", s.size);
            set.setString("HandTintBrushBrushOpacity", s.opacity);
            set.setString("HandTintBrushSelectedTool", s.tool);
        }
        e.addon->loadSettings(set, false);
        EXPECT_FLOAT_EQ(BrushPointListAddon::sharedBrushSize, s.wantSize) << (s.size ? s.size : "missing");
        EXPECT_FLOAT_EQ(BrushPointListAddon::sharedBrushOpacity, s.wantOpacity);
        EXPECT_EQ(e.addon->selectedTool, s.wantTool);
    }
}

TEST(BrushPointListAddonSuppressed, NeitherClassBuildsToolsOrControlsWhileSuppressed)
{
    SKIP_WITHOUT_DISPLAY();
    SharedBrushStateReset sharedState;
    AddonCanvas c;
    auto* plain = new BrushPointListAddon(*c.layer, 0);
    auto* effectUI = new BrushPointListAddonEffectUI(*c.layer, 0);
    // The flag has to be set before the controls are built, which is when it is read.
    plain->controlsSuppressed = true;
    effectUI->controlsSuppressed = true;
    c.layer->buildToolControls();
    SxLayoutComponent layout(false, false);
    // Called although no tools were made: it must leave the layout without a tool row and not fail
    // on the missing tools.
    effectUI->buildEffectPanel(layout);

    EXPECT_TRUE(c.layer->tools.isEmpty());
    for (BrushPointListAddon* addon : { plain, (BrushPointListAddon*) effectUI })
    {
        EXPECT_EQ(addon->getBrushOnTool(), nullptr);
        EXPECT_EQ(addon->getBrushOffTool(), nullptr);
        EXPECT_EQ(addon->getSizeSlider(1), nullptr);
        // With no controls there is nothing to step, so the key goes unused, just as after a
        // release.
        EXPECT_FALSE(addon->keyPressed(juce::KeyPress(']')));
    }
    EXPECT_EQ(effectUI->getEffectSizeSlider(), nullptr);
    EXPECT_EQ(findNamedChild(layout, "resetToolButton"), nullptr);
}

TEST(BrushPointListAddonLifetime, AnAddonDeletedBeforeItsLayerTakesItsToolsOffTheLayerAndTheFrame)
{
    SKIP_WITHOUT_DISPLAY();
    EffectUICanvas e;
    e.buildPanel();
    // They turn null on deletion, so the tools can be checked after the add-on is gone.
    juce::Component::SafePointer<SxTool> on(e.addon->getBrushOnTool()), off(e.addon->getBrushOffTool());
    // The painting tool has to be current beforehand, or the checks on the frame and canvas below
    // would prove nothing.
    ASSERT_EQ(e.frame.currentTool.getComponent(), on.getComponent());

    // Normally the layer deletes its add-ons. Deleted early, the add-on must take itself off the
    // layer's list, or the layer would delete it a second time.
    delete e.addon;
    // This borrowed pointer is not cleared by the add-on, and the next render would follow it.
    e.layer->pointList = nullptr;
    EXPECT_EQ(on.getComponent(), nullptr);
    EXPECT_EQ(off.getComponent(), nullptr);
    EXPECT_TRUE(e.layer->tools.isEmpty());
    EXPECT_EQ(e.layer->getCurrentTool(), nullptr);
    EXPECT_TRUE(e.layer->addons.isEmpty());
    EXPECT_EQ(e.frame.currentTool.getComponent(), nullptr);
    EXPECT_EQ(e.canvas().getCurrentTool(), nullptr);
    // The layout outlives the tools here, so its row must no longer hold the deleted one.
    EXPECT_EQ(findNamedChild(*e.layout, "brushOnTool"), nullptr);
}
