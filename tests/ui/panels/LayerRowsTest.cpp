/*
 * Checks the rows of the layers panel in a real window: their geometry and controls, and what the
 * dot, the name, a sub-row and the opacity slider do to the layer behind them. Layers are stacked
 * through the frame, the rows are read back from the panel, and clicks travel through the
 * fixture's mouse. Rows and stacked layers share one index, with 0 for the bottom layer, while on
 * screen the last row lies on top. The render and undo counters are not reset between steps, so
 * the tests compare them with values taken just before the action.
 */
#include "LayersPanelTestSupport.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxLabel.h"
#include "ui/panels/CompositeModeLayerItem.h"

using namespace layerspanel;

namespace
{
    // Two images count as the same only when they share one block of pixel data, so this relies on
    // sxGetInterfaceArt handing out the same shared image for a name; an equal copy would not
    // match. The validity check is needed because two null images would compare equal as well. A
    // null or non-image button gives false, so callers can pass the result of findNamed unchecked.
    bool showsImage(juce::Component* button, const juce::String& artName)
    {
        auto* imageButton = dynamic_cast<juce::ImageButton*>(button);
        if (imageButton == nullptr)
            return false;
        const auto shown = imageButton->getNormalImage();
        const auto art = sxGetInterfaceArt(artName);
        return shown.isValid() && shown.getPixelData() == art.getPixelData();
    }
}

TEST_F(LayersPanelTest, RowsStackFromTheTopWithTheirHeightsNamesAndControls)
{
    auto* plain = new PanelLayer();
    auto* slider = new SliderLayer();
    slider->layerName = "Sliding";
    auto* locked = new LockedLayer();
    auto* mode = new ModeLayer();
    auto* parent = new PanelLayer();
    parent->layerName = "Parent";
    auto* sub = new CountingSubLayer();
    parent->addSubLayer(sub);
    sub->parent = parent;
    // Bottom first: locked becomes row 0 and parent row 4. The test does not delete the layers;
    // the frame clears its stack when it is destroyed.
    frame->stackLayers({ locked, plain, slider, mode, parent });

    const auto& rows = panel().getRows();
    ASSERT_EQ(rows.size(), 5);

    struct Expected
    {
        Layer* layer;
        int height;
        const char* name;
        bool slider, sourceButton, lockBadge;
    };
    // The component names follow the stack index and not layerName: the slider layer is called
    // "Sliding", yet its row is "Layer2". The parent's height is a plain row of 41 plus its one
    // sub-row of 26, which makes 67.
    const Expected table[] = {
        { locked, 41, "Layer0", false, false, true },
        { plain, 41, "Layer1", false, false, false },
        { slider, 41, "Layer2", true, true, false },
        { mode, 61, "Layer3", false, false, false },
        { parent, 67, "Layer4", false, false, false },
    };
    int expectedY = 0;
    // Walks from the top layer down, since the last row sits at y 0. Each row adds its height and
    // a 1 pixel gap, so the rows start at 0, 68, 130, 172 and 214.
    for (int i = 4; i >= 0; --i)
    {
        SCOPED_TRACE(table[i].name);
        auto* row = rows[i];
        EXPECT_EQ(row->getLayer(), table[i].layer);
        EXPECT_EQ(row->getName(), table[i].name);
        EXPECT_EQ(row->getHeight(), table[i].height);
        EXPECT_EQ(row->getY(), expectedY);
        expectedY += table[i].height + 1;
        EXPECT_EQ(findNamed(*row, "layerOpacitySlider") != nullptr, table[i].slider);
        EXPECT_EQ(findNamed(*row, "srcImageButton") != nullptr, table[i].sourceButton);
        EXPECT_EQ(findNamed(*row, "layerLockBadge") != nullptr, table[i].lockBadge);
    }

    // The name area: the layer's name, or its effect name when it has none.
    EXPECT_EQ(rows[2]->getNameArea()->getLabel()->getText(), "Sliding");
    // The plain layer was given no name, so the text comes from PanelLayer::getEffectName.
    EXPECT_EQ(rows[1]->getNameArea()->getLabel()->getText(), "Panel Effect");
    EXPECT_EQ(rows[1]->getNameArea()->getBounds(), juce::Rectangle<int>(80, 12, 100, 20));

    auto* opacity = dynamic_cast<juce::Slider*>(findNamed(*rows[2], "layerOpacitySlider"));
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->getBounds(), juce::Rectangle<int>(192, 15, 33, 14));
    EXPECT_EQ(opacity->getMinimum(), 0.0);
    EXPECT_EQ(opacity->getMaximum(), 1.0);
    EXPECT_DOUBLE_EQ(opacity->getInterval(), 0.01);
    EXPECT_EQ(opacity->getTextValueSuffix(), "%");

    // The sub-row sits under its parent's own row.
    ASSERT_EQ(rows[4]->getSubRows().size(), 1);
    auto* subRow = rows[4]->getSubRows()[0];
    EXPECT_EQ(subRow->getName(), "SubLayer0");
    EXPECT_EQ(subRow->getHeight(), 26);
    EXPECT_EQ(rows[4]->getSubRowContainer()->getY(), 40);
    EXPECT_NE(dynamic_cast<CompositeModeLayerItem*>(rows[3]), nullptr);
}

