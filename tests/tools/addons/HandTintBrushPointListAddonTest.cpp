// The hand-tint add-ons on a test effect layer inside a real frame: a 400 x
// 300 working image on the canvas at zoom 1, so view and image points agree.
#include "core/SxImageAlphaByte.h"
#include "core/SxPropertySet.h"
#include "core/SxSettingsFile.h"
#include "extras/wizards/SxColorPaletteList.h"
#include "extras/wizards/SxLabelColorPickerWithColorHistory.h"
#include "imaging/strokes/SxBrush.h"
#include "imaging/strokes/SxBrushDabs.h"
#include "layers/Layer.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tools/SxBrushLineTool.h"
#include "tools/addons/HandTintColorizeBrushPointListAddon.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxSlider.h"
#include "ui/kit/SxTabController.h"

#include <gtest/gtest.h>

#include <cstring>

namespace handTintTest
{
    using Addon = HandTintBrushPointListAddon;

    class HandTintFrame : public CanvasTestFrame
    {
    public:
        HandTintFrame() : CanvasTestFrame(0) {}
        SxImageRgbaBytes* getWorkingImage() override { return workingImage; }
        void pushUndoState() override { ++undoSnapshots; }
        // Region requests are only recorded, never drawn, so a test can tell that a rectangle was
        // asked for but not what would have appeared there.
        void renderRegion(const SxRect& rect, bool) override { regionRenders.push_back(rect); }
        void showToolsInToolStrip(bool show) { profile.usesToolTabBar = show; }

        // The scene owns the raster and resets the frame first in its destructor, so this pointer
        // stays valid for as long as the frame lives.
        SxImageRgbaBytes* workingImage = nullptr; // not owned
        int undoSnapshots = 0;
        std::vector<SxRect> regionRenders;
    };

    // An effect layer owning one hand-tint add-on; its mask starts at the
    // add-on's base value and takes the strokes of the mode.
    class HandTintLayer : public Layer
    {
    public:
        // The add-on is given the layer while the layer is still being constructed. The flag picks
        // the colorize kind, which differs in its paint style and in having no colour picker.
        explicit HandTintLayer(bool colorize)
            : addon(colorize ? new HandTintColorizeBrushPointListAddon(*this, 0) : new Addon(*this, 0))
        {
        }

        // Each call renders into a new mask, so nothing carries over from one call to the next
        // except what the add-on itself remembers. As the tests use them, mode 0 draws the
        // finished strokes, mode 1 takes the pending points and mode 3 includes the stroke in
        // progress.
        MaskPtr paintMask(int mode, int width = 400, int height = 300)
        {
            MaskPtr mask(new SxImageAlphaByte(width, height));
            // One memset covers the whole mask, which needs the rows to lie back to back with no
            // padding; sameBytes and the byte index in the dab test rely on the same layout.
            std::memset(mask->getRowPointer(0), addon->filled != 0 ? 255 : 0, (size_t) width * (size_t) height);
            addon->renderStrokes(*mask, (StrokeRenderMode) mode);
            return mask;
        }

        Addon* addon; // owned by the layer
    };

    struct HandTintScene
    {
        explicit HandTintScene(bool colorize = false)
        {
            // These four are static and would carry over from the test before, so they are set
            // before the layer creates its add-on.
            Addon::sharedBrushSize = 120.0f;
            Addon::sharedBrushOpacity = 1.0f;
            Addon::sharedHueVariance = 0.5f;
            Addon::sharedSelectedTool = Addon::paintToolSelected;
            GenericAppDocument::forgetPreviousSize();
            frame = std::make_unique<HandTintFrame>();
            window = std::make_unique<TestMainWindow>(*frame);
            image = makeRaster(400, 300, packColour(90, 90, 90, 255));
            frame->workingImage = image.get();
            canvas().setImage(image.get());
            canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
            layer = std::make_unique<HandTintLayer>(colorize);
            // The layer gets its frame only after its add-on has been constructed. Add-ons that a
            // test later builds on the same layer find the frame already in place.
            layer->layerCallback = frame.get();
            layout = std::make_unique<SxLayoutComponent>(false, true);
            layout->setSize(256, 900);
            layout->resetLayout(5, 3);
            pointers = std::make_unique<CanvasPointers>(*window, 700000, 700);
            runMessageLoopFor(10);
        }
        ~HandTintScene()
        {
            // The tool is dropped while it still exists, since the layer and the layout take the
            // tools with them. The rest goes in order of dependence: the pointers were made from
            // the window and the window from the frame, so the frame goes last.
            frame->setCurrentTool(nullptr);
            layer.reset();
            layout.reset();
            pointers.reset();
            window.reset();
            frame.reset();
        }

