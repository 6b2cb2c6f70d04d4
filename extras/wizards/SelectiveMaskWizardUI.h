#pragma once

#include "extras/wizards/SxWizardSidePanel.h"

class SxBrushSizeLabelSlider;
class SxImageComponent;

// The selective-mask wizard's side panel: a tool strip the wizard puts its
// keep and remove brushes on, the brush-size slider (10 to 200, bound by the
// wizard to its brush size), a reset button and the info button. Slider
// moves and the two buttons' clicks go to the wizard.
class SelectiveMaskWizardUI : public SxWizardSidePanel, public juce::Slider::Listener
{
public:
    static constexpr double minimumBrushSize = 10.0;
    static constexpr double maximumBrushSize = 200.0;
    static constexpr double brushSizeStep = 0.01;

    SelectiveMaskWizardUI();

    void sliderValueChanged(juce::Slider* slider) override;

    SxImageComponent* getToolHolder() const noexcept { return toolHolder; }
    SxBrushSizeLabelSlider* getBrushSizeSlider() const noexcept { return brushSizeSlider; }
    SxImageButton* getResetButton() const noexcept { return resetButton; }

private:
    SxImageComponent* toolHolder = nullptr;
    SxBrushSizeLabelSlider* brushSizeSlider = nullptr;
    SxImageButton* resetButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SelectiveMaskWizardUI)
};
