/*
 * Serialises test processes through an exclusive flock on a file in /tmp named after DISPLAY;
 * ":99" gives sx-test-keyboard99.lock. The constructor blocks without a timeout until the lock is
 * free.
 */
#include "SharedKeyboardFocusLock.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

SharedKeyboardFocusLock::SharedKeyboardFocusLock()
{
    const char* display = std::getenv("DISPLAY");
    const juce::String displayName = juce::File::createLegalFileName(display != nullptr ? display : "");
    const juce::String path = "/tmp/sx-test-keyboard" + displayName + ".lock";
    // Close-on-exec keeps programs that the test starts from inheriting the descriptor, and with
    // it a share in the lock.
    descriptor = ::open(path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return;
    int result;
    // A signal can interrupt the wait, which is then simply resumed.
    do
        result = ::flock(descriptor, LOCK_EX);
    while (result != 0 && errno == EINTR);
    held = result == 0;
}

SharedKeyboardFocusLock::~SharedKeyboardFocusLock()
{
    if (descriptor < 0)
        return;
    if (held)
        ::flock(descriptor, LOCK_UN);
    ::close(descriptor);
}