        GenericAppDocument& canvas() { return frame->getDocument(); }
        Addon& addon() { return *layer->addon; }
        void buildAll()
        {
            // The tools are made before the panel, because the panel may show them on a row of its
            // own. After releaseControls a test puts in a new layout before it builds again.
            addon().buildToolControls(*layer);
            addon().buildEffectPanel(*layout);
            // Laid out as a shown panel is: until then the listed controls
            // are no one's children, and nothing would delete them.
            layout->finishLayout();
        }
        // A stroke dragged through the points with the tool current.
        void paint(SxTool* tool, std::initializer_list<juce::Point<float>> path)
        {
            frame->setCurrentTool(tool);
            // The path must hold at least one point, as the first is read without a check. With a
            // single point the loop does nothing and the release follows the press at the same
            // place.
            auto it = path.begin();
            pointers->press(0, canvas(), *it);
            for (++it; it != path.end(); ++it)
                pointers->drag(0, canvas(), *it);
            pointers->release(0, canvas(), *(path.end() - 1));
        }

        // Declared first, so the temporary home exists before the frame can touch its settings and
        // is destroyed after every other member.
        TemporaryHome home;
        std::unique_ptr<HandTintFrame> frame;
        std::unique_ptr<TestMainWindow> window;
        RasterPtr image;
        std::unique_ptr<HandTintLayer> layer;
        std::unique_ptr<SxLayoutComponent> layout;
        std::unique_ptr<CanvasPointers> pointers;
    };

    SxHandTintStroke handTintStroke(std::vector<SxPoint> points, float diameter, int style)
    {
        SxHandTintStroke s;
        s.points = std::move(points);
        s.diameter = diameter;
        s.strokeStyle = style;
        // The count comes from s.points because the parameter has already been moved from. Every
        // point gets the same diameter, which keeps the two lists equally long; the fields not set
        // here keep their defaults.
        s.pointDiameters.assign(s.points.size(), diameter);
        return s;
    }

    // What mode 0 must draw for one stroke: soft dabs a fifth of the diameter apart.
    void expectedDabs(SxImageAlphaByte& mask, const SxHandTintStroke& stroke)
    {
        SxPointList points = stroke.points;
        // A diameter of 50 gives a dab every 10 pixels, and one of 30 a dab every 6.
        const auto dabs = resamplePointsBySpacing(points, stroke.diameter / 5.0f);
        // The stamp takes the diameter cut to a whole number while the spacing above uses it
        // uncut: 37.5 would give a stamp of 37 and a step of 7.5.
        SxBrush brush((float) (int) stroke.diameter, 0.2f, 0.75f);
        brush.buildStamp();
        for (const auto& p : dabs)
        {
            // Only style 1 erases; the two paint styles, 0 and 2, would both stamp. The strength
            // is 1 for either, and the stroke's own opacity, colour and point sizes are left out
            // on purpose, as the mask must not depend on them.
            if (stroke.strokeStyle == 1)
                eraseBrushDab(mask, nullptr, p, brush, 1.0f);
            else
                stampBrushDab(mask, nullptr, p, 255, brush, 1.0f);
        }
    }

    bool sameBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        // The sizes are compared first, so memcmp never runs past the end of the smaller mask.
        return a.width == b.width && a.height == b.height
               && std::memcmp(a.getRowPointer(0), b.getRowPointer(0), (size_t) a.width * (size_t) a.height) == 0;
    }

    class HandTint : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A skip in SetUp keeps the test body from running, so no scene or window is created
            // without a display.
            if (! hasDisplay())
                GTEST_SKIP() << "needs an X display";
        }
    };
}

using namespace handTintTest;

