/*
 * Finds, watches and drives another process's top-level window over an X connection that the
 * caller supplies. waitForWindow stores the window id that the other methods work on; while it is
 * 0, size, look, click and takeKeyboardFocus return an empty or false result before they touch the
 * connection. askToClose and pressKeys have no such check and need a window that was found first.
 * The waits poll through testloop::runUntil, and the quit alert methods combine close requests,
 * clicks and comparisons of sampled pixels to tell what the program is doing.
 */
#include "ProgramWindow.h"

#include "MessageLoopWait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <string>

namespace
{
    // The program's windows come and go while this connection looks at them:
    // an error about one must not end the test.
    struct IgnoredXErrors
    {
        // Xlib's error handler is shared by the whole process, and its default one exits. Each
        // guard therefore puts back the handler it found.
        IgnoredXErrors() : previous(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
        ~IgnoredXErrors() { XSetErrorHandler(previous); }
        XErrorHandler previous;
    };

    // Returns -1 when the window has no usable process id or has already gone, so the caller's
    // comparison with a real pid simply fails.
    long windowPid(Display* display, Window window, Atom pidAtom)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success && data != nullptr)
        {
            // Xlib hands back format 32 items as longs, even where a long has 64 bits, so the
            // value must be read as a long and not as a 32-bit integer.
            if (items == 1 && format == 32)
                pid = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        return pid;
    }

    // The framework writes WM_NAME as UTF8_STRING, which XFetchName does not read.
    std::string windowTitle(Display* display, Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        // The length is counted in 32-bit units, so 256 reads at most 1024 bytes of the title.
        if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success && data != nullptr)
        {
            if (format == 8)
                title.assign(reinterpret_cast<const char*>(data), items);
            XFree(data);
        }
        return title;
    }

    // A window that vanished since it was listed makes the attribute call fail and counts as not
    // viewable.
    bool isViewable(Display* display, Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // Looks only at the direct children of the root window and returns the first match, or 0. A
    // child can disappear between the tree query and the checks; it then fails them and is passed
    // over.
    Window findMappedWindow(Display* display, pid_t pid, bool titled)
    {
        const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        XSync(display, False);
        Window rootWindow = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &rootWindow, &parent, &children, &count) == 0)
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
            if (windowPid(display, children[i], pidAtom) == pid && isViewable(display, children[i])
                && (! titled || windowTitle(display, children[i]) == "Tessaryn Art"))
                found = children[i];
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // The frame fills the window under its menu bar. Its quit alert, 600 x
    // 200, rests centred with its top 25 above the frame's; the 97 x 31
    // buttons' row is 135 below the alert's top, their left edges 473
    // (Apply), 366 (Quit) and 194 (Cancel).
    constexpr int menuBarHeight = 24;
    constexpr int alertWidth = 600, alertHeight = 200, alertRestingTop = -25;
    constexpr int alertButtonRow = 135, alertButtonWidth = 97, alertButtonHeight = 31;

    int alertButtonLeft(ProgramWindow::QuitAlertButton button)
    {
        switch (button)
        {
            case ProgramWindow::QuitAlertButton::apply: return 473;
            case ProgramWindow::QuitAlertButton::quit: return 366;
            case ProgramWindow::QuitAlertButton::cancel: return 194;
        }
        return 0;
    }
}

ProgramWindow::ProgramWindow(Display* connection) : display(connection) {}

// Each poll overwrites the stored window. The result comes from that window and not from runUntil,
// because the wait also stops when the process has ended.
bool ProgramWindow::waitForWindow(pid_t pid, const std::function<bool()>& stillRunning, bool titled, int timeoutMs)
{
    if (display == nullptr)
        return false;
    const IgnoredXErrors ignored;
    bool running = true;
    testloop::runUntil([&] {
        window = findMappedWindow(display, pid, titled);
        running = stillRunning();
        return window != 0 || ! running;
    }, timeoutMs);
    return window != 0;
}

