/*
 * Sends synthetic key events and focus requests over a connection held for the object's lifetime,
 * syncing after each request so that the server has processed it when the call returns.
 */
#include "XKeyEventSender.h"

#include <X11/Xlib.h>

XKeyEventSender::XKeyEventSender() : display(XOpenDisplay(nullptr)) {}

XKeyEventSender::~XKeyEventSender()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

bool XKeyEventSender::sendKey(std::uintptr_t window, unsigned long keySymbol, bool down)
{
    if (display == nullptr || window == 0)
        return false;
    // Zero means that the server's keyboard map has no key for this symbol, so there is nothing to
    // send.
    const auto keyCode = XKeysymToKeycode(display, (KeySym) keySymbol);
    if (keyCode == 0)
        return false;

    XEvent event {};
    auto& key = event.xkey;
    key.type = down ? KeyPress : KeyRelease;
    key.display = display;
    key.window = (Window) window;
    key.root = DefaultRootWindow(display);
    key.subwindow = None;
    // Distinct times: a release followed by a press with the same time reads
    // as the window system's auto-repeat and is dropped by the receiver.
    key.time = nextTime++;
    key.x = key.y = key.x_root = key.y_root = 1;
    key.state = 0;
    key.keycode = keyCode;
    key.same_screen = True;
    const Status sent = XSendEvent(display, (Window) window, True, down ? KeyPressMask : KeyReleaseMask, &event);
    XSync(display, False);
    return sent != 0;
}

bool XKeyEventSender::requestFocus(std::uintptr_t window)
{
    if (display == nullptr || window == 0)
        return false;
    XWindowAttributes attributes {};
    // The server answers a focus request for an unviewable window with BadMatch, so a window that
    // is unmapped or has an unmapped ancestor is turned down here.
    if (XGetWindowAttributes(display, (Window) window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    XSetInputFocus(display, (Window) window, RevertToParent, CurrentTime);
    XSync(display, False);
    return true;
}
