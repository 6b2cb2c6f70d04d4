/*
 * Asks a short-lived forked child what GL context the process would get and keeps the reply.
 * startSharedContextProbe makes a pipe, forks, and stores the child's pid and the read end in one
 * process-wide state. The child writes three lines of text and exits. The first sharedContextFacts
 * call after a successful start reads, parses and stores them and reaps the child; later calls
 * reuse that result, good or bad. Both entry points hold the same mutex throughout, so a second
 * caller waits while the first collects.
 */
#include "gpu/SharedContextProbe.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include "core/SxUntrustedText.h"

#include <GLES2/gl2.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shared_context_probe_detail
{
    // A driver that takes longer than this to set up on a loaded machine is
    // treated as one that cannot make a context.
    constexpr int answerWaitMs = 20000;
    // Compared after each read of up to 512 bytes: a total of 4096 bytes passes, 4097 is refused.
    constexpr size_t longestAnswer = 4096;

    // child stays -1 until both the pipe and the fork have succeeded, so a negative value means
    // there is nothing to collect. It keeps the old pid after the child is reaped; taken is what
    // stops a second collection.
    struct ProbeState
    {
        std::mutex lock;
        pid_t child = -1;
        int readEnd = -1;
        bool started = false;
        bool taken = false;
        bool answered = false;
        SharedContextFacts facts;
    };

    // A function-local static is built on first use, under the language's own thread-safe
    // initialisation, so the mutex exists before a caller can lock it.
    ProbeState& state()
    {
        static ProbeState probe;
        return probe;
    }

    // Runs in the child and never returns. A failed context is still a whole answer: "no context",
    // "0" and an empty line, which the parent accepts as a valid result.
    [[noreturn]] void runProbeChild(int writeEnd)
    {
        SharedContextFacts facts;
        if (makeSharedGLContextCurrent())
        {
            facts.contextMade = true;
            const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            // glGetString returns null on failure, and strlen must not be given null.
            facts.renderer = text != nullptr ? SxUntrustedText::fromBytes(text, std::strlen(text)) : juce::String();
            GLint limit = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
            facts.maxTextureSize = (int) limit;
        }
        const std::string answer = describeSharedContextFacts(facts).toStdString();
        size_t written = 0;
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. After
        // a real failure the text lacks its last line feed, and the parser refuses it.
        while (written < answer.size())
        {
            const ssize_t n = ::write(writeEnd, answer.data() + written, answer.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += (size_t) n;
        }
        // No destructors or exit handlers of the parent's copy run here.
        ::_exit(0);
    }

    // Everything the child writes until it closes the pipe, or until the
    // deadline; false on a timeout.
    bool readWholeAnswer(int readEnd, std::string& answer)
    {
        // One deadline covers the whole answer. Each poll gets just the time that is left, so a
        // child that trickles out bytes cannot stretch the wait.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) answerWaitMs;
        char buffer[512];
        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= deadline)
                return false;
            pollfd waitFor { readEnd, POLLIN, 0 };
            const int ready = ::poll(&waitFor, 1, (int) (deadline - now));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means that no process holds the write end open any more, which is the normal
            // end of an answer. A read error also ends here and leaves the text for the parser to
            // judge.
            if (n <= 0)
                return true;
            answer.append(buffer, (size_t) n);
            if (answer.size() > longestAnswer)
                return false;
        }
    }

    void collectAnswer(ProbeState& probe)
    {
        std::string answer;
        const bool complete = readWholeAnswer(probe.readEnd, answer);
        ::close(probe.readEnd);
        probe.readEnd = -1;
        // The kill has to come before waitpid, which would otherwise block for as long as a hung
        // child lives.
        if (! complete)
            ::kill(probe.child, SIGKILL);
        int status = 0;
        while (::waitpid(probe.child, &status, 0) < 0 && errno == EINTR)
        {
        }
        const bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // The parser runs only after a complete read and a zero exit status, so probe.facts keeps
        // its defaults when either one fails.
        probe.answered = complete && exitedWell
                         && parseSharedContextFacts(answer.data(), answer.size(),
                                                    probe.facts);
        if (! probe.answered)
            juce::Logger::writeToLog("GPU: the GL probe gave no answer; the context is made in this process");
    }
}

// A context with limit 4096 and renderer "R" becomes the lines "context", "4096" and "R". Line
// feeds are taken out of the renderer because an extra one would break the parser's three-line
// rule.
juce::String describeSharedContextFacts(const SharedContextFacts& facts)
{
    return juce::String(facts.contextMade ? "context" : "no context") + "\n" + juce::String(facts.maxTextureSize)
           + "\n" + facts.renderer.removeCharacters("\n") + "\n";
}

// facts is written only after the last check, so a refused text leaves the caller's value
// untouched.
bool parseSharedContextFacts(const juce::String& answer, SharedContextFacts& facts)
{
    const auto text = SxUntrustedText::repaired(answer);
    // Three lines, each ended by a line feed and nothing after the last.
    const int firstEnd = text.indexOfChar('\n');
    const int secondEnd = firstEnd < 0 ? -1 : text.indexOfChar(firstEnd + 1, '\n');
    const int thirdEnd = secondEnd < 0 ? -1 : text.indexOfChar(secondEnd + 1, '\n');
    // For "context", "4096" and "R" the line feeds sit at 7, 12 and 14 and the length is 15, so
    // the text passes. A fourth line would put the third line feed before the end.
    if (thirdEnd < 0 || thirdEnd != text.length() - 1)
        return false;
    const auto made = text.substring(0, firstEnd);
    const auto limit = text.substring(firstEnd + 1, secondEnd);
    if (made != "context" && made != "no context")
        return false;
    // Nine digits at most keep the number, up to 999999999, inside a 32-bit int. A sign or a space
    // is refused too.
    if (limit.isEmpty() || limit.length() > 9 || ! limit.containsOnly("0123456789"))
        return false;
    facts.contextMade = made == "context";
    facts.maxTextureSize = limit.getIntValue();
    facts.renderer = text.substring(secondEnd + 1, thirdEnd);
    return true;
}

bool parseSharedContextFacts(const void* bytes, size_t size, SharedContextFacts& facts)
{
    return parseSharedContextFacts(SxUntrustedText::fromBytes(bytes, size), facts);
}

void startSharedContextProbe()
{
    using namespace shared_context_probe_detail;
    auto& probe = state();
    const std::lock_guard<std::mutex> guard(probe.lock);
    if (probe.started)
        return;
    // Set before the pipe and the fork, so a failed attempt is not tried again.
    probe.started = true;

    int ends[2] = { -1, -1 };
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    // Both processes now hold both pipe ends, and each closes the one it does not use. If the
    // parent kept its write end, its read would never see the end of the answer.
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(ends[0]);
        runProbeChild(ends[1]);
    }
    ::close(ends[1]);
    if (child < 0)
    {
        ::close(ends[0]);
        return;
    }
    probe.child = child;
    probe.readEnd = ends[0];
}

bool sharedContextFacts(SharedContextFacts& facts)
{
    using namespace shared_context_probe_detail;
    auto& probe = state();
    const std::lock_guard<std::mutex> guard(probe.lock);
    if (probe.child < 0)
        return false;
    if (! probe.taken)
    {
        // Marked before collecting, so a timeout or a bad answer is also final and later calls
        // return at once.
        probe.taken = true;
        collectAnswer(probe);
    }
    if (probe.answered)
        facts = probe.facts;
    return probe.answered;
}