//==============================================================================
TEST_F(HandTint, SizeKeysStepBySixBelowFiftyAndTwelveAboveAndMoveBothBrushes)
{
    HandTintScene scene;
    scene.buildAll();
    // Fifty itself takes the large step both ways: 50 + 12 = 62 and 50 - 12 = 38, while 44 + 6 =
    // 50. The ends are held: 8 - 6 = 2 becomes 5 and 245 + 12 = 257 becomes 250. At 250 there is
    // no room left, so the key counts as unused.
    struct
    {
        float from;
        int key;
        float to;
        bool used;
    } cases[] = { { 44, ']', 50, true }, { 50, ']', 62, true }, { 50, '[', 38, true },
                  { 8, '[', 5, true },   { 245, ']', 250, true }, { 250, ']', 250, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " " + juce::String::charToString((juce::juce_wchar) c.key));
        Addon::sharedBrushSize = c.from;
        EXPECT_EQ(scene.addon().keyPressed(juce::KeyPress(c.key)), c.used);
        EXPECT_FLOAT_EQ(Addon::sharedBrushSize, c.to);
        // The starting size is written straight to the shared field, past the tools. They learn of
        // a size when a key is used, so an unused key says nothing about what they hold.
        if (c.used)
        {
            EXPECT_FLOAT_EQ(scene.addon().getPaintTool()->getBrushSize(), c.to);
            EXPECT_FLOAT_EQ(scene.addon().getEraseTool()->getBrushSize(), c.to);
        }
    }
}

TEST_F(HandTint, ToolKeysMakeTheirToolCurrentAndWithoutToolsNoKeyIsUsed)
{
    HandTintScene scene;
    // Nothing has been built yet, so there is no tool to choose or resize and even the size keys
    // are turned down.
    for (const int key : { 'B', 'O', 'E', 'I', '[', ']' })
        EXPECT_FALSE(scene.addon().keyPressed(juce::KeyPress(key))) << (char) key;

    scene.buildAll();
    // B and O both choose the paint tool. The eraser comes up a second time in between, so that O
    // has a change to make and cannot pass on what B left behind.
    const std::pair<int, SxTool*> cases[] = { { 'E', scene.addon().getEraseTool() },
                                              { 'I', scene.addon().getEyeDropperTool() },
                                              { 'B', scene.addon().getPaintTool() },
                                              { 'E', scene.addon().getEraseTool() },
                                              { 'O', scene.addon().getPaintTool() } };
    for (const auto& [key, tool] : cases)
    {
        // A tool key returns false even though it has changed the tool, unlike a size key that
        // worked. Callers therefore cannot use the result to learn whether the tool was switched.
        EXPECT_FALSE(scene.addon().keyPressed(juce::KeyPress(key))) << (char) key;
        EXPECT_EQ(scene.frame->currentTool.getComponent(), tool) << (char) key;
        EXPECT_TRUE(tool->isActive());
    }
    EXPECT_FALSE(scene.addon().keyPressed(juce::KeyPress('Q')));
}

//==============================================================================
TEST_F(HandTint, AStrokeKeepsTheSizeAtEachPointAndFinishesWithTheBrushSettings)
{
    HandTintScene scene;
    scene.buildAll();
    // sxPackColour takes alpha first, then red, green and blue, so this is an opaque colour with
    // red 10.
    scene.addon().brushColour = sxPackColour(255, 10, 20, 30);
    Addon::sharedBrushOpacity = 0.6f;
    Addon::sharedBrushSize = 40.0f;
    // Values written straight to the fields reach the tools only through controlChanged; null
    // stands for no particular control.
    scene.addon().controlChanged(nullptr);
    auto* paint = scene.addon().getPaintTool();

    scene.frame->setCurrentTool(paint);
    scene.pointers->press(0, scene.canvas(), { 50, 100 });
    scene.pointers->drag(0, scene.canvas(), { 120, 100 });
    // The number of points laid so far marks where the sizes must change later on. It has to be
    // above zero, or the loop below would have no point of size 40 to look at.
    const size_t pointsAt40 = scene.addon().getCurrentStroke().points.size();
    ASSERT_GT(pointsAt40, 0u);
    EXPECT_TRUE(scene.addon().isStrokeInProgress());
    // The size changes in the middle of the drag. Points already laid must keep 40, and only those
    // that follow may take 100.
    Addon::sharedBrushSize = 100.0f;
    scene.addon().controlChanged(nullptr);
    scene.pointers->drag(0, scene.canvas(), { 300, 100 });
    scene.pointers->release(0, scene.canvas(), { 300, 100 });

    const auto strokes = scene.addon().getStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    const auto& s = strokes[0];
    ASSERT_EQ(s.pointDiameters.size(), s.points.size());
    // More points must have come after the change, or the loop would pass without ever comparing
    // one against 100.
    ASSERT_GT(s.points.size(), pointsAt40);
    for (size_t i = 0; i < s.points.size(); ++i)
        EXPECT_FLOAT_EQ(s.pointDiameters[i], i < pointsAt40 ? 40.0f : 100.0f) << i;
    EXPECT_EQ(s.colour, sxPackColour(255, 10, 20, 30));
    EXPECT_FLOAT_EQ(s.opacity, 0.6f);
    // The stroke as a whole takes the size in force when it is finished, so it is 100 here
    // although its first points were laid at 40.
    EXPECT_FLOAT_EQ(s.diameter, 100.0f);
    EXPECT_FLOAT_EQ(s.softness, 1.0f);
    EXPECT_FLOAT_EQ(s.hueVariance, 0.5f);
    EXPECT_EQ(s.strokeStyle, 0);
    EXPECT_FALSE(scene.addon().isStrokeInProgress());
    // Finishing moves the stroke to the list and empties both the stroke in progress and the
    // pending points, so the next stroke starts with nothing left over.
    EXPECT_TRUE(scene.addon().getCurrentStroke().points.empty());
    EXPECT_TRUE(scene.addon().getPendingPoints().empty());
    EXPECT_FALSE(scene.frame->regionRenders.empty()) << "each dab asks for its rectangle";

    scene.paint(scene.addon().getEraseTool(), { { 60, 200 }, { 200, 200 } });
    ASSERT_EQ(scene.addon().getStrokes().size(), 2u);
    EXPECT_EQ(scene.addon().getStrokes()[1].strokeStyle, 1);
}

