#pragma once

#include <cstdint>

// Sends key events to one window of this process through the X server, on a
// connection of its own (XSendEvent), and asks the server to give that window
// the keyboard focus. The events reach that window only, whichever window
// holds the focus, so a test that presses keys never types into another test
// process's window, and the server's own key state stays untouched (a key
// left held there would auto-repeat into whatever comes next).
class XKeyEventSender
{
public:
    XKeyEventSender();
    ~XKeyEventSender();

    XKeyEventSender(const XKeyEventSender&) = delete;
    XKeyEventSender& operator=(const XKeyEventSender&) = delete;

    bool isConnected() const noexcept { return display != nullptr; }

    // A key-down or key-up of the key with this X key symbol (XK_Tab, ...),
    // without modifiers; true once the server has taken the event.
    bool sendKey(std::uintptr_t window, unsigned long keySymbol, bool down);

    // Asks the server to move the keyboard focus to the window; false when
    // the window is not on the screen yet.
    bool requestFocus(std::uintptr_t window);

private:
    struct _XDisplay* display = nullptr;
    unsigned long nextTime = 1;
};
