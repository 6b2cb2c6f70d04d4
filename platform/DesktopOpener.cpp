/*
 * Finds the desktop's opener on PATH, starts it with a checked target as its one argument, and
 * leaves a detached thread to wait for its end and tell the handler.
 */
#include "platform/DesktopOpener.h"

#include "platform/OutsideText.h"
#include "platform/ProcessServices.h"

#include <cerrno>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
    bool hasControlCharacters(const juce::String& text)
    {
        for (auto c : text)
            if (c < 0x20 || c == 0x7f)
                return true;
        return false;
    }
}

juce::File DesktopOpener::findOpener()
{
    // The first match in PATH order wins, and the fixed folders serve only when PATH gives no
    // value. Entries that are not rooted are skipped, as juce::File expects absolute paths.
    const auto path = OutsideText::environmentValue("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    for (const auto& folder : juce::StringArray::fromTokens(path, ":", {}))
    {
        if (! OutsideText::isRootedPath(folder))
            continue;
        const auto candidate = juce::File(folder).getChildFile("xdg-open");
        if (candidate.existsAsFile() && ::access(candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool DesktopOpener::open(const juce::String& target, EndHandler whenOpenerEnded)
{
    // A leading "-" would be read as an option of the opener.
    if (target.isEmpty() || target.length() > 8192 || hasControlCharacters(target) || target.startsWithChar('-'))
        return false;

    const auto opener = findOpener();
    if (opener == juce::File())
        return false;

    const int processId = ProcessServices::startProcess(opener, { target });
    if (processId <= 0)
        return false;

    // Collected on a thread of its own so that no ended opener lingers and
    // nobody waits for the browser.
    std::thread([processId, whenOpenerEnded = std::move(whenOpenerEnded)] {
        int status = 0;
        pid_t ended = -1;
        // A signal may interrupt the wait, which is then simply resumed.
        while ((ended = ::waitpid((pid_t) processId, &status, 0)) < 0 && errno == EINTR)
        {
        }
        // An opener killed by a signal counts as failed, just like one with a nonzero exit status.
        const bool failed = ended == (pid_t) processId && ! (WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Nothing joins this thread, so whatever the handler captured must stay valid until the
        // opener has ended.
        if (whenOpenerEnded)
            whenOpenerEnded(failed);
    }).detach();
    return true;
}