TEST_F(HandTint, InvertSwapsThePaintStyleWithErasingAndTogglesFilled)
{
    for (const bool colorize : { false, true })
    {
        SCOPED_TRACE(colorize);
        HandTintScene scene(colorize);
        // Painting is stored as style 2 by the colorize brush and as style 0 by the other; erasing
        // is style 1 for both. Inversion therefore has to know its own paint style to swap back
        // correctly.
        const int paintStyle = colorize ? 2 : 0;
        EXPECT_EQ(scene.addon().paintStrokeStyle(), paintStyle);
        scene.buildAll();
        scene.paint(scene.addon().getPaintTool(), { { 50, 50 }, { 150, 50 } });
        scene.paint(scene.addon().getEraseTool(), { { 50, 150 }, { 150, 150 } });
        auto strokes = scene.addon().getStrokes();
        ASSERT_EQ(strokes.size(), 2u);
        EXPECT_EQ(strokes[0].strokeStyle, paintStyle);
        EXPECT_EQ(strokes[1].strokeStyle, 1);

        // For the colorize brush the styles go from 2, 1 to 1, 2 and filled from 0 to 1. Swapping
        // the base value along with the styles turns the mask into its opposite, and a second call
        // brings everything back.
        scene.addon().invertStrokes();
        strokes = scene.addon().getStrokes();
        EXPECT_EQ(strokes[0].strokeStyle, 1);
        EXPECT_EQ(strokes[1].strokeStyle, paintStyle);
        EXPECT_EQ(scene.addon().filled, 1);
        scene.addon().invertStrokes();
        EXPECT_EQ(scene.addon().getStrokes()[0].strokeStyle, paintStyle);
        EXPECT_EQ(scene.addon().filled, 0);
        EXPECT_EQ(scene.addon().getColourPicker() != nullptr, ! colorize) << "the colorize brush has no picker";
    }
}

TEST_F(HandTint, FinishedStrokesStampSoftDabsAndEraseStrokesLowerTheMaskAgain)
{
    HandTintScene scene;
    const auto paintStroke = handTintStroke({ { 60, 100 }, { 200, 120 }, { 300, 90 } }, 50, 0);
    const auto eraseStroke = handTintStroke({ { 150, 60 }, { 150, 200 } }, 30, 1);
    // The strokes are handed over directly, with no controls built, as rendering needs only the
    // stroke list.
    scene.addon().setStrokes({ paintStroke, eraseStroke });

    MaskPtr expected(new SxImageAlphaByte(400, 300));
    expectedDabs(*expected, paintStroke);
    // The painted bytes are copied before the eraser runs over the same mask, since the check
    // below needs the value from before erasing.
    const auto paintedOnly = std::vector<uint8_t>(expected->getRowPointer(0), expected->getRowPointer(0) + 400 * 300);
    expectedDabs(*expected, eraseStroke);
    auto mask = scene.layer->paintMask(0);
    EXPECT_TRUE(sameBytes(*mask, *expected));
    // The index 100 * 400 + 150 is the byte at x 150, y 100. The paint passes x 150 at about y
    // 113, within its radius of 25, and the eraser runs straight down x 150, so both strokes reach
    // this pixel.
    EXPECT_GT(paintedOnly[100 * 400 + 150], mask->getValue(150, 100)) << "the eraser lowered the paint";
    EXPECT_GT(mask->getValue(60, 100), 200);
    EXPECT_EQ(mask->getValue(380, 280), 0);

    // Opacity, colour and the point sizes do not reach the mask.
    auto other = paintStroke;
    // Each of these changes would show if it took part: a dab of 7 covers far less than one of 50.
    // The mask must still match byte for byte.
    other.opacity = 0.1f;
    other.colour = sxPackColour(255, 0, 255, 0);
    other.pointDiameters.assign(other.points.size(), 7.0f);
    scene.addon().setStrokes({ other, eraseStroke });
    EXPECT_TRUE(sameBytes(*scene.layer->paintMask(0), *expected));

    // No points, no dabs.
    scene.addon().setStrokes({ handTintStroke({}, 50, 0) });
    EXPECT_EQ(scene.layer->paintMask(0)->getValue(60, 100), 0);
}

