#pragma once

// Test processes share one X server and so one keyboard focus. A test that
// needs the focus in its own window for a while (real key events) holds this
// lock meanwhile; others that need it wait for it instead of taking the focus
// away in the middle. The lock is per display and ends with the object.
class SharedKeyboardFocusLock
{
public:
    SharedKeyboardFocusLock();
    ~SharedKeyboardFocusLock();

    SharedKeyboardFocusLock(const SharedKeyboardFocusLock&) = delete;
    SharedKeyboardFocusLock& operator=(const SharedKeyboardFocusLock&) = delete;

    // False when the lock file could not be opened or locked; the test then
    // runs without it.
    bool isHeld() const noexcept { return held; }

private:
    int descriptor = -1;
    bool held = false;
};
