#include "HandOffLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool HandOffLock::acquire(const std::string& path)
{
    if (isHeld())
        return true;
    if (path.empty())
        return false;
    const int opened = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0)
        return false;
    int locked = -1;
    do
        locked = flock(opened, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0)
    {
        close(opened);
        return false;
    }
    descriptor = opened;
    return true;
}

void HandOffLock::release()
{
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
}