TEST_F(LayersPanelTest, TheDotHidesTheLayerRendersAndRecordsOneUndoState)
{
    auto layers = stackPlainLayers(2);
    // Nothing above the bottom layer renders from it: the render only blends.
    layers[1]->rerenderWhenBelowChanges = false;
    // Both layers start clean, so neither carries a pending change into the clicks.
    layers[0]->setDirty(false);
    layers[1]->setDirty(false);
    frame->refreshPanel();

    for (int index : { 0, 1 })
    {
        SCOPED_TRACE(index);
        // Clears the flag before each click, so that a suppression left by the first round cannot
        // pass for the second one's.
        frame->clearOverlaySuppression();
        auto* row = panel().getRows()[index];
        const int renders = frame->renders, undo = frame->undoStates;
        clickVisibilityBox(*row);
        EXPECT_FALSE(row->getLayer()->isVisible());
        EXPECT_TRUE(showsImage(findNamed(*row, "layerVisibleCheckbox"), "layer_visible_off"));
        EXPECT_EQ(frame->renders, renders + 1);
        EXPECT_EQ(frame->undoStates, undo + 1);
        EXPECT_TRUE(frame->isOverlaySuppressedOnce());
    }
}

TEST_F(LayersPanelTest, HidingWithADependentLayerAboveShowsTheOverlay)
{
    auto layers = stackPlainLayers(2);
    layers[0]->setDirty(false);
    layers[1]->setDirty(false);
    frame->refreshPanel();
    // The dependence on lower layers is on by default; the test rests on it, so it is checked
    // before the click.
    ASSERT_TRUE(layers[1]->rerenderWhenBelowChanges);

    frame->clearOverlaySuppression();
    clickVisibilityBox(*panel().getRows()[0]);
    EXPECT_FALSE(layers[0]->isVisible());
    // Hiding the lower layer marks the dependent one above it dirty, and in that case the overlay
    // must not be suppressed.
    EXPECT_TRUE(layers[1]->isDirty());
    EXPECT_FALSE(frame->isOverlaySuppressedOnce());
}

TEST_F(LayersPanelTest, TheNameSelectsThenEditsWithoutRenderOrUndo)
{
    auto layers = stackPlainLayers(12);
    // The row positions are read below, so they have to be final first.
    ASSERT_TRUE(waitForRowsToSettle());
    auto* bottom = panel().getRows()[0];
    auto& view = *panel().getScroller();
    view.setViewPosition(0, 0);
    // Twelve rows of 41 pixels with 1 pixel gaps put the bottom row at y 11 x 42 = 462, out of
    // sight while the view is at the top.
    ASSERT_FALSE(view.getViewArea().contains(bottom->getBounds().getCentre()));

    // Scrolled so that the bottom row's name is on screen, then clicked.
    view.setViewPosition(0, bottom->getY() - 20);
    // The first click on an unselected row only selects it and makes the label editable; the
    // editor opens with the second click.
    clickName(*bottom);
    EXPECT_TRUE(layers[0]->isSelected());
    EXPECT_TRUE(bottom->getNameArea()->getLabel()->isEditable());
    EXPECT_FALSE(bottom->getNameArea()->getLabel()->isBeingEdited());

    // Taken after the selecting click, so that only the edit itself is measured.
    const int renders = frame->renders, undo = frame->undoStates;
    clickName(*bottom);
    auto* label = bottom->getNameArea()->getLabel();
    ASSERT_TRUE(label->isBeingEdited());
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("Renamed", false);
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // Waits on the message loop until the editor is gone, because the name is read right after.
    EXPECT_TRUE(runUntil([label] { return ! label->isBeingEdited(); }));
    EXPECT_EQ(layers[0]->layerName, "Renamed");
    EXPECT_EQ(frame->renders, renders);
    EXPECT_EQ(frame->undoStates, undo);

    // A loss of focus keeps the edit as well.
    clickName(*bottom);
    ASSERT_TRUE(runUntil([label] { return label->getCurrentTextEditor() != nullptr; }));
    label->getCurrentTextEditor()->setText("Kept", false);
    // The argument false tells the label to keep the typed text instead of discarding it.
    label->hideEditor(false);
    EXPECT_EQ(layers[0]->layerName, "Kept");
}

