#pragma once

#include "extras/wizards/ImageListFrame.h"

// The image lists' view of the registered frame, looked up again on every
// call: it follows a frame that is made or goes after the list was built.
class RegisteredImageListFrame final : public ImageListFrame
{
public:
    // The one instance of the process.
    static RegisteredImageListFrame& get() noexcept;

    juce::Component* getPopupParent() override;
    juce::Component* getEffectControlComponent() override;
    SxSettingsFile* getMainSettings() override;
    void enterPanelModalState(juce::Component* component, bool panelModal) override;
    bool exitPanelModalState(juce::Component* component) override;

private:
    RegisteredImageListFrame() = default;
};
