/*
 * Builds the name area of a layer row and turns its mouse and label events into two calls: a
 * release selects the row through its panel, and a finished edit goes to the callback.
 * buildNameArea has to run before setEditable has any effect, since the label does not exist until
 * then. The row pointer may be null, in which case a release does nothing.
 */
#include "LayerCenterItem.h"

#include "layers/Layer.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/panels/LayerCenterItemCallback.h"
#include "ui/panels/LayerController.h"
#include "ui/panels/LayerItem.h"

LayerCenterItem::LayerCenterItem(const juce::String& text, LayerCenterItemCallback* nameCallback)
    : SxComponent("layerCenterItem"), callback(nameCallback), nameText(text)
{
}

LayerCenterItem::~LayerCenterItem()
{
    if (label != nullptr)
        label->removeMouseListener(this);
}

void LayerCenterItem::buildNameArea()
{
    auto* bar = new juce::ImageComponent("layerNameBackground");
    bar->setImage(sxGetInterfaceArt("layer_name_background"));
    bar->setImagePlacement(juce::RectanglePlacement::stretchToFit);
    bar->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(bar);
    setBoundsFromExpression(bar, "0, 0, left + parent.width, top + parent.height");

    makeLabel("3, -1, left + 95, top + 22", juce::Colours::white);
}

void LayerCenterItem::makeLabel(const juce::String& bounds, juce::Colour textColour)
{
    label = new SxLabel("layerNameLabel", nameText);
    label->setFont(juce::Font(12.0f));
    label->setJustificationType(juce::Justification::centred);
    label->setColour(juce::Label::textColourId, textColour);
    label->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour(juce::TextEditor::textColourId, juce::Colours::white);
    label->setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    label->setColour(juce::TextEditor::highlightColourId, juce::Colour(142, 210, 219));
    label->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    label->setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    label->setColour(juce::CaretComponent::caretColourId, juce::Colours::white);
    addAndMakeVisible(label);
    setBoundsFromExpression(label, bounds);
    // Clicks on the label do not reach this component by themselves; listening to the label and
    // its children brings them to mouseUp. The destructor undoes this.
    label->addMouseListener(this, true);
    label->addListener(this);
}

void LayerCenterItem::setEditable(bool editable)
{
    if (label != nullptr)
        label->setEditable(editable, false, false);
}

void LayerCenterItem::buttonClicked(juce::Button* button) { juce::ignoreUnused(button); }

void LayerCenterItem::labelTextChanged(juce::Label* changed)
{
    if (changed == label && callback != nullptr)
        callback->layerNameEdited(label->getText());
}

// Passing false for the row click lets the panel scroll the row into view when needed.
void LayerCenterItem::selectRow()
{
    if (row != nullptr && row->panel != nullptr)
        row->panel->selectRow(row, false, false);
}

// A release that ends a drag must not change the selection, and on an already selected layer
// nothing is done, which leaves the click to the label's editor.
void LayerCenterItem::mouseUp(const juce::MouseEvent& e)
{
    juce::ignoreUnused(e);
    if (row == nullptr || row->dragged || row->getLayer() == nullptr || row->getLayer()->isSelected())
        return;
    selectRow();
}
