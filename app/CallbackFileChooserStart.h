#pragma once

#include "GenericAppComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Posted by the get-photo button's handler: runs the frame's photo chooser on
// the next turn of the message loop, outside the button's click handler.
class CallbackFileChooserStart : public juce::CallbackMessage
{
public:
    explicit CallbackFileChooserStart(GenericAppComponent* owner) : frame(owner) {}

    void messageCallback() override
    {
        if (auto* target = frame.getComponent())
            target->choosePhoto();
    }

private:
    juce::Component::SafePointer<GenericAppComponent> frame;
};
