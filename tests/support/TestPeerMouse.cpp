#include "TestPeerMouse.h"

TestPeerMouse::TestPeerMouse(juce::Component& windowOnDesktop, juce::int64 startTimeMs)
    : window(windowOnDesktop), nextTime(startTimeMs)
{
}

void TestPeerMouse::send(juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    auto* peer = window.getPeer();
    jassert(peer != nullptr);
    if (peer == nullptr)
        return;

    const auto inWindow = window.getLocalPoint(&target, position);
    // Hover tests read the system pointer, so it is moved there as well.
    juce::Desktop::setMousePosition(window.localPointToGlobal(inWindow).roundToInt());
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inWindow, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           nextTime);
    nextTime += stepMs;
}

void TestPeerMouse::moveTo(juce::Component& target, juce::Point<float> position)
{
    send(target, position, juce::ModifierKeys());
}

void TestPeerMouse::press(juce::Component& target, juce::Point<float> position)
{
    send(target, position, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
}

void TestPeerMouse::dragTo(juce::Component& target, juce::Point<float> position)
{
    send(target, position, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
}

void TestPeerMouse::release(juce::Component& target, juce::Point<float> position)
{
    send(target, position, juce::ModifierKeys());
}

void TestPeerMouse::click(juce::Component& target, juce::Point<float> position)
{
    moveTo(target, position);
    press(target, position);
    release(target, position);
}
