#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// The top-level window of a program a test started, seen and driven through
// the X server on a connection of its own: found by the process id, asked to
// close as a window manager would, looked at through the composite
// extension (so other tests' windows on the same server never show
// through), and clicked on its quit alert's buttons.
class ProgramWindow
{
public:
    // The pixels of the window, every second one across and down; empty
    // once the window has gone.
    using Look = std::vector<unsigned long>;

    enum class QuitAlertButton { apply, quit, cancel };

    ProgramWindow();
    ~ProgramWindow();

    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    bool isConnected() const noexcept { return display != nullptr; }

    // Waits until the process maps a top-level window (titled "Tessaryn
    // Art" when titled is set, as the main window is) and keeps it; false
    // when none came in time or stillRunning() said the process ended.
    template <typename StillRunning>
    bool waitForWindow(pid_t pid, int timeoutMs, StillRunning stillRunning, bool titled = true);

    std::uintptr_t id() const noexcept { return window; }

    struct Size
    {
        int width = 0, height = 0;
    };
    Size size();

    // What a window manager sends when the user closes the window.
    void askToClose();

    Look look();
    // A window the frame has drawn shows more than one colour.
    static bool isPainted(const Look& look);
    // Waits until the window shows the same painted pixels over steadyLooks
    // looks 100 ms apart and (when given) something other than unlike: an
    // alert that has come, or gone, and stopped moving. The last look seen.
    Look waitForSteadyLook(const Look& unlike = {}, int steadyLooks = 4, int timeoutMs = 30000);

    // Clicks the middle of one of the quit alert's buttons; false when the
    // click could not be sent (the window is gone).
    bool clickQuitAlertButton(QuitAlertButton button);

private:
    std::uintptr_t findMappedWindow(pid_t pid, bool titled);

    struct _XDisplay* display = nullptr;
    std::uintptr_t window = 0;
};

template <typename StillRunning>
bool ProgramWindow::waitForWindow(pid_t pid, int timeoutMs, StillRunning stillRunning, bool titled)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (display != nullptr && std::chrono::steady_clock::now() < deadline && stillRunning())
    {
        window = findMappedWindow(pid, titled);
        if (window != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
