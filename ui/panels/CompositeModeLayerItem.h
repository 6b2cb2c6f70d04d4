#pragma once

#include "ui/panels/LayerItem.h"

class SxComboBox;

// The layer row with a choice of composite mode: the ordinary row plus the
// combo "paintComboBox" listing the twelve modes (item id = mode + 1) and any
// extra entries. A choice writes the layer's compositeMode and goes on to the
// layer; the row itself requests no render.
class CompositeModeLayerItem : public LayerItem
{
public:
    // modeField: the layer's composite mode, read to preselect the combo.
    CompositeModeLayerItem(Layer* layer, int* modeField);

    int baseHeight() override;
    juce::String backgroundImageName(bool selected) override;
    void buildRow() override;
    void controlChanged(juce::Component* control) override;

    SxComboBox* getModeCombo() const noexcept { return modeCombo; }

    // The texts of the twelve modes, by mode.
    static const juce::StringArray& modeNames();

    int* modeField;
    juce::StringArray extraModeNames;
    juce::Array<int> extraModeIds;

private:
    SxComboBox* modeCombo = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CompositeModeLayerItem)
};
