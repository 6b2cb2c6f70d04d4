#pragma once

#include "ui/kit/SxMainWindowLookAndFeel.h"

// The look of the pop-up tips: labels draw their text word-wrapped over as
// many lines as it needs, from the top left inside their border.
class SxPopupWizardControllerLookAndFeel : public SxMainWindowLookAndFeel
{
public:
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
};
