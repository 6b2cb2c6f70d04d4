#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Plain components the frame uses until the kit's finished widgets replace
// them: the busy overlay, the quit-or-apply alert and the news button.

// The busy overlay shown over the canvas: a dark backdrop, a title and a
// spinner (style 0 spins, style 1 shows a still bar).
class SimpleActivityOverlay : public juce::Component, private juce::Timer
{
public:
    SimpleActivityOverlay();

    void setTitleText(const juce::String& text);
    juce::String getTitleText() const { return title; }
    void setSpinnerStyle(int style);
    int getSpinnerStyle() const noexcept { return spinnerStyle; }
    void startSpinner();
    bool isSpinning() const { return isTimerRunning(); }

    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override;

    juce::String title;
    int spinnerStyle = 0;
    float phase = 0.0f;
};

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

// A top-bar button with a count badge: the count is clamped to 0..9 and the
// badge is hidden at 0.
class SimpleNotifyButton : public juce::TextButton
{
public:
    explicit SimpleNotifyButton(const juce::String& name);

    void setCount(int newCount);
    int getCount() const noexcept { return count; }
    bool isBadgeShown() const noexcept { return count > 0; }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    int count = 0;
};
