/*
 * Adds a composite mode combo to the ordinary layer row. buildRow fills it and preselects the
 * stored mode; a later choice comes back through controlChanged, which stores it in the layer
 * before the base row handles the change. Item ids are one above the modes because a JUCE combo
 * keeps id 0 for no selection.
 */
#include "CompositeModeLayerItem.h"

#include "layers/Layer.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxComboBox.h"

#include <limits>

namespace
{
    const char* const comboName = "paintComboBox";
    constexpr int bubbleBackgroundColourId = 0x1000af0;
}

CompositeModeLayerItem::CompositeModeLayerItem(Layer* rowLayer, int* mode) : LayerItem(rowLayer), modeField(mode)
{
}

const juce::StringArray& CompositeModeLayerItem::modeNames()
{
    // The position in this list is the mode number: Multiply is mode 2 and gets id 3. Reordering
    // the names would change what a stored mode shows.
    static const juce::StringArray names { "Normal", "Darken", "Multiply", "Color Burn", "Lighten", "Screen",
                                           "Color Dodge", "Overlay", "Soft Light", "Hard Light", "Vivid Light",
                                           "Linear Light" };
    return names;
}

int CompositeModeLayerItem::baseHeight() { return 61; }

juce::String CompositeModeLayerItem::backgroundImageName(bool selected)
{
    return selected ? "layer_layer_large_selected" : "layer_layer_large_inactive";
}

void CompositeModeLayerItem::buildRow()
{
    LayerItem::buildRow();

    modeCombo = new SxComboBox(comboName, 120, false);
    modeCombo->setColour(juce::ComboBox::backgroundColourId, juce::Colours::white);
    modeCombo->setColour(juce::ComboBox::textColourId, juce::Colours::black);
    modeCombo->setColour(bubbleBackgroundColourId, juce::Colours::white);
    auto& look = modeCombo->getComboLook();
    look.setColour(juce::PopupMenu::backgroundColourId, juce::Colours::white);
    look.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(139, 139, 139));
    look.setColour(juce::PopupMenu::textColourId, juce::Colours::black);
    look.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
    modeCombo->setTooltip("Controls Layer Opacity");

    addAndMakeVisible(modeCombo);
    setBoundsFromExpression(modeCombo, "80, 38, left + 100, top + 17");
    modeCombo->addListener(this);

    const auto& names = modeNames();
    for (int mode = 0; mode < names.size(); ++mode)
        modeCombo->addItem(names[mode], mode + 1);
    // The two arrays are read in pairs up to the end of the shorter one, and must be filled before
    // buildRow runs. The ids are used as given, so an extra mode m needs id m + 1, outside the 1
    // to 12 already taken.
    for (int i = 0; i < extraModeNames.size() && i < extraModeIds.size(); ++i)
        modeCombo->addItem(extraModeNames[i], extraModeIds[i]);

    // A stored mode that no entry has selects nothing.
    if (modeField != nullptr)
    {
        const int mode = *modeField;
        // Adding one to the largest int would overflow, so that value selects nothing, as negative
        // ones do. No notification is sent, so building the row does not count as a choice.
        modeCombo->setSelectedId(mode >= 0 && mode < std::numeric_limits<int>::max() ? mode + 1 : 0,
                                 juce::dontSendNotification);
    }
}

void CompositeModeLayerItem::controlChanged(juce::Component* control)
{
    // The row's other controls report here too, so the name picks out the combo. An empty
    // selection has id 0 and is stored as -1, which buildRow again shows as nothing selected.
    if (control != nullptr && control->getName() == comboName && layer != nullptr)
        if (auto* box = dynamic_cast<juce::ComboBox*>(control))
            layer->compositeMode = box->getSelectedId() - 1;

    LayerItem::controlChanged(control);
}
