#pragma once

#include "extras/wizards/WizardFrame.h"

// The panels' and wizards' view of the registered frame, looked up again on
// every call: it follows a frame that is made or goes after they were built.
class RegisteredWizardFrame final : public WizardFrame
{
public:
    // The one instance of the process.
    static RegisteredWizardFrame& get() noexcept;

    juce::Component* getPopupParent() override;
    juce::Component* getEffectControlComponent() override;
    SxSettingsFile* getMainSettings() override;
    void enterPanelModalState(juce::Component* component, bool panelModal) override;
    bool exitPanelModalState(juce::Component* component) override;

    bool openWebAddress(const juce::String& address) override;
    void openProductInfoPage() override;
    bool isInterestedInDroppedFiles(const juce::StringArray& files) override;
    void openDroppedFiles(const juce::StringArray& files) override;
    juce::Component* getCanvasComponent() override;

private:
    RegisteredWizardFrame() = default;
};
