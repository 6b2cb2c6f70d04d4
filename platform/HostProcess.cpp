/*
 * Tells the program about its own process and its parent, recognises one launch argument, and can
 * end the process at once.
 */
#include "HostProcess.h"

#include "ProcessServices.h"

#include <cstdio>

#include <unistd.h>

bool HostProcess::hasPluginLaunchMarker(const juce::StringArray& rawArguments)
{
    // The trailing space is part of the match, so arguments must arrive untrimmed.
    return rawArguments.size() == 1 && rawArguments[0] == "photoshop ";
}

int HostProcess::processId() { return (int) ::getpid(); }

int HostProcess::parentProcessId() { return (int) ::getppid(); }

juce::String HostProcess::parentProcessPath()
{
    return ProcessServices::getProcessExecutable(parentProcessId()).getFullPathName();
}

void HostProcess::printProcessIds()
{
    std::printf("PID: %i; PPID: %i\n", processId(), parentProcessId());
    std::fflush(stdout);
}

void HostProcess::endProcessNow(int exitCode)
{
    // _exit does not flush stdio buffers, so waiting output would be lost without this.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(exitCode);
}
