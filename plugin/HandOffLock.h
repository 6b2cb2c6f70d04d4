#pragma once

#include <string>

// The advisory lock that gives one filter run the user's hand-off: an flock
// on a file beside the exchange files, held from start until finish. The
// kernel drops it when the host dies; the application never looks at it.
//
// The file is there only while a run holds it: release deletes it before
// letting go, and a SIGTERM that would end the host with the default action
// deletes it too. A run that locked a file another run had just deleted sees
// that the path no longer leads to it and locks the new one instead.
class HandOffLock
{
public:
    HandOffLock() = default;
    ~HandOffLock() { release(); }
    HandOffLock(const HandOffLock&) = delete;
    HandOffLock& operator=(const HandOffLock&) = delete;

    // False when another run holds it or the file cannot be opened.
    bool acquire(const std::string& path);
    void release();
    bool isHeld() const { return descriptor >= 0; }

private:
    // Locks the file at the path once; true when this run now holds it, with
    // again set when the file it locked was deleted meanwhile.
    bool lockFileAt(const std::string& path, bool& again);

    int descriptor = -1;
    std::string heldPath;
};
