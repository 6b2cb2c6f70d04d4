#pragma once

#include <X11/Xlib.h>
#include <string>

// The tests' own X connection to the watch dialog: finds its windows by name
// and sends it keys and clicks with XSendEvent.
class DialogDriver
{
public:
    DialogDriver();
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    bool connected() const { return display != nullptr; }

    // A mapped top-level window with that name that this process owns (by
    // its _NET_WM_PID), or 0: tests in other processes share the display.
    Window findMappedWindow(const std::string& name);
    // A mapped top-level window of another process (by its _NET_WM_PID), or 0.
    Window findMappedWindowOf(long process);
    // The window's title as WM_NAME holds it, in any encoding's bytes.
    std::string titleOf(Window window);
    // A child of the window with that name, or 0.
    Window findChild(Window parent, const std::string& name);

    struct Geometry
    {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometryOf(Window window);
    Window transientFor(Window window);
    bool hasCloseBox(Window window);

    void sendKey(Window window, const char* keyName, unsigned modifiers = 0);
    void click(Window window);
    void sendCloseRequest(Window window);

    Display* connection() { return display; }

private:
    template <typename Matches>
    Window findTopLevel(Matches matches);

    Display* display = nullptr;
};