TEST_F(HandTint, PendingPointsAreDrawnOnceAndModeThreeAddsTheStrokeInProgress)
{
    HandTintScene scene;
    scene.buildAll();
    Addon::sharedBrushSize = 30.0f;
    scene.addon().controlChanged(nullptr);
    scene.frame->setCurrentTool(scene.addon().getPaintTool());
    // The first drag reports the first dab, the next the rest up to the pointer.
    scene.pointers->press(0, scene.canvas(), { 50, 50 });
    scene.pointers->drag(0, scene.canvas(), { 60, 50 });
    scene.pointers->drag(0, scene.canvas(), { 150, 50 });

    // Order matters in these checks, as mode 1 uses up the pending points when it draws them. The
    // pixel at x 100 is out of reach of dabs of radius 15 at 60 and 150, so it can only be covered
    // by dabs laid between them.
    EXPECT_GT(scene.layer->paintMask(1)->getValue(100, 50), 0);
    EXPECT_EQ(scene.layer->paintMask(1)->getValue(100, 50), 0) << "taken by the first";
    // Mode 3 still finds the stroke after the pending points are gone, because it draws from the
    // stroke in progress, which a render does not empty.
    EXPECT_GT(scene.layer->paintMask(3)->getValue(100, 50), 0);
    EXPECT_EQ(scene.layer->paintMask(0)->getValue(100, 50), 0) << "not finished yet";
    // The release turns the stroke into a finished one, and only then does mode 0 draw it.
    scene.pointers->release(0, scene.canvas(), { 150, 50 });
    EXPECT_GT(scene.layer->paintMask(0)->getValue(100, 50), 0);
}

TEST_F(HandTint, FullSizeRendersScaleTheStrokesAndTheWorkingSizeGetsThemBackExactly)
{
    HandTintScene scene;
    const auto s = handTintStroke({ { 10, 20 }, { 200, 150 } }, 40, 0);
    scene.addon().setStrokes({ s });
    RasterPtr full = makeRaster(1600, 900);
    // The image grows from 400 x 300 to 1600 x 900, so x is multiplied by 4 and y by 3: the point
    // 200, 150 becomes 800, 450.
    scene.addon().scaleToFullSize(scene.image.get(), full.get());
    auto scaled = scene.addon().getStrokes();
    EXPECT_FLOAT_EQ(scaled[0].points[1].x, 800.0f);
    EXPECT_FLOAT_EQ(scaled[0].points[1].y, 450.0f);
    // A diameter has no direction of its own; with factors of 4 and 3 it takes the 4, so 40
    // becomes 160.
    EXPECT_FLOAT_EQ(scaled[0].diameter, 160.0f);
    scene.addon().scaleToPreviewSize(scene.image.get(), full.get());
    const auto back = scene.addon().getStrokes();
    // Compared exactly and not within float tolerance: repeated renders must not let the strokes
    // drift by rounding.
    EXPECT_EQ(back[0].points[1].x, 200.0f);
    EXPECT_EQ(back[0].diameter, 40.0f);
    EXPECT_EQ(back[0].pointDiameters, s.pointDiameters);
}