ProgramWindow::Area ProgramWindow::size()
{
    const IgnoredXErrors ignored;
    XWindowAttributes attributes {};
    if (window == 0 || XGetWindowAttributes(display, (Window) window, &attributes) == 0)
        return {};
    return { 0, 0, attributes.width, attributes.height };
}

// With an empty event mask the server delivers the message to the client that created the window.
// Nothing here waits for the program to react, so callers have to watch for the effect themselves.
void ProgramWindow::askToClose()
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, (Window) window, False, NoEventMask, &event);
    XFlush(display);
}

// Samples the area row by row, so two looks compare equal only if their sampled size and pixels
// both match. An area of 600 x 199 gives 300 x 100 = 30000 values.
ProgramWindow::Look ProgramWindow::look(Area area)
{
    const IgnoredXErrors ignored;
    Look pixels;
    XWindowAttributes attributes {};
    if (window == 0 || area.width <= 0 || area.height <= 0
        || XGetWindowAttributes(display, (Window) window, &attributes) == 0)
        return pixels;
    // The composite extension keeps the window's own pixels in an off-screen
    // pixmap, whatever is mapped above it.
    XCompositeRedirectWindow(display, (Window) window, CompositeRedirectAutomatic);
    // A pixmap can be named only for a redirected window, so the redirect has to come first. The
    // name is taken anew for each look because a resized window gets a new pixmap.
    const Pixmap pixmap = XCompositeNameWindowPixmap(display, (Window) window);
    XSync(display, False);
    // XGetImage fails if the rectangle reaches past the pixmap, so the right and bottom edges are
    // cut to the window's size.
    const int width = std::min(area.width, attributes.width - area.x);
    const int height = std::min(area.height, attributes.height - area.y);
    if (width > 0 && height > 0)
        if (XImage* image = XGetImage(display, pixmap, area.x, area.y, (unsigned) width, (unsigned) height, AllPlanes,
                                      ZPixmap))
        {
            for (int y = 0; y < image->height; y += 2)
                for (int x = 0; x < image->width; x += 2)
                    pixels.push_back(XGetPixel(image, x, y));
            XDestroyImage(image);
        }
    XFreePixmap(display, pixmap);
    // X errors arrive asynchronously. Syncing here brings in those of the calls above while the
    // ignoring handler is still installed.
    XSync(display, False);
    return pixels;
}

bool ProgramWindow::isPainted(const Look& look)
{
    return ! look.empty() && std::any_of(look.begin(), look.end(), [&](auto p) { return p != look.front(); });
}

// The first look counts as one, so five equal looks need four more at least 100 ms apart, about
// 400 ms without a change. A timeout returns the latest look even if it never became steady, so
// callers must check what they got.
ProgramWindow::Look ProgramWindow::waitForSteadyLook(Area area, const Look& unlike, int timeoutMs)
{
    auto previous = look(area);
    int sameLooks = 1;
    auto nextLookAt = juce::Time::getMillisecondCounter() + (juce::uint32) lookIntervalMs;
    testloop::runUntil([&] {
        // runUntil may poll more often than the look interval; polls that come too early are
        // turned away without taking a look.
        if (juce::Time::getMillisecondCounter() < nextLookAt)
            return false;
        nextLookAt = juce::Time::getMillisecondCounter() + (juce::uint32) lookIntervalMs;
        auto current = look(area);
        sameLooks = current == previous ? sameLooks + 1 : 1;
        // Stored before the tests below, so that they judge the newest look and a timeout returns
        // it too.
        previous = std::move(current);
        return isPainted(previous) && sameLooks >= steadyLooks && (unlike.empty() || previous != unlike);
    }, timeoutMs);
    return previous;
}

// XTEST moves the pointer in root window coordinates, so the point is translated first. That fails
// when the window has gone, and no click is sent.
bool ProgramWindow::click(int x, int y)
{
    const IgnoredXErrors ignored;
    Window child = 0;
    int rootX = 0, rootY = 0;
    if (window == 0
        || ! XTranslateCoordinates(display, (Window) window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child))
        return false;
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XSync(display, False);
    return true;
}

