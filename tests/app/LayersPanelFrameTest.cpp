// The frame's side of the layers panel: its place, adding through the style
// pop-over, select-all, undo and the selected layer's canvas marks.

#include "tests/ui/panels/LayersPanelTestSupport.h"

#include "app/GenericAppDocument.h"
#include "tools/SxToolTabController.h"
#include "ui/kit/SxPopoverComboBox.h"

using namespace layerspanel;

namespace
{
    // Counts the canvas marks it is asked to paint.
    class MarkingLayer : public PanelLayer
    {
    public:
        // Returns the marking type, not the base PanelLayer, so a layer made through this call
        // still counts its marks.
        Layer* createInstance() override { return new MarkingLayer(); }
        juce::String getClassKey() const override { return "MarkingLayer"; }
        void paintCanvasMarks(juce::Graphics& g, juce::Component& canvas, const SxRect& imageArea,
                              const SxRect& canvasArea) override
        {
            // Nothing is drawn; the call only records what the canvas passed in. The test resets
            // the counter between paints, but the last canvas and areas stay until the next call
            // overwrites them.
            juce::ignoreUnused(g);
            ++marks;
            lastCanvas = &canvas;
            lastImageArea = imageArea;
            lastCanvasArea = canvasArea;
        }
        int marks = 0;
        juce::Component* lastCanvas = nullptr;
        SxRect lastImageArea, lastCanvasArea;
    };

    using LayersPanelFrameTest = LayersPanelTest;
}

TEST_F(LayersPanelFrameTest, ThePanelSitsAboveTheEffectControlsAndAddsThroughTheStylePopover)
{
    auto* inFrame = FrameCommands::findChildByName(*frame, "layerContainer");
    ASSERT_EQ(inFrame, &panel());
    EXPECT_EQ(panel().getY(), 0);

    // The group has to exist before the click, because the test then looks for the prototype's row
    // in the opened pop-over.
    frame->getEffectGroups().addEffectGroup("Tests", {}, { &plainPrototype });
    auto layers = stackPlainLayers(1);
    const int undo = frame->undoStates;
    mouse->click(*panel().getAddLayerButton(), centreOf(*panel().getAddLayerButton()));
    auto* popover = panel().getAddLayerPopover();
    ASSERT_NE(popover, nullptr);
    // The row is found by its text, so the test does not depend on what else the pop-over lists or
    // in which order. If no row matches, -1 fails the assertion before the index is used.
    int row = -1;
    for (int i = 0; i < popover->getItemCount(); ++i)
        if (popover->getItemText(i) == "PanelLayer")
            row = i;
    ASSERT_GE(row, 0);
    popover->getRowButton(row)->triggerClick();
    // The layer arrives through the message loop, so the test waits for it. One plain layer on top
    // of the stack's own first layer makes two, and the added one makes three, at index 2.
    ASSERT_TRUE(runUntil([this] { return stack().getNumLayers() == 3; }));

    auto* added = stack().getLayer(2);
    EXPECT_EQ(added->getClassKey(), "PanelLayer");
    EXPECT_TRUE(added->isSelected());
    EXPECT_EQ(rowOrder(), stackOrder());
    // Adding through the pop-over costs exactly one undo step, counted from before the button was
    // clicked.
    EXPECT_EQ(frame->undoStates, undo + 1);
    EXPECT_TRUE(added->isDirty());
    ASSERT_TRUE(runUntil([this] { return panel().getAddLayerPopover() == nullptr; }));
}

TEST_F(LayersPanelFrameTest, SelectAllUndoAndRedoGoThroughThePanel)
{
    auto layers = stackPlainLayers(2);
    // This state holds three layers, two of them with rows, which is what the undo below is
    // expected to show again.
    frame->pushUndoState();
    LayerRecorder recorder;
    panel().addLayerChangedDelegate(&recorder);

    frame->selectAll();
    EXPECT_TRUE(layers[0]->isSelected());
    EXPECT_TRUE(layers[1]->isSelected());
    // Only the last notification is checked: selecting all ends with the first of the two plain
    // layers.
    EXPECT_EQ(recorder.told.getLast(), layers[0]);
    // The recorder is a local object, so it is taken off the panel before the rows change again
    // and before it goes out of scope.
    panel().removeLayerChangedDelegate(&recorder);

    panel().addLayerRow(frame->createLayerFromPrototype(&plainPrototype), -1);
    ASSERT_EQ(panel().getRows().size(), 3);

    // Every stack replacement rebuilds the rows from the stack.
    frame->undo();
    // The counts differ by one because the stack's first layer has no row: three layers show two
    // rows here, and four show three after the redo. The orders are compared afresh instead of
    // through the pointers in layers, which were taken before the stack was replaced.
    ASSERT_EQ(stack().getNumLayers(), 3);
    EXPECT_EQ(panel().getRows().size(), 2);
    EXPECT_EQ(rowOrder(), stackOrder());
    frame->redo();
    ASSERT_EQ(stack().getNumLayers(), 4);
    EXPECT_EQ(panel().getRows().size(), 3);
    EXPECT_EQ(rowOrder(), stackOrder());
    EXPECT_TRUE(panel().getAddLayerButton()->isEnabled());
}

