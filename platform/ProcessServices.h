#pragma once

#include <juce_core/juce_core.h>

// Process services of the Linux layer: which program a process runs, starting
// a program without a shell, finding processes by program and ending one.
namespace ProcessServices
{
    // The program file a running process executes (from /proc/<id>/exe);
    // File() when the process does not exist or may not be inspected, or its
    // path is not UTF-8.
    juce::File getProcessExecutable(int processId);

    // The program file of this process's parent, for telling which program
    // started this one; File() when unknown.
    juce::File getParentProcessExecutable();

    // A regular file (links followed) that this process may execute.
    bool isExecutableFile(const juce::File& program);

    // The path with links and "." / ".." resolved; the path as given when it
    // cannot be resolved (a file that does not exist) or resolves to a path
    // that is not UTF-8.
    juce::String canonicalPath(const juce::File& file);

    // Starts program (an absolute path to an executable file) with the given
    // arguments, each handed over as one argument exactly as it is: no shell
    // sees them, so blanks, quotes and other shell characters have no meaning.
    // The child inherits the environment. Answers the new process id, or -1.
    int startProcess(const juce::File& program, const juce::StringArray& arguments);

    // The ids of the running processes that execute program.
    juce::Array<int> findProcessesByExecutable(const juce::File& program);

    // True while the process exists and has not ended. An ended child of this
    // process is collected here so it does not linger.
    bool isProcessRunning(int processId);

    // Ends the process at once (it gets no chance to refuse) and collects it
    // when it is a child of this process. Refuses ids that are not a single
    // other process: 0 and negative ids (process groups, every process) and
    // this process's own id. True when the process was told to end.
    bool endProcess(int processId);

    // Waits up to timeoutMs for the process to end; true once it has.
    bool waitForProcessToEnd(int processId, int timeoutMs);
}
