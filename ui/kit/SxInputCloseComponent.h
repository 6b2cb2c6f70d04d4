#pragma once

#include "ui/kit/SxComponent.h"

// A modal box that closes itself when the user clicks outside it (the About
// box is one). Construction makes it the frame's modal overlay, which also
// disables the frame's main controls. An outside click ends the overlay, tells
// the modal-input callback and deletes the box, taking it out of its parent.
class SxInputCloseComponent : public SxComponent
{
public:
    explicit SxInputCloseComponent(const juce::String& componentName = {});

    void inputAttemptWhenModal() override;
};
