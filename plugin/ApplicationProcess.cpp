/*
 * Starts one child process with posix_spawn, watches it and ends it. The state is pid, pidfd and
 * ended: isRunning sets ended when waitpid has reaped the child, and from then on the pid is
 * neither waited on nor signalled. end and waitForEnd both build on isRunning, and release clears
 * all three fields for the next start. Nothing here locks, so one object must not be used from
 * several threads at once.
 */
#include "ApplicationProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // Unaffected by changes to the wall clock, so a deadline built on it keeps its length. 12 s
    // and 345678901 ns give 12345.
    int64_t monotonicMs()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

    class SpawnSettings
    {
    public:
        SpawnSettings()
        {
            posix_spawnattr_init(&attributes);
            posix_spawn_file_actions_init(&actions);
            sigset_t all, none;
            sigfillset(&all);
            sigemptyset(&none);
            // Ignored and blocked signals both survive an exec. A host that blocks SIGTERM would
            // otherwise pass that on, and end() would wait out its whole grace period.
            posix_spawnattr_setsigdefault(&attributes, &all);
            posix_spawnattr_setsigmask(&attributes, &none);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
            posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        }
        ~SpawnSettings()
        {
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
        }
        SpawnSettings(const SpawnSettings&) = delete;
        SpawnSettings& operator=(const SpawnSettings&) = delete;

        posix_spawnattr_t attributes;
        posix_spawn_file_actions_t actions;
    };
}

ApplicationProcess::~ApplicationProcess() { release(); }

bool ApplicationProcess::start(const std::string& path, const char* argument)
{
    release();
    const SpawnSettings settings;
    char* const argv[] = { const_cast<char*>(path.c_str()), const_cast<char*>(argument), nullptr };
    pid_t child = -1;
    if (posix_spawn(&child, path.c_str(), &settings.actions, &settings.attributes, argv, environ) != 0)
        return false;
    pid = child;
    ended = false;
    // Called through syscall: the C library's wrapper lacks C linkage in C++.
    pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    // A failed pidfd_open leaves pidfd negative and the start still counts: signal then uses kill,
    // and waitForEnd sleeps in short steps.
    return true;
}

void ApplicationProcess::markEnded() { ended = true; }

bool ApplicationProcess::isRunning()
{
    if (! hasChild() || ended)
        return false;
    for (;;)
    {
        int status = 0;
        const pid_t answer = waitpid(pid, &status, WNOHANG);
        if (answer == pid || (answer < 0 && errno == ECHILD))
        {
            // ECHILD: the host reaps or ignores its children; the child is gone.
            markEnded();
            return false;
        }
        if (answer < 0 && errno == EINTR)
            continue;
        return true;
    }
}

bool ApplicationProcess::runsFileOrHasEnded(const std::string& path)
{
    if (! hasChild())
        return false;
    if (! isRunning())
        return true;
    struct stat application {}, running {};
    const std::string executable = "/proc/" + std::to_string(pid) + "/exe";
    // stat follows the /proc link to the running executable, so another path or a symbolic link to
    // the same file matches too. If either stat fails the answer is false.
    return stat(path.c_str(), &application) == 0 && stat(executable.c_str(), &running) == 0
        && sameFile(application, running);
}

void ApplicationProcess::signal(int number)
{
    // Through the pidfd the signal cannot reach a process that reused the pid.
    if (pidfd >= 0)
        syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0);
    else
        kill(pid, number);
}

bool ApplicationProcess::waitForEnd(int timeoutMs)
{
    const int64_t deadline = monotonicMs() + timeoutMs;
    while (isRunning())
    {
        const int64_t left = deadline - monotonicMs();
        if (left <= 0)
            return false;
        if (pidfd >= 0)
        {
            // The result of poll is not needed: after an end, a timeout or an interruption the
            // loop asks isRunning and works out the time left again.
            pollfd watched { pidfd, POLLIN, 0 };
            poll(&watched, 1, int(left));
        }
        else
            usleep(useconds_t(std::min<int64_t>(left, 10) * 1000));
    }
    return true;
}

void ApplicationProcess::end()
{
    if (! isRunning())
        return;
    signal(SIGTERM);
    if (waitForEnd(terminationGraceMs))
        return;
    signal(SIGKILL);
    // This wait has no time limit. An interrupted waitpid is repeated, while another error, such
    // as ECHILD, counts as the end so that the loop can finish.
    while (! ended)
    {
        int status = 0;
        const pid_t answer = waitpid(pid, &status, 0);
        if (answer == pid || (answer < 0 && errno != EINTR))
            markEnded();
    }
}

void ApplicationProcess::release()
{
    if (hasChild())
        end();
    // Closed only after end(), which still signals and polls through it.
    if (pidfd >= 0)
        close(pidfd);
    pidfd = -1;
    pid = -1;
    ended = false;
}
