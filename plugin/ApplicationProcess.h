#pragma once

#include <string>
#include <sys/types.h>

// The one application process this run started, known by its pid and a pidfd.
// Nothing here looks at any other process: searching, watching and ending
// concern only this child.
class ApplicationProcess
{
public:
    ApplicationProcess() = default;
    ~ApplicationProcess();
    ApplicationProcess(const ApplicationProcess&) = delete;
    ApplicationProcess& operator=(const ApplicationProcess&) = delete;

    // Starts the program with argv { path, argument }: no shell, the host's
    // environment, default signal dispositions, an empty signal mask and no
    // descriptor above 2. False when it cannot be started.
    bool start(const std::string& path, const char* argument);

    bool hasChild() const { return pid > 0; }
    pid_t processId() const { return pid; }
    // The pidfd, readable once the child has ended; -1 without one.
    int endNotifier() const { return pidfd; }

    // True while the child has not been seen to end.
    bool isRunning();
    // The child runs the file at path (same device and inode as its
    // executable), or it has already ended.
    bool runsFileOrHasEnded(const std::string& path);

    // SIGTERM, then SIGKILL after the grace period, then reaped.
    void end();
    // Ends a child that still runs, reaps it and forgets it.
    void release();

    static constexpr int terminationGraceMs = 2000;

private:
    void markEnded();
    void signal(int number);
    bool waitForEnd(int timeoutMs);

    pid_t pid = -1;
    int pidfd = -1;
    bool ended = false;
};