//==============================================================================
TEST_F(HandTint, TheBrushColourIsKeptInTheFrameSettingsAndReadBackByANewAddon)
{
    HandTintScene scene;
    EXPECT_EQ(scene.addon().brushColour, sxPackColour(255, 255, 128, 128)) << "fresh settings";

    SxPropertySet defaults;
    scene.addon().loadSettings(defaults, false);
    EXPECT_FLOAT_EQ(Addon::sharedBrushSize, 120.0f);
    EXPECT_FLOAT_EQ(Addon::sharedBrushOpacity, 1.0f);
    EXPECT_EQ(Addon::sharedSelectedTool, 0);

    // An alpha other than 255 shows that the fourth channel is stored as well. The colour is
    // written to the frame's settings by controlChanged, one key for each channel.
    scene.addon().brushColour = sxPackColour(200, 1, 2, 3);
    scene.addon().controlChanged(nullptr);
    auto* settings = scene.frame->getMainSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getIntValue("BrushAddonColor.red"), 1);
    EXPECT_EQ(settings->getIntValue("BrushAddonColor.green"), 2);
    EXPECT_EQ(settings->getIntValue("BrushAddonColor.blue"), 3);
    EXPECT_EQ(settings->getIntValue("BrushAddonColor.alpha"), 200);

    // Reloading drops the values held in memory, so what the next add-on reads must have reached
    // the settings file.
    ASSERT_TRUE(settings->reload());
    // This add-on is a local on the same layer and is destroyed before the scene. It is of the
    // colorize kind yet reads the colour the other kind stored, as both use the same keys.
    HandTintColorizeBrushPointListAddon second(*scene.layer, 0);
    EXPECT_EQ(second.brushColour, sxPackColour(200, 1, 2, 3));

    // Channels out of range are held to 0..255.
    settings->setValue("BrushAddonColor.red", 999);
    settings->setValue("BrushAddonColor.green", -4);
    // Text that is no number reads as 0. The alpha key is not touched, so the 200 stored earlier
    // comes back with the held channels: 999 gives 255 and -4 gives 0.
    settings->setValue("BrushAddonColor.blue", "blue");
    HandTintColorizeBrushPointListAddon third(*scene.layer, 0);
    EXPECT_EQ(third.brushColour, sxPackColour(200, 255, 0, 0));
}

TEST_F(HandTint, LayerKeysRoundTripWithTheirDefaultsAndRanges)
{
    HandTintScene scene;
    Addon::sharedBrushSize = 77.0f;
    Addon::sharedBrushOpacity = 0.25f;
    Addon::sharedSelectedTool = Addon::eyeDropperSelected;
    scene.addon().brushColour = sxPackColour(9, 40, 50, 60);
    scene.addon().paletteCaption = "Color Palette : Autumn";
    SxPropertySet stored;
    scene.addon().saveSettings(stored, false);
    for (const char* key : { "HandTintBrushBrushSize", "HandTintBrushBrushOpacity", "HandTintBrushSelectedTool",
                             "brushColor.red", "brushColor.green", "brushColor.blue",
                             "SxLabelColorPickerWithColorHistoryPaletteName" })
        EXPECT_TRUE(stored.containsKey(key)) << key;
    // The layer's keys leave alpha out, unlike the frame settings, so loading a layer cannot
    // restore it.
    EXPECT_FALSE(stored.containsKey("brushColor.alpha"));

    // Every value is moved away from what was saved, so a match after loading can only come from
    // the stored keys.
    Addon::sharedBrushSize = 5.0f;
    Addon::sharedBrushOpacity = 1.0f;
    Addon::sharedSelectedTool = 0;
    scene.addon().brushColour = sxPackColour(77, 0, 0, 0);
    scene.addon().paletteCaption = {};
    scene.addon().loadSettings(stored, false);
    EXPECT_FLOAT_EQ(Addon::sharedBrushSize, 77.0f);
    EXPECT_FLOAT_EQ(Addon::sharedBrushOpacity, 0.25f);
    EXPECT_EQ(Addon::sharedSelectedTool, Addon::eyeDropperSelected);
    EXPECT_EQ(scene.addon().brushColour, sxPackColour(77, 40, 50, 60)) << "alpha stays as it was";
    EXPECT_EQ(scene.addon().paletteCaption, "Color Palette : Autumn");

    SxPropertySet odd;
    odd.setString("HandTintBrushBrushSize", "900");
    odd.setString("HandTintBrushBrushOpacity", "-2");
    odd.setString("HandTintBrushSelectedTool", "7");
    // The fraction is cut off before the range is applied: 300.7 becomes 300 and then 255, and
    // 12.9 becomes 12. No blue key is given, so that channel falls back to 120 and does not keep
    // its 50.
    odd.setString("brushColor.red", "300.7");
    odd.setString("brushColor.green", "12.9");
    odd.setString("SxLabelColorPickerWithColorHistoryPaletteName", "");
    scene.addon().loadSettings(odd, false);
    EXPECT_FLOAT_EQ(Addon::sharedBrushSize, 250.0f);
    EXPECT_FLOAT_EQ(Addon::sharedBrushOpacity, 0.0f);
    EXPECT_EQ(Addon::sharedSelectedTool, Addon::eyeDropperSelected);
    EXPECT_EQ(scene.addon().brushColour, sxPackColour(77, 255, 12, 120)) << "whole parts, blue's default 120";
    EXPECT_EQ(scene.addon().paletteCaption, "Color Palette : ");
}

