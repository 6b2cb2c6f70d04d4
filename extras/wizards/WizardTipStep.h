#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One step of a pop-up tip sequence: the text and the component its bubble
// points at (not owned; a step whose target has gone is skipped). With
// vertical set the bubble sits below or above the target, otherwise to its
// right or left.
struct WizardTipStep
{
    WizardTipStep(const juce::String& tipText, juce::Component* tipTarget, bool placeVertically)
        : text(tipText), target(tipTarget), vertical(placeVertically)
    {
    }

    juce::String text;
    juce::Component::SafePointer<juce::Component> target;
    bool vertical = false;
};
