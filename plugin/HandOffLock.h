#pragma once

#include <string>

// The advisory lock that gives one filter run the user's hand-off: an flock
// on a file beside the exchange files, held from start until finish. The
// kernel drops it when the host dies; the application never looks at it.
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
    int descriptor = -1;
};
