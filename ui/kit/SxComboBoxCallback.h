#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Told when a kit combo box row reports a new choice.
class SxComboBoxCallback
{
public:
    virtual ~SxComboBoxCallback() = default;
    virtual void comboBoxChanged(juce::ComboBox* box) { juce::ignoreUnused(box); }
};
