#pragma once

#include <string>

// Watches an X server's root window from a connection of its own for windows
// that are created or mapped on it (SubstructureNotifyMask): what a program
// shows on the screen, whoever the program is.
class TopLevelMapWatch
{
public:
    explicit TopLevelMapWatch(const std::string& displayName);
    ~TopLevelMapWatch();

    TopLevelMapWatch(const TopLevelMapWatch&) = delete;
    TopLevelMapWatch& operator=(const TopLevelMapWatch&) = delete;

    // True once the server has taken the selection: every window after it counts.
    bool isWatching() const noexcept { return connection != nullptr; }

    // The windows mapped (and created) on the root since the watch began, with
    // everything the server had sent when the call was made.
    int mapsSoFar();
    int createsSoFar();

private:
    void takeEvents();

    struct _XDisplay* connection = nullptr;
    int maps = 0;
    int creates = 0;
};
