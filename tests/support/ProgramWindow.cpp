#include "ProgramWindow.h"

#include "TestPeerMouse.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
    // Windows of other tests, and the program's own, come and go while this
    // connection looks at them: an error about one must not end the test.
    struct IgnoredXErrors
    {
        IgnoredXErrors() : previous(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
        ~IgnoredXErrors() { XSetErrorHandler(previous); }
        XErrorHandler previous;
    };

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
        if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success && data != nullptr)
        {
            if (format == 8)
                title.assign(reinterpret_cast<const char*>(data), items);
            XFree(data);
        }
        return title;
    }

    bool isViewable(Display* display, Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }
}

ProgramWindow::ProgramWindow() : display(XOpenDisplay(nullptr))
{
    if (display == nullptr)
        return;
    // A window manager would have made these: the framework only looks up
    // atoms that exist when it starts, so without them it could not tell a
    // close request.
    XInternAtom(display, "WM_PROTOCOLS", False);
    XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSync(display, False);
}

ProgramWindow::~ProgramWindow()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

std::uintptr_t ProgramWindow::findMappedWindow(pid_t pid, bool titled)
{
    const IgnoredXErrors ignored;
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

ProgramWindow::Size ProgramWindow::size()
{
    XWindowAttributes attributes {};
    if (window == 0 || XGetWindowAttributes(display, (Window) window, &attributes) == 0)
        return {};
    return { attributes.width, attributes.height };
}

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

ProgramWindow::Look ProgramWindow::look()
{
    const IgnoredXErrors ignored;
    Look pixels;
    XWindowAttributes attributes {};
    if (window == 0 || XGetWindowAttributes(display, (Window) window, &attributes) == 0)
        return pixels;
    XCompositeRedirectWindow(display, (Window) window, CompositeRedirectAutomatic);
    const Pixmap pixmap = XCompositeNameWindowPixmap(display, (Window) window);
    XSync(display, False);
    if (XImage* image = XGetImage(display, pixmap, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                                  AllPlanes, ZPixmap))
    {
        for (int y = 0; y < image->height; y += 2)
            for (int x = 0; x < image->width; x += 2)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
    }
    XFreePixmap(display, pixmap);
    XSync(display, False);
    return pixels;
}

bool ProgramWindow::isPainted(const Look& look)
{
    return ! look.empty() && std::any_of(look.begin(), look.end(), [&](auto p) { return p != look.front(); });
}

ProgramWindow::Look ProgramWindow::waitForSteadyLook(const Look& unlike, int steadyLooks, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto previous = look();
    int sameLooks = 1;
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto current = look();
        sameLooks = current == previous ? sameLooks + 1 : 1;
        if (isPainted(current) && sameLooks >= steadyLooks && (unlike.empty() || current != unlike))
            return current;
        previous = std::move(current);
    }
    return previous;
}

// The 600-px alert rests centred at y -25 in the frame, which fills the
// window under its 24-px menu bar; its 97 x 31 buttons' row is 135 below the
// alert's top, their left edges 473 (Apply), 366 (Quit) and 194 (Cancel).
bool ProgramWindow::clickQuitAlertButton(QuitAlertButton button)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, (Window) window, &attributes) == 0)
        return false;
    const int left = button == QuitAlertButton::apply ? 473 : button == QuitAlertButton::quit ? 366 : 194;
    const int x = (attributes.width - 600) / 2 + left + 97 / 2;
    const int y = 24 - 25 + 135 + 31 / 2;
    // Other test processes move the one pointer of this X server: hold their
    // pointer lock, and raise the window over theirs.
    const auto lockPath = sharedPointerLockPath().toStdString();
    const auto id = std::to_string(window);
    const auto command = "flock '" + lockPath + "' xdotool windowraise " + id + " mousemove --window " + id + " "
                         + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1";
    return std::system(command.c_str()) == 0;
}
