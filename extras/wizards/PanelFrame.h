#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SxSettingsFile;

// What a panel that opens over the frame asks of it (image lists, slides,
// palette lists, tips), handed to the panel when it is built.
// RegisteredWizardFrame answers for whichever frame is registered, for
// panels built without a frame of their own.
class PanelFrame
{
public:
    // The component call-outs and full-window slides go onto; null without a
    // frame.
    virtual juce::Component* getPopupParent() = 0;
    // The side column a slide that is not full-window goes into; null without one.
    virtual juce::Component* getEffectControlComponent() = 0;
    virtual SxSettingsFile* getMainSettings() = 0;
    // The panel's box or slide takes the frame's input while it is shown.
    virtual void enterPanelModalState(juce::Component* component, bool panelModal) = 0;
    // False when there is no frame to end the state: the caller ends it itself.
    virtual bool exitPanelModalState(juce::Component* component) = 0;

protected:
    ~PanelFrame() = default;
};
