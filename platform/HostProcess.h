#pragma once

#include <juce_core/juce_core.h>

// What the program needs to know about the process that started it, and the
// immediate exit that a failed host hand-off asks for.
namespace HostProcess
{
    // The launch marker of the host plug-in: exactly one raw argument, equal
    // to "photoshop " with its trailing blank.
    bool hasPluginLaunchMarker(const juce::StringArray& rawArguments);

    int processId();
    int parentProcessId();

    // The parent's program path from /proc/<ppid>/exe; empty when the parent
    // has gone, belongs to another user or cannot be read.
    juce::String parentProcessPath();

    // Writes "PID: <pid>; PPID: <ppid>" and a line feed to standard output
    // and flushes it.
    void printProcessIds();

    // Flushes standard output and error, then ends the process with the code
    // at once: no destructors, no exit handlers, no framework shutdown.
    [[noreturn]] void endProcessNow(int exitCode);
}