TEST_F(LayersPanelTest, AClickOnAnUnselectedNameScrollsItsRowIntoView)
{
    stackPlainLayers(12);
    ASSERT_TRUE(waitForRowsToSettle());
    auto& view = *panel().getScroller();
    auto* row = panel().getRows()[0];
    view.setViewPosition(0, 0);
    // Part of the name shows at the bottom edge: the click selects and
    // brings the whole row's centre into view.
    const int visibleBottom = view.getViewHeight();
    // Puts the lower edge of the view 5 pixels below the top of the name area. With the row at 462
    // and the name area at 12, the edge is at 479, while the row's centre at 482 is still hidden.
    view.setViewPosition(0, row->getY() + row->getNameArea()->getY() + 5 - visibleBottom);
    auto* label = row->getNameArea()->getLabel();
    // Clicks 2 pixels down the label, because its centre would fall below the visible strip.
    mouse->click(*label, { 40.0f, 2.0f });
    EXPECT_TRUE(row->getLayer()->isSelected());
    EXPECT_TRUE(view.getViewArea().contains(row->getBounds().getCentre()));
}

TEST_F(LayersPanelTest, SubRowsMuteWithTheirParentAndFlipAlone)
{
    auto* parent = new PanelLayer();
    auto* sub = new CountingSubLayer();
    parent->addSubLayer(sub);
    sub->parent = parent;
    frame->stackLayers({ parent });
    auto* row = panel().getRows()[0];
    auto* subRow = row->getSubRows()[0];
    auto* subBox = findNamed(*subRow, "layerVisibleCheckbox");
    ASSERT_NE(subBox, nullptr);
    EXPECT_EQ(dynamic_cast<juce::Button*>(subBox)->getTooltip(), "Click to hide or show the chosen layer");
    EXPECT_TRUE(showsImage(subBox, "layer_visible_on"));

    clickVisibilityBox(*row);
    ASSERT_FALSE(parent->isVisible());
    // The sub-layer's own flag is still on here; only its picture changes to show that the parent
    // hides it.
    EXPECT_TRUE(showsImage(subBox, "layer_visible_muted"));

    const int renders = frame->renders;
    ASSERT_TRUE(waitForRowsToSettle());
    mouse->click(*subBox, centreOf(*subBox));
    // The click flips the sub-layer's own flag and reports it once through subLayerChanged. The
    // parent stays hidden and no render is requested.
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(parent->isVisible());
    EXPECT_EQ(sub->changed, 1);
    EXPECT_EQ(frame->renders, renders);
    EXPECT_TRUE(showsImage(subBox, "layer_visible_off"));
}

TEST_F(LayersPanelTest, TheOpacitySliderStoresAndPassesOnWithoutRendering)
{
    auto* layer = new SliderLayer();
    frame->stackLayers({ layer });
    auto* slider = dynamic_cast<juce::Slider*>(findNamed(*panel().getRows()[0], "layerOpacitySlider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getValue(), 1.0);

    const int renders = frame->renders, undo = frame->undoStates;
    // With a synchronous notification the listeners have run when setValue returns, so the checks
    // need no wait.
    slider->setValue(0.35, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(layer->layerOpacity, 0.35f);
    // Comparing the whole array also proves that the change was passed on exactly once.
    EXPECT_EQ(layer->changes, juce::StringArray("layerOpacitySlider"));
    EXPECT_EQ(frame->renders, renders);
    EXPECT_EQ(frame->undoStates, undo);
}
