#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Plain components the frame uses until the kit's finished widgets replace
// them: the quit-or-apply alert.

// The alert that asks a host user to quit or apply. It covers its parent and
// offers Apply, Quit and Cancel; Apply and Quit are reported to the listener
// with the pressed button, Cancel only closes it. It deletes itself once
// closed.
class SimplePluginQuitAlert : public juce::Component, private juce::Button::Listener
{
public:
    SimplePluginQuitAlert(const juce::String& identifier, const juce::String& title, const juce::String& message,
                          SxControlChangedCallback* listener);

    // Adds itself over the parent, covering it, and shows itself.
    void showOver(juce::Component& parent);

    juce::String getTitle() const { return titleText; }
    juce::String getMessage() const { return messageText; }
    juce::Button* getButton(const juce::String& name);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked(juce::Button* button) override;

    juce::String titleText, messageText;
    SxControlChangedCallback* listener;
    juce::TextButton applyButton { "Apply" }, quitButton { "Quit" }, cancelButton { "Cancel" };
};
