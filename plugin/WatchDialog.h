#pragma once

#include "ApplicationProcess.h"
#include "HostInterface.h"

#include <functional>
#include <optional>

struct PluginCall;

// The launch-and-watch dialog: starts the application, finds its process,
// watches it until it ends and lets the user cancel, which ends it.
namespace WatchDialog
{
    constexpr int searchAttempts = 81;
    constexpr int searchPauseMs = 50;

    // The values of one dialog run, module-wide; the process stays for finish.
    struct RunState
    {
        bool watching = false;
        bool cancelled = false;
        bool timerRunning = false;
        std::optional<int> endValue; // set when the dialog ends
        ApplicationProcess application;
    };

    RunState& state();

    // Clears the flags, shows the dialog owned by the host's window (or runs
    // headless without a display) and returns when it ends; true when it
    // ended with the value 1. The outcome is in the call's result.
    bool runPluginDialog(PluginCall& call);

    // The dialog procedure: the cancelled answer first, then the check while
    // watching, then the message's own handling. TRUE (1) or FALSE (0).
    int procedure(HostWindowId window, uint32_t message, uintptr_t wordParameter, intptr_t longParameter);

    // Ends a child that still runs (as Cancel does) and forgets it.
    void releaseApplication();

    // How the start-up search pauses between attempts; the default sleeps.
    using SleepHook = std::function<void(int milliseconds)>;
    void setSleepHook(SleepHook hook);
}
