#include "TestPeerMouse.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
    // Test processes share one X server and so one system pointer. Each
    // event moves the pointer and is handled while this lock is held, so a
    // hover check inside the event never sees another process's pointer.
    class SharedPointerLock
    {
    public:
        SharedPointerLock()
        {
            const char* display = std::getenv("DISPLAY");
            const juce::String displayName = juce::File::createLegalFileName(display != nullptr ? display : "");
            const juce::String path = "/tmp/sx-test-pointer" + displayName + ".lock";
            descriptor = ::open(path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (descriptor >= 0)
                ::flock(descriptor, LOCK_EX);
        }

        ~SharedPointerLock()
        {
            if (descriptor >= 0)
            {
                ::flock(descriptor, LOCK_UN);
                ::close(descriptor);
            }
        }

        SharedPointerLock(const SharedPointerLock&) = delete;
        SharedPointerLock& operator=(const SharedPointerLock&) = delete;

    private:
        int descriptor = -1;
    };
}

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
    const SharedPointerLock lock;
    // Hover tests read the system pointer, so it is moved there as well.
    if (movesSystemPointer)
        juce::Desktop::setMousePosition(window.localPointToGlobal(inWindow).roundToInt());
    // The framework reads the keyboard's part of an event's modifiers from
    // its global state, as the window system keeps it. Keys held through
    // heldKeys are put there, and taken away again once let go; keys pressed
    // by other means are left alone.
    if (heldKeys.isAnyModifierKeyDown() || appliedHeldKeys)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers
                                                   .withoutFlags(juce::ModifierKeys::allKeyboardModifiers)
                                                   .withFlags(heldKeys.getRawFlags());
        appliedHeldKeys = heldKeys.isAnyModifierKeyDown();
    }
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inWindow,
                           mods.withFlags(heldKeys.getRawFlags()),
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
