#include "HandOffLock.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr int lockAttempts = 4;

    // What the SIGTERM handler needs, set up before it is installed: it may
    // only call what is safe inside a signal handler.
    char lockPathForSignal[PATH_MAX] {};
    struct sigaction hostTermination {};
    bool terminationHandlerInstalled = false;

    extern "C" void removeLockAndTerminate(int number)
    {
        ::unlink(lockPathForSignal);
        // The host's own default action follows: the signal is blocked while
        // this runs and arrives again once it returns.
        ::sigaction(SIGTERM, &hostTermination, nullptr);
        ::raise(number);
    }

    // Only over the default action: a host that handles or ignores SIGTERM
    // itself decides how its run ends.
    void installTerminationCleanUp(const std::string& path)
    {
        if (terminationHandlerInstalled || path.size() >= sizeof lockPathForSignal)
            return;
        struct sigaction current {};
        if (::sigaction(SIGTERM, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0
            || current.sa_handler != SIG_DFL)
            return;
        std::memcpy(lockPathForSignal, path.c_str(), path.size() + 1);
        hostTermination = current;
        struct sigaction cleanUp {};
        cleanUp.sa_handler = removeLockAndTerminate;
        sigemptyset(&cleanUp.sa_mask);
        terminationHandlerInstalled = ::sigaction(SIGTERM, &cleanUp, nullptr) == 0;
    }

    // Puts the host's action back unless something else replaced ours since.
    void removeTerminationCleanUp()
    {
        if (! terminationHandlerInstalled)
            return;
        terminationHandlerInstalled = false;
        struct sigaction current {};
        if (::sigaction(SIGTERM, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0
            && current.sa_handler == removeLockAndTerminate)
            ::sigaction(SIGTERM, &hostTermination, nullptr);
    }

    bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
}

bool HandOffLock::lockFileAt(const std::string& path, bool& again)
{
    again = false;
    const int opened = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0)
        return false;
    int locked = -1;
    do
        locked = flock(opened, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);

    struct stat lockedFile {}, atPath {};
    if (locked == 0 && fstat(opened, &lockedFile) == 0 && lstat(path.c_str(), &atPath) == 0
        && sameFile(lockedFile, atPath))
    {
        descriptor = opened;
        return true;
    }
    // Locked, but the run that held it deleted the file as it let go.
    again = locked == 0;
    close(opened);
    return false;
}

bool HandOffLock::acquire(const std::string& path)
{
    if (isHeld())
        return true;
    if (path.empty())
        return false;
    bool again = true;
    for (int attempt = 0; attempt < lockAttempts && again; ++attempt)
        if (lockFileAt(path, again))
        {
            heldPath = path;
            installTerminationCleanUp(heldPath);
            return true;
        }
    return false;
}

void HandOffLock::release()
{
    if (descriptor < 0)
        return;
    removeTerminationCleanUp();
    // Deleted while still held, so that no run locks the file on its way out.
    unlink(heldPath.c_str());
    close(descriptor);
    descriptor = -1;
    heldPath.clear();
}
