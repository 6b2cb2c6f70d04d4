/*
 * Plays the user and the window manager for dialog tests over an X connection of its own. Windows
 * are found by walking the server's window tree and comparing name, owning process and mapped
 * state; their properties and geometry are then read back from the server. Input is made as
 * synthetic events sent straight to a window, so neither the keyboard focus nor the real pointer
 * matters. The methods share the one display pointer, which is null when no display could be
 * opened, so connected() has to be checked before the others are used.
 */
#include "DialogDriver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cstring>
#include <unistd.h>

namespace
{
    // Windows of other tests' dialogs come and go on the shared display; a
    // request about one that just went must not end this test.
    int ignoreErrors(Display*, XErrorEvent*) { return 0; }
}

// A failed open leaves the pointer null and throws nothing. The error handler belongs to the whole
// process, so it also covers a dialog's own connection there; Xlib's default handler would exit
// the program.
DialogDriver::DialogDriver() : display(XOpenDisplay(nullptr))
{
    XSetErrorHandler(&ignoreErrors);
}

DialogDriver::~DialogDriver()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

namespace
{
    std::string nameOf(Display* display, Window window)
    {
        char* name = nullptr;
        // Xlib allocates the name, so it is copied before being freed. A window without a name
        // gives an empty string.
        if (XFetchName(display, window, &name) == 0 || name == nullptr)
            return {};
        std::string text = name;
        XFree(name);
        return text;
    }

    // Reads the process id that a window's program stored on it. The result is -1 if the property
    // is missing, unreadable or not a single number, which matches no real process.
    long ownerProcess(Display* display, Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) != Success
            || data == nullptr)
            return -1;
        // Xlib hands out 32-bit properties as an array of long, even where long has 64 bits, so
        // the data has to be read with that type.
        const long pid = count == 1 ? *reinterpret_cast<const long*>(data) : -1;
        XFree(data);
        return pid;
    }

    // IsViewable asks for more than mapped: all the window's ancestors must be mapped as well. A
    // window that vanished fails the query and counts as not mapped.
    bool isMapped(Display* display, Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }
}

// Looks only at direct children, not at deeper levels, and returns 0 if none has the name or the
// parent is gone.
Window DialogDriver::findChild(Window parent, const std::string& name)
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
        if (nameOf(display, children[i]) == name)
            found = children[i];
    // The list is null when there are no children, so it is freed only if it was allocated.
    if (children != nullptr)
        XFree(children);
    return found;
}

template <typename Matches>
Window DialogDriver::findTopLevel(Matches matches)
{
    // Finishes all earlier requests first, so the tree read below already reflects them.
    XSync(display, False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    // The server lists windows from the bottom of the stack to the top, so the lowest match wins.
    // The mapped state is asked only for windows that already match, which saves a round trip for
    // the rest.
    for (unsigned i = 0; i < count && found == 0; ++i)
        if (matches(children[i]) && isMapped(display, children[i]))
            found = children[i];
    if (children != nullptr)
        XFree(children);
    return found;
}

Window DialogDriver::findMappedWindow(const std::string& name)
{
    return findTopLevel([&](Window window) {
        // The caption alone is not enough on a shared display, where another test process may show
        // the same dialog; the process id limits the search to this one.
        return nameOf(display, window) == name && ownerProcess(display, window) == long(getpid());
    });
}

Window DialogDriver::findMappedWindowOf(long process)
{
    return findTopLevel([&](Window window) { return ownerProcess(display, window) == process; });
}

std::string DialogDriver::titleOf(Window window)
{
    // XFetchName reads STRING only; other programs write UTF8_STRING.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts units of 4 bytes, so at most 1024 bytes of a title are read.
    // AnyPropertyType accepts either text encoding.
    if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success && data != nullptr)
    {
        // Only 8-bit data is text. The byte count is passed along, so the title does not depend on
        // a closing NUL.
        if (format == 8)
            title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return title;
}

DialogDriver::Geometry DialogDriver::geometryOf(Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes(display, window, &attributes);
    Window child = 0;
    // The size leaves out the border. A failed query leaves it at 0 by 0, because the attributes
    // start zeroed.
    Geometry geometry { 0, 0, attributes.width, attributes.height };
    // A window's own x and y are relative to its parent, which may be a window manager's frame.
    // Translating its inner corner to the root gives the place on the screen.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &geometry.x, &geometry.y, &child);
    return geometry;
}

Window DialogDriver::transientFor(Window window)
{
    Window owner = 0;
    return XGetTransientForHint(display, window, &owner) != 0 ? owner : 0;
}

bool DialogDriver::hasCloseBox(Window window)
{
    // Without Motif hints a manager decorates fully; with them, the close box
    // comes only with the menu or close function bits.
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, motif, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data)
            != Success
        || data == nullptr || count < 3)
        return true;
    // Entry 1 holds the functions and entry 2 the decorations, which is why at least three values
    // are needed. Functions 0 with decorations 8 gives false, as 8 shares no bit with 16 or 1.
    const auto* hints = reinterpret_cast<const unsigned long*>(data);
    const unsigned long functionsClose = 32, decorMenu = 16, decorAll = 1;
    const bool closeBox = (hints[1] & functionsClose) != 0 || (hints[2] & (decorMenu | decorAll)) != 0;
    XFree(data);
    return closeBox;
}

void DialogDriver::sendKey(Window window, const char* keyName, unsigned modifiers)
{
    XEvent event {};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.same_screen = True;
    event.xkey.state = modifiers;
    // Events carry key codes, not names, so the name is turned into a keysym and then into the
    // code of the current keyboard layout. Modifiers are set only in the state field; no separate
    // Alt press is sent.
    event.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
    XSendEvent(display, window, True, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, &event);
    // Xlib only buffers the events; without a flush they could stay there while the test waits for
    // their effect.
    XFlush(display);
}

void DialogDriver::click(Window window)
{
    const Geometry geometry = geometryOf(window);
    XEvent event {};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.same_screen = True;
    event.xbutton.button = Button1;
    // Coordinates are relative to the window, so half its size is the middle: a button 51 px wide
    // is hit at x = 25.
    event.xbutton.x = geometry.width / 2;
    event.xbutton.y = geometry.height / 2;
    XSendEvent(display, window, True, ButtonPressMask, &event);
    event.xbutton.type = ButtonRelease;
    // The state describes the buttons just before the event, so the release reports button 1 as
    // held while the press did not.
    event.xbutton.state = Button1Mask;
    XSendEvent(display, window, True, ButtonReleaseMask, &event);
    XFlush(display);
}

void DialogDriver::sendCloseRequest(Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the message to the client that created the window, as a window
    // manager's close request would be.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}
