#pragma once

#include "extras/wizards/RegisteredWizardFrame.h"
#include "extras/wizards/SxPopupWizardControllerLookAndFeel.h"
#include "extras/wizards/SxWizardCallOutBox.h"
#include "extras/wizards/WizardTipStep.h"
#include "ui/kit/SxComponent.h"

#include <memory>
#include <vector>

// A first-run sequence of text tips, each in a blue bubble pointing at its
// component. Dismissing a bubble shows the next one 300 ms later. Shown once
// per tip name (unless forced); the key is written on construction, whether
// anything shows or not. It deletes itself after the last step, or at once
// when there is nothing to show.
class SxPopupWizardController : public SxComponent, public SxControlChangedCallback, public juce::Timer
{
public:
    static constexpr const char* keyPrefix = "SxPopupWizardController";
    static constexpr int nextStepDelayMs = 300;
    static constexpr float maximumTipWidth = 250.0f;
    static constexpr float tipFontHeight = 15.0f;

    SxPopupWizardController(const juce::String& name, const std::vector<WizardTipStep>& steps, bool force,
                            PanelFrame& frame = RegisteredWizardFrame::get());
    ~SxPopupWizardController() override;

    // Shows the next step whose target still exists; after the last one the
    // controller goes.
    void showNextStep();

    // The size of the content that holds a tip text.
    static juce::Rectangle<int> measureTip(const juce::String& text);

    int getCurrentStepIndex() const noexcept { return currentStep; }
    SxWizardCallOutBox* getCurrentBox() const noexcept { return currentBox.get(); }

    // The current box's dismissal.
    void controlChanged(juce::Component* control) override;
    void timerCallback() override;

private:
    void finish();

    PanelFrame& frame;
    std::unique_ptr<SxPopupWizardControllerLookAndFeel> look;
    int currentStep = -1;
    std::vector<WizardTipStep> steps;
    std::unique_ptr<SxComponent> currentContent;
    std::unique_ptr<SxWizardCallOutBox> currentBox;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxPopupWizardController)
};
