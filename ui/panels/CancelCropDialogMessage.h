#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CropController;

// Posted by the crop pane on Escape: on the next turn of the message loop it
// renames the pane's Apply button "cropCancel" and reports it to the pane's
// owner. Both ends are held weakly: when the pane (or its button) has gone by
// then, nothing happens.
class CancelCropDialogMessage : public juce::CallbackMessage
{
public:
    explicit CancelCropDialogMessage(CropController* pane);

    void messageCallback() override;

private:
    juce::Component::SafePointer<CropController> controller;
    juce::Component::SafePointer<juce::Component> applyButton;
};
