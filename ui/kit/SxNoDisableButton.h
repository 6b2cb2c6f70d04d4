#pragma once

#include "ui/kit/SxMainLookAndFeel.h"

// The main look with label drawing that keeps full alpha when a label is
// disabled, for captions that must stay readable on disabled rows.
class SxNoDisableButton : public SxMainLookAndFeel
{
public:
    SxNoDisableButton() = default;

    void drawLabel(juce::Graphics& g, juce::Label& label) override;
};

// The one instance, made on first use and kept until the process ends.
SxNoDisableButton& getSharedNoDisableButton();