//==============================================================================
TEST_F(HandTint, RebuiltControlsMakeThreeNewToolsAndBringTheEyeDropperBack)
{
    HandTintScene scene;
    scene.buildAll();
    auto* history = scene.frame->getColorHistory();
    ASSERT_NE(history, nullptr);
    auto* oldPicker = scene.addon().getColourPicker();
    ASSERT_NE(oldPicker, nullptr);
    // The history reports to one picker at a time. It has to be detached when the controls go, or
    // the history would call into a deleted picker.
    EXPECT_EQ(history->getChangedCallback(), oldPicker);

    scene.paint(scene.addon().getPaintTool(), { { 50, 50 }, { 150, 60 } });
    scene.frame->setCurrentTool(scene.addon().getEyeDropperTool());
    // A SafePointer turns null when its component is deleted, so the tools can be checked after
    // the release without touching freed memory.
    juce::Component::SafePointer<SxTool> oldTools[] = { scene.addon().getPaintTool(), scene.addon().getEraseTool(),
                                                        scene.addon().getEyeDropperTool() };

    // Releasing deletes the tools, empties the layer's list and leaves the frame with no current
    // tool, while the strokes stay with the add-on.
    scene.layer->releaseControls();
    for (auto& tool : oldTools)
        EXPECT_EQ(tool.getComponent(), nullptr) << "deleted";
    EXPECT_EQ(scene.frame->currentTool.getComponent(), nullptr);
    EXPECT_NE(history->getChangedCallback(), oldPicker) << "the removed picker is told nothing more";
    EXPECT_TRUE(scene.layer->tools.isEmpty());

    // The controls are rebuilt into an empty panel, and the old one is deleted here, after the
    // release.
    scene.layout = std::make_unique<SxLayoutComponent>(false, true);
    scene.layout->setSize(256, 900);
    scene.layout->resetLayout(5, 3);
    scene.buildAll();
    auto* dropper = scene.addon().getEyeDropperTool();
    ASSERT_NE(dropper, nullptr);
    // No one has called setCurrentTool since the rebuild. The choice of tool is kept in a shared
    // field that outlives the controls, and the build makes that tool current again.
    EXPECT_EQ(scene.frame->currentTool.getComponent(), dropper);
    EXPECT_TRUE(dropper->isActive());
    ASSERT_EQ(scene.layer->tools.size(), 3);
    EXPECT_TRUE(scene.layer->tools.contains(scene.addon().getPaintTool()));
    EXPECT_TRUE(scene.layer->tools.contains(scene.addon().getEraseTool()));
    EXPECT_TRUE(scene.layer->tools.contains(dropper));
    EXPECT_EQ(scene.addon().getStrokes().size(), 1u) << "the strokes survive";
    auto* tabs = scene.addon().getTabController();
    // The tab may turn its page only once messages are handled, so the loop is run until the page
    // shows.
    EXPECT_TRUE(testloop::runUntil([tabs] { return tabs->getShownIndex() == Addon::eyeDropperSelected; }))
        << "the eye dropper's page shows";
}

