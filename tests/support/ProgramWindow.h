#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// The top-level window of a program a test started, seen and driven through
// an X connection the test holds (a private server's, so that nothing else
// takes the focus or the pointer): found by the process id, asked to close
// as a window manager would, looked at through the composite extension,
// clicked and typed into through the XTEST extension, as a user would.
class ProgramWindow
{
public:
    // Pixels of an area of the window, every second one across and down;
    // empty once the window has gone.
    using Look = std::vector<unsigned long>;

    // An area in the window's own coordinates.
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    enum class QuitAlertButton { apply, quit, cancel };

    static constexpr int defaultTimeoutMs = 60000;

    explicit ProgramWindow(struct _XDisplay* connection);

    // Waits until the process maps a top-level window (titled "Tessaryn Art"
    // when titled is set) and takes it; false once stillRunning() turns false
    // or the wait runs out first.
    bool waitForWindow(pid_t pid, const std::function<bool()>& stillRunning, bool titled = false,
                       int timeoutMs = 2 * defaultTimeoutMs);

    std::uintptr_t id() const noexcept { return window; }
    Area size();

    // What a window manager sends when the user closes the window.
    void askToClose();

    Look look(Area area);
    Look look() { return look(size()); }
    // A window the frame has drawn shows more than one colour.
    static bool isPainted(const Look& look);
    // Waits until the area shows the same painted pixels over steadyLooks
    // looks in a row, and (when given) something other than unlike: something
    // that has come, or gone, and stopped moving. The last look seen.
    Look waitForSteadyLook(Area area, const Look& unlike = {}, int timeoutMs = defaultTimeoutMs);

    // The pointer moves to the point (window coordinates) and clicks there.
    bool click(int x, int y);
    // Gives the window the keyboard focus and waits until the server has.
    bool takeKeyboardFocus(int timeoutMs = defaultTimeoutMs);
    // Presses the keys in order and releases them in reverse (XK_Control_L,
    // XK_s is Ctrl+S); the window needs the keyboard focus.
    bool pressKeys(std::initializer_list<unsigned long> keySymbols);

    // Where the frame's quit alert rests once it has slid in, and its buttons.
    Area quitAlertArea();
    // Asks the window to close and waits until the quit alert has come to
    // rest over what the area showed before (before). A program starved of
    // time on a loaded machine can miss the request: it is asked again, up to
    // closeRequests times. The last look seen; equal to before when no alert
    // came.
    Look askToCloseUntilQuitAlertShows(const Look& before);
    // Asks the window to close until hasEnded() holds, each request waited on
    // for half the default time, up to closeRequests times; whether it ended.
    bool askToCloseUntilEnded(const std::function<bool()>& hasEnded);
    static constexpr int closeRequests = 3;
    bool clickQuitAlertButton(QuitAlertButton button);
    // Clicks the button of the quit alert that shows as asking, and waits
    // until the alert starts to go or hasEnded() holds. A click that reaches
    // the alert before its buttons take clicks changes nothing: it is clicked
    // again, up to clickAttempts times. False when it never went.
    bool answerQuitAlert(QuitAlertButton button, const Look& asking, const std::function<bool()>& hasEnded);
    static constexpr int clickAttempts = 3;

    static constexpr int steadyLooks = 5;
    static constexpr int lookIntervalMs = 100;

private:
    struct _XDisplay* display = nullptr;
    std::uintptr_t window = 0;
};