bool ProgramWindow::takeKeyboardFocus(int timeoutMs)
{
    const IgnoredXErrors ignored;
    // The server refuses to focus a window that is not viewable, so this gives up at once and does
    // not wait out the timeout.
    if (window == 0 || ! isViewable(display, (Window) window))
        return false;
    XSetInputFocus(display, (Window) window, RevertToParent, CurrentTime);
    return testloop::runUntil([&] {
        Window focused = 0;
        int revert = 0;
        XSync(display, False);
        XGetInputFocus(display, &focused, &revert);
        return focused == (Window) window;
    }, timeoutMs);
}

// All symbols are turned into key codes before the first press. One that the keyboard lacks
// returns false with no key sent, so no modifier stays held down.
bool ProgramWindow::pressKeys(std::initializer_list<unsigned long> keySymbols)
{
    std::vector<unsigned int> codes;
    for (auto symbol : keySymbols)
    {
        const auto code = XKeysymToKeycode(display, (KeySym) symbol);
        if (code == 0)
            return false;
        codes.push_back(code);
    }
    for (auto code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    XSync(display, False);
    return true;
}

// The alert's top lies at 24 - 25 = -1 in window coordinates, one row above the window. The area
// is cut to what can be seen: y 0 and height 199. In a window 1024 wide, x is (1024 - 600) / 2 =
// 212.
ProgramWindow::Area ProgramWindow::quitAlertArea()
{
    const auto whole = size();
    const int top = menuBarHeight + alertRestingTop;
    return { (whole.width - alertWidth) / 2, std::max(top, 0), alertWidth, alertHeight + std::min(top, 0) };
}

// Aims at the button's centre, counted from the uncut top of -1 and not from the area's y of 0.
// For Apply in a window 1024 wide that is x = 212 + 473 + 48 = 733 and y = -1 + 135 + 15 = 149.
bool ProgramWindow::clickQuitAlertButton(QuitAlertButton button)
{
    const auto alert = quitAlertArea();
    const int top = menuBarHeight + alertRestingTop;
    return click(alert.x + alertButtonLeft(button) + alertButtonWidth / 2, top + alertButtonRow + alertButtonHeight / 2);
}

// Each request is given 30 seconds. The loop ends on the first look that differs from before, so
// before must be a look at quitAlertArea() for the comparison to mean anything.
ProgramWindow::Look ProgramWindow::askToCloseUntilQuitAlertShows(const Look& before)
{
    const auto area = quitAlertArea();
    Look shown = before;
    for (int request = 0; request < closeRequests && shown == before; ++request)
    {
        askToClose();
        shown = waitForSteadyLook(area, before, defaultTimeoutMs / 2);
    }
    return shown;
}

bool ProgramWindow::askToCloseUntilEnded(const std::function<bool()>& hasEnded)
{
    for (int request = 0; request < closeRequests; ++request)
    {
        askToClose();
        if (testloop::runUntil(hasEnded, defaultTimeoutMs / 2))
            return true;
    }
    return false;
}

// The alert counts as going as soon as its area differs from asking, so asking must be a look at
// the same area. An empty look from a vanished window differs as well. Each attempt waits up to 20
// seconds.
bool ProgramWindow::answerQuitAlert(QuitAlertButton button, const Look& asking, const std::function<bool()>& hasEnded)
{
    const auto area = quitAlertArea();
    for (int attempt = 0; attempt < clickAttempts; ++attempt)
    {
        // Checked before every click, since the program may have ended after the previous wait ran
        // out.
        if (hasEnded())
            return true;
        if (! clickQuitAlertButton(button))
            return hasEnded();
        if (testloop::runUntil([&] { return hasEnded() || look(area) != asking; }, defaultTimeoutMs / 3))
            return true;
    }
    return false;
}