TEST_F(LayersPanelFrameTest, OnlyTheOneSelectedLayerPaintsItsCanvasMarks)
{
    // The test keeps these pointers to read the counters after each paint; it does not delete the
    // layers itself once they are stacked.
    auto* first = new MarkingLayer();
    auto* second = new MarkingLayer();
    frame->stackLayers({ first, second });
    ASSERT_NE(frame->getCanvas().getDocument(), nullptr);
    auto& canvas = *frame->getCanvas().getDocument();
    // The canvas is given the address of this local image, so the image must be detached again at
    // the end of the test, before it goes out of scope.
    SxImageRgbaBytes working(64, 48);
    canvas.setImage(&working);
    canvas.setBounds(0, 0, 400, 300);

    // Paints the canvas at once into an image of its own size, so the marks can be counted without
    // waiting for a repaint from the system.
    auto paintOnce = [&canvas] {
        juce::Image target(juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        juce::Graphics g(target);
        canvas.paintEntireComponent(g, false);
    };

    struct Case
    {
        const char* name;
        bool selectFirst, selectSecond;
        int firstMarks, secondMarks;
    };
    // Marks are expected only when exactly one layer is selected. With both selected neither layer
    // paints any, so the expected counts are 0 and 0 and not 1 and 1.
    for (const Case c : { Case { "none", false, false, 0, 0 }, Case { "the second", false, true, 0, 1 },
                          Case { "both", true, true, 0, 0 } })
    {
        SCOPED_TRACE(c.name);
        // A null layer with true clears the selection left by the previous case; the calls with
        // false then add to it, which is how both layers come to be selected.
        stack().selectLayer(nullptr, true);
        if (c.selectFirst)
            stack().selectLayer(first, false);
        if (c.selectSecond)
            stack().selectLayer(second, false);
        first->marks = second->marks = 0;
        paintOnce();
        EXPECT_EQ(first->marks, c.firstMarks);
        EXPECT_EQ(second->marks, c.secondMarks);
    }
    // These values date from the case with only the second layer selected, since the last case
    // paints no marks. The canvas area is inclusive: a canvas 400 wide and 300 high ends at 399
    // and 299.
    EXPECT_EQ(second->lastCanvas, &canvas);
    EXPECT_EQ(second->lastCanvasArea.right, 399.0f);
    EXPECT_EQ(second->lastCanvasArea.bottom, 299.0f);
    EXPECT_GT(second->lastImageArea.right, second->lastImageArea.left);
    canvas.setImage(nullptr);
}

TEST_F(LayersPanelFrameTest, ALoadedLayerPresetShowsItsRows)
{
    auto layers = stackPlainLayers(2);
    // Passing false adds each layer to the selection, so the preset is saved with both plain
    // layers selected.
    for (auto* layer : layers)
        stack().selectLayer(layer, false);
    ASSERT_TRUE(frame->savePreset("Pair", PresetKind::layer));
    const auto file = frame->getPresets().getEffectPresetFolder(stack().firstEffectLayer()).getChildFile("Pair.prel");
    ASSERT_TRUE(file.existsAsFile());

    frame->presetChosen(file);
    // The preset's layers are added to the stack, not put in place of it: three layers and the two
    // loaded ones make five, and the rows go from two to four. Both changes arrive through the
    // message loop.
    ASSERT_TRUE(runUntil([this] { return stack().getNumLayers() == 5; }));
    ASSERT_TRUE(runUntil([this] { return panel().getRows().size() == 4; }));
    EXPECT_EQ(rowOrder(), stackOrder());
    EXPECT_TRUE(panel().getAddLayerButton()->isEnabled());
}

// The frame's switch for tools in its strip can change after the frame was
// built: whichever way it is switched before a selection change, the strip the
// layout owns stays in its holder, shown only while the frame uses it.
TEST_F(LayersPanelFrameTest, SwitchingToolsInTheStripBeforeASelectionChangeKeepsTheStrip)
{
    auto& layout = frame->getLayout();
    auto* strip = layout.getToolTabStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(layout.toolTabHolder, nullptr);
    auto layers = stackPlainLayers(2);
    // The order covers a switch in both directions and also setting the same value twice in a row.
    for (const bool inStrip : { false, true, false, false, true })
    {
        SCOPED_TRACE(inStrip ? "tools in the strip" : "tools in the layer's own bar");
        frame->showToolsInToolStrip(inStrip);
        // Each turn selects and deselects both layers after the switch, so the strip passes
        // through four selection changes before it is checked.
        panel().selectRowForLayer(layers[0], false);
        panel().selectNoRow();
        panel().selectRowForLayer(layers[1], false);
        panel().selectNoRow();
        ASSERT_EQ(layout.getToolTabStrip(), strip);
        // Index 0 and a single child together show that the strip was neither taken out of its
        // holder nor joined by a second one.
        EXPECT_EQ(layout.toolTabHolder->getIndexOfChildComponent(strip), 0);
        EXPECT_EQ(layout.toolTabHolder->getNumChildComponents(), 1);
        EXPECT_EQ(strip->isVisible(), inStrip);
    }
    // The loop checks the strip only with no row selected; this covers it with a layer selected.
    frame->showToolsInToolStrip(true);
    panel().selectRowForLayer(layers[0], false);
    EXPECT_TRUE(strip->isVisible());
}
