/*
 * Gives DISPLAY a placeholder name and takes it back, with one flag joining the two calls.
 */
#include "MissingDisplay.h"

#include <cstdlib>
#include <cstring>

namespace
{
    bool nameWasSetHere = false;
}

void MissingDisplay::keepWindowSystemOff()
{
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0')
        return;
    nameWasSetHere = ::setenv("DISPLAY", unreachableName, 1) == 0;
}

void MissingDisplay::giveBackEnvironment()
{
    if (! nameWasSetHere)
        return;
    const char* display = std::getenv("DISPLAY");
    // A DISPLAY that was changed in between is left as it is.
    if (display != nullptr && std::strcmp(display, unreachableName) == 0)
        ::unsetenv("DISPLAY");
    nameWasSetHere = false;
}
