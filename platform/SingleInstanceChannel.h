#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Decides which start of a program is the running one and carries the
// arguments of every later start to it, for the current user only.
//
// An flock'd lock file says who is first; the first listens on a Unix-domain
// socket beside it. Both live in the runtime folder: $XDG_RUNTIME_DIR when it
// is an absolute folder owned by this user, else a 0700 folder of ours under
// /tmp. Different runtime folders never see each other. A first instance that
// died leaves its socket behind but not its lock, so the next start becomes
// first and replaces the socket.
//
// Messages are checked before anything is handed on: the sender must run as
// the same user (SO_PEERCRED), the message must be well formed and at most
// maxMessageBytes long; anything else is dropped without an answer.
class SingleInstanceChannel
{
public:
    // Largest message accepted, header included.
    static constexpr int maxMessageBytes = 64 * 1024;

    enum class Role
    {
        first,     // this process holds the lock and listens
        forwarded, // a running first took the arguments; this start should end
        failed     // neither: no usable runtime folder, or the first did not answer
    };

    // programName names the lock and socket files ("Tessaryn Art" gives
    // "Tessaryn-Art.lock" and "Tessaryn-Art.socket").
    explicit SingleInstanceChannel(const juce::String& programName);
    ~SingleInstanceChannel();

    SingleInstanceChannel(const SingleInstanceChannel&) = delete;
    SingleInstanceChannel& operator=(const SingleInstanceChannel&) = delete;

    // Becomes first, or hands arguments to the running first and waits up to
    // timeoutMs for its answer.
    Role becomeFirstOrForward(const juce::StringArray& arguments, int timeoutMs = 5000);

    // Called on the listening thread with the arguments of each accepted
    // message; set it before becomeFirstOrForward. The handler decides how
    // to reach the message thread.
    void setHandler(std::function<void(const juce::StringArray&)> handler);

    bool isFirst() const noexcept { return lockFd >= 0; }

    juce::File getSocketFile() const { return socketFile; }
    juce::File getLockFile() const { return lockFile; }

    // The folder the lock and socket go in; File() when none can be used.
    static juce::File getRuntimeFolder();

    // The wire form of an argument list and its checked reading; exposed for
    // tests. decodeMessage answers false for anything malformed.
    static juce::MemoryBlock encodeMessage(const juce::StringArray& arguments);
    static bool decodeMessage(const void* data, size_t size, juce::StringArray& arguments);

    // Each argument that names a relative path made absolute against folder;
    // options ("-r" and the like) and empty arguments stay as they are.
    static juce::StringArray withAbsolutePaths(const juce::StringArray& arguments, const juce::File& folder);

private:
    bool tryLock();
    bool startListening();
    void listenLoop();
    void serveConnection(int connection);
    bool sendTo(const juce::StringArray& arguments, int timeoutMs);

    juce::String baseName;
    juce::File lockFile, socketFile;
    int lockFd = -1;
    int listenFd = -1;
    int wakePipe[2] = { -1, -1 };
    std::thread listener;
    std::function<void(const juce::StringArray&)> onArguments;
};
