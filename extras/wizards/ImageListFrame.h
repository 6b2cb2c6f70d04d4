#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SxSettingsFile;

// What an image list asks of the frame it opens over, handed to the list
// when it is built. RegisteredImageListFrame answers for whichever frame is
// registered, for lists built without a frame of their own.
class ImageListFrame
{
public:
    // The component call-outs and full-window slides go onto; null without a
    // frame.
    virtual juce::Component* getPopupParent() = 0;
    // The side column a slide that is not full-window goes into; null without one.
    virtual juce::Component* getEffectControlComponent() = 0;
    virtual SxSettingsFile* getMainSettings() = 0;
    // The list's box or slide takes the frame's input while it is shown.
    virtual void enterPanelModalState(juce::Component* component, bool panelModal) = 0;
    // False when there is no frame to end the state: the caller ends it itself.
    virtual bool exitPanelModalState(juce::Component* component) = 0;

protected:
    ~ImageListFrame() = default;
};
