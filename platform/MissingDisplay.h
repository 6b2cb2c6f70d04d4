#pragma once

// Without DISPLAY the framework's window system tries display ":0" anyway, so
// a start meant to run without a display (a batch over ssh or from a script)
// would take whatever X server happens to run there, and end with it.
namespace MissingDisplay
{
    // The name DISPLAY gets while the window system looks: no X library
    // accepts it, so nothing is ever connected to.
    constexpr const char* unreachableName = "unix/:no-display";

    // When DISPLAY is unset or empty, sets it to the unreachable name and
    // remembers that it did. Call before the framework starts.
    void keepWindowSystemOff();

    // Unsets DISPLAY again if keepWindowSystemOff set it, so programs started
    // later see the environment this one was started with. Call once the
    // window system has looked for its display.
    void giveBackEnvironment();
}