TEST_F(HandTint, ToolStripSlidersDriveTheSharedSizeAndOpacity)
{
    HandTintScene scene;
    // Set before the build, so that the tools get their sliders in the tool strip. The effect
    // panel is not needed here and is not built.
    scene.frame->showToolsInToolStrip(true);
    scene.addon().buildToolControls(*scene.layer);
    auto* panel = scene.addon().getPaintTool()->getToolUIComponent();
    ASSERT_NE(panel, nullptr);
    SxSlider* size = nullptr;
    SxSlider* opacity = nullptr;
    // The sliders are found by name among the panel's direct children. A child of another type
    // would leave the pointer null and stop the test at the asserts below.
    for (auto* child : panel->getChildren())
    {
        if (child->getName() == "manualBrushSizeSlider")
            size = dynamic_cast<SxSlider*>(child);
        if (child->getName() == "manualBrushOpacitySlider")
            opacity = dynamic_cast<SxSlider*>(child);
    }
    ASSERT_NE(size, nullptr);
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->getSlider()->getMaximum(), 1.0);
    EXPECT_EQ(size->getSlider()->getMaximum(), 250.0);

    // A synchronous notification calls the listeners before setValue returns, so the shared size
    // and the tool can be checked at once. Each of the two slider changes also takes one undo
    // snapshot.
    size->getSlider()->setValue(66.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(Addon::sharedBrushSize, 66.0f);
    EXPECT_FLOAT_EQ(scene.addon().getPaintTool()->getBrushSize(), 66.0f);
    opacity->getSlider()->setValue(0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(Addon::sharedBrushOpacity, 0.3f);
    EXPECT_FLOAT_EQ(scene.addon().getEraseTool()->getOpacity(), 0.3f);
    EXPECT_EQ(scene.frame->undoSnapshots, 2);

    // A second build without a release leaves one set of controls.
    const int children = panel->getNumChildComponents();
    // The second build has to clear away the first set, or the layer would list six tools and the
    // panel would hold each slider twice.
    scene.addon().buildToolControls(*scene.layer);
    EXPECT_EQ(panel->getNumChildComponents(), children);
    EXPECT_EQ(scene.layer->tools.size(), 3);
}

TEST_F(HandTint, AToolRowDeletedBeforeTheReleaseTakesItsToolsOffTheLayersList)
{
    for (const bool colorize : { false, true })
    {
        SCOPED_TRACE(colorize ? "colorize" : "hand tint");
        HandTintScene scene(colorize);
        // The effect's column shows the tools on its own row.
        scene.frame->showToolsInToolStrip(false);
        // A tool that is not the add-on's stands on the same list. It shows that cleaning up takes
        // off exactly the add-on's three tools and leaves the others in place.
        auto* own = new SxTool("layersOwnTool");
        scene.layer->addTool(own, false);
        const auto before = scene.layer->tools;

        // Six cycles pair each of the three tools with both orders of deletion: the even cycles
        // make tools 0, 2 and 1 current, the odd ones 1, 0 and 2.
        for (int cycle = 0; cycle < 6; ++cycle)
        {
            SCOPED_TRACE(cycle);
            scene.layout = std::make_unique<SxLayoutComponent>(false, true);
            scene.layout->setSize(256, 900);
            scene.layout->resetLayout(5, 3);
            scene.buildAll();
            // The layer's own tool and three from the add-on. A higher count would mean that tools
            // of an earlier cycle were still listed.
            ASSERT_EQ(scene.layer->tools.size(), 4);
            juce::Component::SafePointer<SxTool> made[] = { scene.addon().getPaintTool(),
                                                            scene.addon().getEraseTool(),
                                                            scene.addon().getEyeDropperTool() };
            for (auto& tool : made)
                ASSERT_TRUE(tool->getParentComponent() != nullptr
                            && tool->getParentComponent()->getName() == "toolRow");
            scene.frame->setCurrentTool(made[cycle % 3].getComponent());

            // Every other cycle the column goes first, taking the tools on its row with it.
            if (cycle % 2 == 1)
            {
                // Deleting the column deletes its row and the tools on it, without the layer being
                // asked. The tools must leave the layer's list and the canvas by themselves, or
                // both would keep dangling pointers.
                scene.layout.reset();
                for (auto& tool : made)
                    EXPECT_EQ(tool.getComponent(), nullptr) << "the row deleted it";
                EXPECT_EQ(scene.layer->tools, before);
                EXPECT_EQ(scene.canvas().getCurrentTool(), nullptr);
            }

            // In odd cycles the tools are already gone, so the release must cope with controls
            // deleted elsewhere. In even cycles it deletes them itself while their row still
            // stands.
            scene.layer->releaseControls();
            for (auto& tool : made)
                EXPECT_EQ(tool.getComponent(), nullptr);
            EXPECT_EQ(scene.layer->tools, before);
            EXPECT_EQ(scene.frame->currentTool.getComponent(), nullptr);
            EXPECT_EQ(scene.canvas().getCurrentTool(), nullptr);
        }
    }
}
