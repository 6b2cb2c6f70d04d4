/*
 * Checks the effect's panel against a recording frame in place of the real editor. PanelFixture
 * puts a counting effect on a layer stack, gives it a small working image and builds its controls;
 * the tests then call the panel's handlers directly or feed it mouse events, and read back the
 * frame's records of snapshots, renders and tool requests. Brush size, opacities, active-brush
 * flags and the mask are static members of TessarynEffect, so the fixture sets them before the
 * build and puts the brush values back afterwards. A test that rebuilds the panel must call
 * release() before build().
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "layers/LayerManager.h"
#include "layers/effect/TessarynEffect.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tools/SxBrushTool.h"
#include "ui/kit/SxLabelSegmentController.h"
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxSlider.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The real effect, counting the changes its panel reports.
class CountingEffect : public TessarynEffect
{
public:
    // Counts first and then forwards, so the base class still does the real work and the frame's
    // records can be compared with this count.
    void controlChanged(juce::Component* control) override
    {
        ++changes;
        TessarynEffect::controlChanged(control);
    }
    int changes = 0;
};

// The effect's brushes are the registered maker's SxBrushTools; another
// kind throws, which fails the test.
SxBrushTool& brushOf(SxTool* tool) { return dynamic_cast<SxBrushTool&>(*tool); }

// Depth-first search below parent, which is not tested itself. A child is checked before its own
// children, and the first match wins; null when nothing matches. Either the name or the component
// ID will do.
juce::Component* findNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name || child->getComponentID() == name)
            return child;
        if (auto* inner = findNamed(*child, name))
            return inner;
    }
    return nullptr;
}

// A frame, a stack holding the effect above nothing, a 40 x 30 working image
// with its brush mask, and the effect's panel built and placed as the frame
// places it.
struct PanelFixture
{
    // The frame has its working image and the effect its callback before the effect is told of its
    // source; that call leaves the brush mask in place, which the mask test relies on.
    PanelFixture()
    {
        working.reset(new SxImageRgbaBytes(40, 30));
        frame.workingImageForTests = working.get();
        manager.setCallback(&frame);
        effect = new CountingEffect();
        effect->layerCallback = &frame;
        manager.appendLayer(effect);
        effect->sourceImageChanged(working.get(), true);

        // Set before build(), which reads them: the remove brush is flagged as the active one, so
        // the first build makes it the current tool, and the size sliders open at 120.
        TessarynEffect::brushSize = 120.0f;
        TessarynEffect::restoreBrushOpacity = 0.75f;
        TessarynEffect::removeBrushOpacity = 0.5f;
        TessarynEffect::restoreBrushWasActive = false;
        TessarynEffect::removeBrushWasActive = true;
        build();
    }
    ~PanelFixture()
    {
        // Comes before the resets below: releasing the controls writes the two WasActive flags
        // from the frame's current tool, and would overwrite start values set earlier.
        effect->releaseControls();
        frame.setCurrentTool(nullptr);
        effect->sourceImageChanged(nullptr, true);
        window.reset();
        // The brush state is process-wide: later tests expect its start values.
        TessarynEffect::brushSize = 120.0f;
        TessarynEffect::restoreBrushOpacity = 0.75f;
        TessarynEffect::removeBrushOpacity = 0.5f;
        TessarynEffect::restoreBrushWasActive = false;
        TessarynEffect::removeBrushWasActive = true;
    }

    // Builds the controls and places the first tab page in the frame. The records and the change
    // count are cleared last, so whatever the build itself asked for is not counted in a test; the
    // frame's current tool survives the clearing.
    void build()
    {
        effect->buildControls();
        page = effect->tabPages.getFirst();
        if (page != nullptr)
        {
            frame.getEffectControlComponent()->addAndMakeVisible(page);
            page->setBounds(0, 0, 256, 700);
            page->finishLayout();
        }
        toolBar = effect->buildToolControls();
        frame.clearRecords();
        effect->changes = 0;
    }
    // Drops the controls as the end of a panel does. The page belongs to the released controls, so
    // the pointer is cleared with them; the effect and its static brush state stay.
    void release()
    {
        effect->releaseControls();
        page = nullptr;
    }

    // 1 is the restore brush's slider; any other number gives the remove brush's.
    SxSlider& sizeSlider(int n) { return *(n == 1 ? effect->restoreSizeSlider : effect->removeSizeSlider); }
    // Searches the remove brush's tool UI only, which is why the names asked for end in 2.
    juce::Component* maskButton(const juce::String& name)
    {
        return findNamed(*effect->removeBrushTool->getToolUIComponent(), name);
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // stack, and the effect it owns, go while the image and the frame they point to still exist.
    TemporaryHome home;
    BrushTestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr working;
    LayerManager manager;
    CountingEffect* effect = nullptr;   // owned by the stack
    SxMainTabComponent* page = nullptr;
    SxComponent* toolBar = nullptr;
};
} // namespace

TEST(TessarynEffectPanel, AdjustPageHoldsTheParameterControlsWithTheirNamesAndCaptions)
{
    PanelFixture f;
    ASSERT_NE(f.page, nullptr);
    EXPECT_EQ(f.page->getName(), "Adjust");
    ASSERT_NE(f.page->getTabButton(), nullptr);
    EXPECT_EQ(f.page->getTabButton()->getWidth(), 24);

    // Component name and the caption shown for it; the two may differ, as with strokeLengthSlider,
    // shown as Taper Length.
    const std::pair<const char*, const char*> sliders[] = {
        { "preSharpenSlider", "Detail" },         { "colorizeSlider", "Colorize Detail" },
        { "strokeLengthSlider", "Taper Length" }, { "lightenSlider", "Lighten" },
        { "brightenLightSlider", "Brighten" },    { "postSharpenSlider", "Edge Sharpen" },
        { "saturationSlider", "Color Boost" },    { "contrastSlider", "Contrast" },
        { "smoothingSlider", "Smoothing" },
    };
    for (const auto& [name, caption] : sliders)
    {
        auto* slider = dynamic_cast<SxLabelSlider*>(findNamed(*f.page, name));
        ASSERT_NE(slider, nullptr) << name;
        EXPECT_EQ(slider->getCaption()->getText(), caption);
    }
    auto* style = dynamic_cast<SxLabelSegmentController*>(findNamed(*f.page, "strokeStyleSegment"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->getSegments()->getCaptions(), juce::StringArray({ "Light", "Dark" }));
    auto* detail = dynamic_cast<SxLabelSegmentController*>(findNamed(*f.page, "detailSizeSegment"));
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->getSegments()->getButtons().size(), 3);
    EXPECT_EQ(detail->getSegments()->getButtons()[1]->getTooltip(), "Creates a dreamy glow to color and light");

    EXPECT_EQ(f.effect->restoreBrushTool->getName(), "brushOnTool");
    EXPECT_EQ(f.effect->restoreBrushTool->getTooltip(), "Restores the effect by brushing (B)");
    EXPECT_EQ(f.effect->removeBrushTool->getName(), "brushOffTool");
    EXPECT_EQ(f.effect->removeBrushTool->getTooltip(), "Removes the effect by brushing (E)");
    EXPECT_TRUE(brushOf(f.effect->removeBrushTool).hideMaskOverlay);
    EXPECT_EQ(brushOf(f.effect->restoreBrushTool).getMode(), SxBrushMode::erase);
    EXPECT_EQ(brushOf(f.effect->removeBrushTool).getMode(), SxBrushMode::paint);
    EXPECT_EQ(f.sizeSlider(1).getSlider()->getMinimum(), 10.0);
    EXPECT_EQ(f.sizeSlider(1).getSlider()->getMaximum(), 250.0);
    // A JUCE slider starts with the range 0 to 10 and clamps its value, so binding 120 before the
    // range of 10 to 250 is set would leave 10. The next check sees that no clamped value reached
    // the shared size.
    EXPECT_EQ(f.sizeSlider(2).getSlider()->getValue(), 120.0) << "the range is set before the binding";
    EXPECT_FLOAT_EQ(TessarynEffect::brushSize, 120.0f);
    for (const char* name : { "fillButton2", "clearButton2", "invertButton2", "strokesLabel2" })
        EXPECT_NE(f.maskButton(name), nullptr) << name;
}

TEST(TessarynEffectPanel, ReleasingADraggedParameterSliderReportsOnceSnapshotsOnceAndRendersOnce)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";
    PanelFixture f;
    f.window = std::make_unique<TestMainWindow>(f.frame);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    auto* row = dynamic_cast<SxLabelSlider*>(findNamed(*f.page, "smoothingSlider"));
    ASSERT_NE(row, nullptr);
    auto* inner = row->getSlider();
    ASSERT_TRUE(inner->isShowing());
    ASSERT_GT(inner->getWidth(), 40);

    // Cleared so that the dirty flag found at the end can only come from the drag.
    f.effect->setDirty(false);
    f.frame.clearRecords();
    f.effect->changes = 0;
    // The slider's own mouse handlers, as the window delivers a drag to it.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const float y = (float) inner->getHeight() / 2.0f;
    const juce::Point<float> start { 3.0f, y };
    // Each event carries the same press position, and counts as dragged once it has left that
    // point.
    auto eventAt = [&](juce::Point<float> at) {
        return juce::MouseEvent(source, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, inner, inner, juce::Time::getCurrentTime(), start,
                                juce::Time::getCurrentTime(), 1, at != start);
    };
    inner->mouseDown(eventAt(start));
    // Steps of 10 pixels, then one move to exactly 3 pixels from the right edge, where the button
    // is released. With a width of 100 the moves go to 10, 20 and so on to 90, then 97.
    for (float x = 10.0f; x < (float) inner->getWidth() - 3.0f; x += 10.0f)
        inner->mouseDrag(eventAt({ x, y }));
    inner->mouseDrag(eventAt({ (float) inner->getWidth() - 3.0f, y }));
    EXPECT_EQ(f.effect->changes, 0) << "nothing is reported during the drag";
    inner->mouseUp(eventAt({ (float) inner->getWidth() - 3.0f, y }));
    // The framework posts the end-of-drag change.
    EXPECT_TRUE(testloop::runUntil([&] { return f.effect->changes > 0; }));
    // Runs on after the first report, so that a second one still in the queue would arrive and
    // fail the counts below.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    EXPECT_EQ(f.effect->changes, 1);
    EXPECT_EQ(f.frame.undoSnapshots, 1);
    EXPECT_EQ(f.frame.stackRenderRequests, 1);
    EXPECT_TRUE(f.effect->isDirty());
    EXPECT_GT(f.effect->smoothing, 0.8f);
}

TEST(TessarynEffectPanel, TaperStyleSwapsTheCaptionsAtOnceAndAPresetDoesTheSame)
{
    PanelFixture f;
    auto* style = dynamic_cast<SxLabelSegmentController*>(findNamed(*f.page, "strokeStyleSegment"));
    ASSERT_NE(style, nullptr);
    style->segmentChanged(1, style->getSegments());
    EXPECT_EQ(f.effect->strokeStyle, 1);
    EXPECT_EQ(f.effect->lightenSlider->getCaption()->getText(), "Blacken");
    EXPECT_EQ(f.effect->brightenSlider->getCaption()->getText(), "Darken");
    EXPECT_EQ(f.frame.undoSnapshots, 1);
    EXPECT_EQ(f.frame.stackRenderRequests, 1);

    style->segmentChanged(0, style->getSegments());
    EXPECT_EQ(f.effect->lightenSlider->getCaption()->getText(), "Lighten");
    EXPECT_EQ(f.effect->brightenSlider->getCaption()->getText(), "Brighten");

    SxPropertySet preset;
    // The field is written directly, past the segment control, so the captions still read Lighten
    // and Brighten from the step above until the preset is loaded.
    f.effect->strokeStyle = 1;
    f.effect->saveSettings(preset, false);
    f.effect->strokeStyle = 0;
    f.effect->loadSettings(preset, false);
    EXPECT_EQ(f.effect->lightenSlider->getCaption()->getText(), "Blacken");
    EXPECT_EQ(f.effect->brightenSlider->getCaption()->getText(), "Darken");
}

TEST(TessarynEffectPanel, BrushSlidersMoveBothBrushesWithoutSnapshotOrRender)
{
    PanelFixture f;
    auto* inner = f.sizeSlider(1).getSlider();
    // The value is set silently and the listener then called by hand, so the handler runs at once,
    // without the message loop.
    inner->setValue(60.0, juce::dontSendNotification);
    f.effect->sliderValueChanged(inner);
    EXPECT_FLOAT_EQ(TessarynEffect::brushSize, 60.0f);
    EXPECT_EQ(f.sizeSlider(2).getSlider()->getValue(), 60.0);
    EXPECT_FLOAT_EQ(brushOf(f.effect->restoreBrushTool).getBrushSize(), 60.0f);
    EXPECT_FLOAT_EQ(brushOf(f.effect->removeBrushTool).getBrushSize(), 60.0f);

    auto* opacity = f.effect->removeOpacitySlider->getSlider();
    opacity->setValue(0.2, juce::dontSendNotification);
    f.effect->sliderValueChanged(opacity);
    EXPECT_FLOAT_EQ(brushOf(f.effect->removeBrushTool).getOpacity(), 0.2f);
    // Size is shared by both brushes, opacity is not: the restore brush keeps the fixture's 0.75.
    EXPECT_FLOAT_EQ(brushOf(f.effect->restoreBrushTool).getOpacity(), 0.75f);

    EXPECT_EQ(f.frame.undoSnapshots, 0);
    EXPECT_EQ(f.frame.stackRenderRequests, 0);
    EXPECT_TRUE(f.frame.regionRenders.empty());
}

TEST(TessarynEffectPanel, BracketKeysStepTheSizeWithinTheSliderRange)
{
    PanelFixture f;
    // Written past the sliders, which still show 120: the step starts from the shared size. A step
    // that would pass the limit stops on it, so 245 goes to 250.
    TessarynEffect::brushSize = 245.0f;
    EXPECT_TRUE(f.effect->keyPressed(juce::KeyPress(']', 0, ']')));
    EXPECT_FLOAT_EQ(TessarynEffect::brushSize, 250.0f);
    EXPECT_EQ(f.sizeSlider(1).getSlider()->getValue(), 250.0);
    EXPECT_FLOAT_EQ(brushOf(f.effect->removeBrushTool).getBrushSize(), 250.0f);
    EXPECT_EQ(f.frame.undoSnapshots, 1);
    // At the limit nothing changes, so the key is not consumed and no snapshot is taken.
    EXPECT_FALSE(f.effect->keyPressed(juce::KeyPress(']', 0, ']')));
    EXPECT_EQ(f.frame.undoSnapshots, 1);

    TessarynEffect::brushSize = 20.0f;
    // The text character alone is enough (another key code for the same key).
    EXPECT_TRUE(f.effect->keyPressed(juce::KeyPress(0x5b + 0x1000, 0, '[')));
    EXPECT_FLOAT_EQ(TessarynEffect::brushSize, 10.0f);
    EXPECT_FALSE(f.effect->keyPressed(juce::KeyPress('[', 0, '[')));
    EXPECT_FALSE(f.effect->keyPressed(juce::KeyPress('x', 0, 'x')));
}

TEST(TessarynEffectPanel, LetterKeysChooseTheBrushWithoutConsumingTheKey)
{
    PanelFixture f;
    ASSERT_EQ(f.frame.currentTool.getComponent(), f.effect->removeBrushTool);
    // The brush changes although the answer is false: the key stays free for other handlers.
    EXPECT_FALSE(f.effect->keyPressed(juce::KeyPress('b', 0, 'b')));
    EXPECT_EQ(f.frame.currentTool.getComponent(), f.effect->restoreBrushTool);
    const auto requests = f.frame.toolRequests.size();
    EXPECT_FALSE(f.effect->keyPressed(juce::KeyPress('B', juce::ModifierKeys::shiftModifier, 'B')));
    EXPECT_EQ(f.frame.toolRequests.size(), requests) << "an active brush is left alone";
    EXPECT_FALSE(f.effect->keyPressed(juce::KeyPress('E', 0, 'e')));
    EXPECT_EQ(f.frame.currentTool.getComponent(), f.effect->removeBrushTool);
}

TEST(TessarynEffectPanel, KeysWithoutControlsDoNothing)
{
    TemporaryHome home;
    BrushTestFrame frame;
    TessarynEffect effect;
    effect.layerCallback = &frame;
    const float size = TessarynEffect::brushSize;
    for (auto key : { juce::KeyPress('[', 0, '['), juce::KeyPress(']', 0, ']'), juce::KeyPress('b', 0, 'b'),
                      juce::KeyPress('e', 0, 'e') })
        EXPECT_FALSE(effect.keyPressed(key));
    EXPECT_FLOAT_EQ(TessarynEffect::brushSize, size);
    EXPECT_TRUE(frame.toolRequests.empty());
    EXPECT_EQ(frame.undoSnapshots, 0);
}

TEST(TessarynEffectPanel, MaskButtonsEditTheWholeMaskThenRenderItAndSnapshotOnce)
{
    PanelFixture f;
    auto* mask = TessarynEffect::brushMask.get();
    ASSERT_NE(mask, nullptr);
    const size_t count = (size_t) mask->width * (size_t) mask->height;
    // A fixed seed keeps the run repeatable; varied bytes show an inversion that a uniform mask
    // could confuse with a fill.
    juce::Random random(7);
    for (size_t i = 0; i < count; ++i)
        mask->getRowPointer(0)[i] = (uint8_t) random.nextInt(256);
    std::vector<uint8_t> before(mask->getRowPointer(0), mask->getRowPointer(0) + count);

    // Clears the records before the click, so the counts hold for each press by itself.
    auto press = [&f](const juce::String& name) {
        auto* button = dynamic_cast<juce::Button*>(f.maskButton(name));
        ASSERT_NE(button, nullptr) << name;
        f.frame.clearRecords();
        f.effect->buttonClicked(button);
        ASSERT_EQ(f.frame.regionRenders.size(), 1u) << name;
        // The right and bottom edges are inclusive: 40 x 30 pixels end at 39 and 29.
        EXPECT_EQ(f.frame.regionRenders[0], SxRect(0, 0, 39, 29)) << name;
        EXPECT_EQ(f.frame.undoSnapshots, 1) << name;
        EXPECT_EQ(f.frame.stackRenderRequests, 0) << name;
    };
    press("invertButton2");
    // Each byte becomes 255 minus itself, so 200 gives 55 and a second press gives 200 back.
    EXPECT_EQ(mask->getRowPointer(0)[0], (uint8_t) (255 - before[0]));
    press("invertButton2");
    EXPECT_EQ(std::memcmp(mask->getRowPointer(0), before.data(), count), 0);

    press("fillButton2");
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(mask->getRowPointer(0)[i], 0);
    press("clearButton2");
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(mask->getRowPointer(0)[i], 255);

    // Without a mask only the render and the snapshot happen.
    f.effect->sourceImageChanged(nullptr, true);
    // The local mask pointer is not used from here on, as the effect has let its mask go. The
    // region expected of the press is still the full 40 x 30, so it cannot come from the mask.
    ASSERT_EQ(TessarynEffect::brushMask, nullptr);
    press("fillButton2");
}

TEST(TessarynEffectPanel, RebuildMakesTheBrushThatWasActiveCurrentAgain)
{
    PanelFixture f;
    EXPECT_EQ(f.frame.currentTool.getComponent(), f.effect->removeBrushTool) << "the first build";
    // Changed through the frame, not the effect: the release has to find out from the frame which
    // brush is current.
    f.frame.setCurrentTool(f.effect->restoreBrushTool);

    f.release();
    EXPECT_EQ(f.effect->restoreBrushTool, nullptr);
    EXPECT_TRUE(TessarynEffect::restoreBrushWasActive);
    EXPECT_FALSE(TessarynEffect::removeBrushWasActive);
    EXPECT_TRUE(f.effect->tabPages.isEmpty());
    EXPECT_EQ(f.effect->toolBarComponent, nullptr);

    // The flags saved by the release choose the tool here; the fixture's own start values would
    // have chosen the remove brush.
    f.build();
    ASSERT_NE(f.toolBar, nullptr) << "a new tool-bar component after the release";
    EXPECT_EQ(f.frame.currentTool.getComponent(), f.effect->restoreBrushTool);
    EXPECT_EQ(f.effect->getCurrentTool(), f.effect->restoreBrushTool);
    EXPECT_EQ(f.effect->tools.size(), 2);
    EXPECT_EQ(f.sizeSlider(1).getSlider()->getValue(), 120.0) << "the brush state outlives the panel";
}
