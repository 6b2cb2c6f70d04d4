#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A programs folder of its own holding the fake application at
// "Korvalin Software"/"Tessaryn Art", named by TESSARYN_PROGRAMS_FOLDER for
// the scope; or, without install(), the folder with no application in it.
class FakeApplicationInstall
{
public:
    FakeApplicationInstall();
    ~FakeApplicationInstall();
    FakeApplicationInstall(const FakeApplicationInstall&) = delete;
    FakeApplicationInstall& operator=(const FakeApplicationInstall&) = delete;

    bool install();
    // The built application itself, linked at the path: the search compares
    // the running file with the file the path leads to.
    bool installLinkTo(const std::string& program);
    const std::string& programsFolder() const { return folder; }
    std::string applicationPath() const;

    // A copy of the fake under the same file name in another folder.
    std::string copyElsewhere() const;

private:
    std::string folder;
    std::string previousVariable;
    bool hadVariable = false;
};

// Sets $TESSARYN_FAKE_MODE (and optionally the settings text) for a scope.
class FakeMode
{
public:
    explicit FakeMode(const char* mode, const char* settings = nullptr);
    ~FakeMode();
    FakeMode(const FakeMode&) = delete;
    FakeMode& operator=(const FakeMode&) = delete;
};

// What the fake recorded in $HOME/fake-record.txt, one entry per start.
struct FakeStart
{
    pid_t pid = 0;
    std::vector<std::string> arguments;
    std::string home;
    std::string descriptors;
    std::string sigterm;
};
std::vector<FakeStart> readFakeStarts(const std::string& homeFolder);

// Starts a program directly (not through the plug-in), for a process of the
// same name that the user started.
pid_t startProgram(const std::string& path, const char* mode);

// Children of this process that have ended and not been reaped.
std::vector<pid_t> zombieChildren();
// Running children of this process whose file is the one the path leads to.
std::vector<pid_t> childrenRunning(const std::string& program);
bool processExists(pid_t pid);

// Polls until the condition holds or a generous deadline passes.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 30000);

bool waitUntilImpl(bool (*check)(void*), void* context, int timeoutMs);
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs)
{
    return waitUntilImpl([](void* c) { return (*static_cast<Condition*>(c))(); }, &condition, timeoutMs);
}
