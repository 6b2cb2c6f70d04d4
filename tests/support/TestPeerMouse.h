#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drives the mouse of a window on the desktop through its peer, as the window
// system would: positions are given in a target component's coordinates, and
// every event carries an explicit time (advanced by stepMs unless given).
class TestPeerMouse
{
public:
    explicit TestPeerMouse(juce::Component& windowOnDesktop, juce::int64 startTimeMs = 100000);

    void moveTo(juce::Component& target, juce::Point<float> position);
    void press(juce::Component& target, juce::Point<float> position);
    void dragTo(juce::Component& target, juce::Point<float> position);
    void release(juce::Component& target, juce::Point<float> position);
    // Move over, press and release at one point.
    void click(juce::Component& target, juce::Point<float> position);

    // The time the next event carries.
    void setTime(juce::int64 timeMs) noexcept { nextTime = timeMs; }
    juce::int64 getTime() const noexcept { return nextTime; }
    juce::int64 stepMs = 16;
    // Keyboard modifiers held during the following events (Ctrl for a
    // toggling click, for example).
    juce::ModifierKeys heldKeys;
    // Hover tests read the system pointer, so each event moves it there too.
    // A gesture that holds the button still for a while turns it off: the
    // window system would report the moved pointer with no button down.
    bool movesSystemPointer = true;

private:
    void send(juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods);

    juce::Component& window;
    juce::int64 nextTime;
    bool appliedHeldKeys = false;
};
