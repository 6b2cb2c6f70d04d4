/*
 * Looks at processes through /proc and signals, and starts them with posix_spawn. The calls build
 * on each other: findProcessesByExecutable compares the program of each numbered /proc entry with
 * the canonical wanted path, and waitForProcessToEnd polls isProcessRunning. Both isProcessRunning
 * and endProcess may collect an ended child through waitpid, after which its exit status is gone
 * for any other code in this process that waits for the same id.
 */
#include "ProcessServices.h"

#include "OutsideText.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

extern char** environ;

namespace
{
    juce::String readLink(const std::string& path)
    {
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
        if (length <= 0)
            return {};
        // The vector's zeros end the target; one that is not UTF-8 names
        // nothing the program's paths can hold.
        return OutsideText::fromCString(buffer.data()).value_or(juce::String());
    }

    std::string procPath(int processId, const char* entry)
    {
        return "/proc/" + std::to_string(processId) + "/" + entry;
    }

    // Collects the child when it has ended; false when it is not our child.
    bool collectIfEndedChild(int processId, bool& ended)
    {
        int status = 0;
        // WNOHANG keeps this from blocking: the result is the id for a child that has ended, 0 for
        // one still running and -1 when the id is no child of this process.
        const pid_t result = ::waitpid((pid_t) processId, &status, WNOHANG);
        if (result == (pid_t) processId)
        {
            ended = true;
            return true;
        }
        ended = false;
        return result == 0;
    }

    // The one-letter state of /proc/<id>/stat ('Z' for a process that has
    // ended but was not collected by its parent); 0 when unreadable.
    char processState(int processId)
    {
        const juce::File stat(juce::String(procPath(processId, "stat")));
        const auto text = stat.loadFileAsString();
        // The program name stands in parentheses and may hold blanks and parentheses itself, so
        // the last one counts: in "42 (a) b) S 1" the state S is two characters after it.
        const int close = text.lastIndexOfChar(')');
        if (close < 0 || close + 2 >= text.length())
            return 0;
        return (char) text[close + 2];
    }
}

bool ProcessServices::isExecutableFile(const juce::File& program)
{
    struct stat info {};
    if (::stat(program.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && ::access(program.getFullPathName().toRawUTF8(), X_OK) == 0;
}

juce::String ProcessServices::canonicalPath(const juce::File& file)
{
    // With a null buffer realpath allocates the result, which has to be freed here.
    char* resolved = ::realpath(file.getFullPathName().toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return file.getFullPathName();
    const auto path = OutsideText::fromCString(resolved);
    std::free(resolved);
    return path.value_or(file.getFullPathName());
}

juce::File ProcessServices::getProcessExecutable(int processId)
{
    if (processId <= 0)
        return {};
    const auto target = readLink(procPath(processId, "exe"));
    return juce::File::isAbsolutePath(target) ? juce::File(target) : juce::File();
}

juce::File ProcessServices::getParentProcessExecutable()
{
    return getProcessExecutable((int) ::getppid());
}

int ProcessServices::startProcess(const juce::File& program, const juce::StringArray& arguments)
{
    if (program == juce::File() || ! isExecutableFile(program))
        return -1;

    // The strings must outlive the spawn call; argv points into them.
    std::vector<std::string> storage;
    storage.reserve((size_t) arguments.size() + 1);
    storage.push_back(program.getFullPathName().toStdString());
    for (const auto& argument : arguments)
        storage.push_back(argument.toStdString());

    std::vector<char*> argv;
    // Pointers are taken only once storage is complete, because a growing vector would move its
    // strings.
    for (auto& s : storage)
        argv.push_back(s.data());
    // The started program finds the end of its arguments by this null.
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawn returns the error number itself and does not report it through errno.
    const int error = ::posix_spawn(&child, storage.front().c_str(), nullptr, nullptr, argv.data(), environ);
    return error == 0 ? (int) child : -1;
}

juce::Array<int> ProcessServices::findProcessesByExecutable(const juce::File& program)
{
    juce::Array<int> found;
    if (program == juce::File())
        return found;
    // The kernel's exe link holds the resolved path, so a program given through a link would not
    // match unless resolved too.
    const auto wanted = canonicalPath(program);

    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return found;
    while (const dirent* entry = ::readdir(proc))
    {
        const juce::String name(entry->d_name);
        if (! name.containsOnly("0123456789"))
            continue;
        const int processId = name.getIntValue();
        if (processId <= 0)
            continue;
        if (getProcessExecutable(processId).getFullPathName() == wanted && isProcessRunning(processId))
            found.add(processId);
    }
    ::closedir(proc);
    return found;
}

bool ProcessServices::isProcessRunning(int processId)
{
    if (processId <= 0)
        return false;
    bool ended = false;
    // Collected first, because an ended child that nobody has waited for still answers signal 0.
    if (collectIfEndedChild(processId, ended) && ended)
        return false;
    // Signal 0 only tests for the process; EPERM means it exists but this user may not signal it.
    if (::kill((pid_t) processId, 0) != 0 && errno != EPERM)
        return false;
    return processState(processId) != 'Z';
}

bool ProcessServices::endProcess(int processId)
{
    if (processId <= 0 || processId == (int) ::getpid())
        return false;
    if (::kill((pid_t) processId, SIGKILL) != 0)
        return false;

    // A killed child ends within moments; collect it so no zombie stays.
    bool ended = false;
    // At most 200 rounds of 5 ms, about a second; a process that is not our child stops the loop
    // at its first test.
    for (int i = 0; i < 200 && collectIfEndedChild(processId, ended) && ! ended; ++i)
        juce::Thread::sleep(5);
    return true;
}

bool ProcessServices::waitForProcessToEnd(int processId, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMs);
    for (;;)
    {
        // Tested before the deadline, so a timeout of 0 or less still gets one look.
        if (! isProcessRunning(processId))
            return true;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep(10);
    }
}
