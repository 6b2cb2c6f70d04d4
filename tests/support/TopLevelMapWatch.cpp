/*
 * Subscribes to a root window's notices on a private connection and drains them into two running
 * tallies each time a count is asked for; both stay at zero when the display cannot be opened.
 */
#include "TopLevelMapWatch.h"

#include <X11/Xlib.h>

TopLevelMapWatch::TopLevelMapWatch(const std::string& displayName)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr)
        return;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    connection = display;
}

TopLevelMapWatch::~TopLevelMapWatch()
{
    if (connection != nullptr)
        XCloseDisplay(connection);
}

void TopLevelMapWatch::takeEvents()
{
    if (connection == nullptr)
        return;
    // The round trip makes the server send what it has for this connection.
    XSync(connection, False);
    // One drain feeds both tallies, so creates read while asking for maps still reach the next
    // createsSoFar call.
    while (XPending(connection) > 0)
    {
        XEvent event {};
        XNextEvent(connection, &event);
        if (event.type == MapNotify)
            ++maps;
        else if (event.type == CreateNotify)
            ++creates;
    }
}

int TopLevelMapWatch::mapsSoFar()
{
    takeEvents();
    return maps;
}

int TopLevelMapWatch::createsSoFar()
{
    takeEvents();
    return creates;
}
