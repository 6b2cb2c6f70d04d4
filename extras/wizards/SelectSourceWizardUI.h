#pragma once

#include "extras/wizards/SxWizardSidePanel.h"

class SxCustomImageComponent;

// The side panel offered for the source wizard: a "Load Image" caption
// beside an empty image well, and the info button, whose clicks go to the
// wizard.
class SelectSourceWizardUI : public SxWizardSidePanel
{
public:
    SelectSourceWizardUI();

    SxCustomImageComponent* getImageWell() const noexcept { return imageWell; }
    juce::Label* getImageLabel() const noexcept { return imageLabel; }

private:
    SxCustomImageComponent* imageWell = nullptr;
    juce::Label* imageLabel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SelectSourceWizardUI)
};
