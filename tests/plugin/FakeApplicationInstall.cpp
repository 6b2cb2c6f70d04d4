/*
 * Sets up a temporary programs folder with the fake application in it, names that folder in an
 * environment variable, and reads back what the fake recorded and which processes are left. The
 * mode and settings reach the fake through the environment, so a FakeMode must be alive when the
 * fake is started. The process queries read /proc, with readProcessStat supplying state and
 * parent. The environment belongs to the whole process, so two of these scopes on different
 * threads would disturb each other.
 */
#include "FakeApplicationInstall.h"

#include "HandOffPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // Called by nftw for each entry; remove() takes both files and empty folders, and a non-zero
    // return stops the walk.
    int removeInstallFolderEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

    std::string temporaryFolder(const char* prefix)
    {
        const char* base = std::getenv("TMPDIR");
        // A relative TMPDIR is passed over for /tmp. mkdtemp overwrites the six X's in place, so
        // the string has to be writable.
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        return pattern;
    }

    bool copyExecutable(const std::string& from, const std::string& to)
    {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
        out.close();
        // The file is closed before this check so that a failed flush counts as a failed copy. An
        // empty source fails too, because inserting no characters sets failbit on the output.
        return in.good() && out.good() && chmod(to.c_str(), 0755) == 0;
    }

    void setOrUnset(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
}

FakeApplicationInstall::FakeApplicationInstall() : folder(temporaryFolder("plugin-programs"))
{
    const char* previous = std::getenv(HandOffNames::programsFolderVariable);
    // Kept apart from the text so that a variable set to an empty string is put back as empty, not
    // removed.
    hadVariable = previous != nullptr;
    previousVariable = previous != nullptr ? previous : "";
    setenv(HandOffNames::programsFolderVariable, folder.c_str(), 1);
}

FakeApplicationInstall::~FakeApplicationInstall()
{
    setOrUnset(HandOffNames::programsFolderVariable, hadVariable ? previousVariable.c_str() : nullptr);
    // FTW_DEPTH visits a folder's contents before the folder, which remove() needs. FTW_PHYS does
    // not follow links, so the program behind installLinkTo stays in place.
    nftw(folder.c_str(), &removeInstallFolderEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string FakeApplicationInstall::applicationPath() const
{
    return folder + "/" + HandOffNames::publisherFolder + "/" + HandOffNames::applicationFile;
}

bool FakeApplicationInstall::install()
{
    mkdir((folder + "/" + HandOffNames::publisherFolder).c_str(), 0755);
    return copyExecutable(TESSARYN_FAKE_APPLICATION, applicationPath());
}

bool FakeApplicationInstall::installLinkTo(const std::string& program)
{
    mkdir((folder + "/" + HandOffNames::publisherFolder).c_str(), 0755);
    // symlink() does not replace an existing entry, so this returns false after a successful
    // install().
    return symlink(program.c_str(), applicationPath().c_str()) == 0;
}

std::string FakeApplicationInstall::copyElsewhere() const
{
    const std::string elsewhere = folder + "/elsewhere";
    mkdir(elsewhere.c_str(), 0755);
    const std::string path = elsewhere + "/" + HandOffNames::applicationFile;
    return copyExecutable(TESSARYN_FAKE_APPLICATION, path) ? path : std::string();
}

FakeMode::FakeMode(const char* mode, const char* settings)
{
    setenv("TESSARYN_FAKE_MODE", mode, 1);
    setOrUnset("TESSARYN_FAKE_SETTINGS", settings);
}

FakeMode::~FakeMode()
{
    // Both variables are removed, not restored, so an inner FakeMode leaves an outer one without
    // its mode.
    unsetenv("TESSARYN_FAKE_MODE");
    unsetenv("TESSARYN_FAKE_SETTINGS");
}

std::vector<FakeStart> readFakeStarts(const std::string& homeFolder)
{
    std::vector<FakeStart> starts;
    std::ifstream in(homeFolder + "/fake-record.txt");
    FakeStart current;
    for (std::string line; std::getline(in, line);)
    {
        const auto equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (key == "pid")
            current.pid = pid_t(std::atoi(value.c_str()));
        else if (key.rfind("arg", 0) == 0 && key != "argc")
            current.arguments.push_back(value.substr(1, value.size() - 2));
        else if (key == "home")
            current.home = value;
        else if (key == "fds")
            current.descriptors = value;
        else if (key == "sigterm")
            current.sigterm = value;
        else if (key == "end")
        {
            // An entry counts once its "end" line is read, so a record still being written is left
            // out.
            starts.push_back(current);
            current = FakeStart {};
        }
    }
    return starts;
}

pid_t startProgram(const std::string& path, const char* mode)
{
    setenv("TESSARYN_FAKE_MODE", mode, 1);
    char* const argv[] = { const_cast<char*>(path.c_str()), nullptr };
    pid_t pid = -1;
    // The child receives its copy of the environment here, so the mode can be unset straight
    // afterwards. posix_spawn returns the error number itself, with 0 for success.
    const int failed = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    unsetenv("TESSARYN_FAKE_MODE");
    return failed == 0 ? pid : -1;
}

namespace
{
    // The state letter and parent of a process from /proc/<pid>/stat; false
    // when the process is gone (it may go while being read).
    bool readProcessStat(pid_t pid, char& state, pid_t& parent)
    {
        const std::string path = "/proc/" + std::to_string(pid) + "/stat";
        FILE* file = std::fopen(path.c_str(), "r");
        if (file == nullptr)
            return false;
        char text[1024] {};
        const size_t length = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        // The program name stands in parentheses and may contain spaces or ')', so parsing starts
        // after the last one: "12 (a) b) S 7" gives state S and parent 7.
        const char* close = std::strrchr(text, ')');
        if (length == 0 || close == nullptr)
            return false;
        int parentId = 0;
        if (std::sscanf(close + 1, " %c %d", &state, &parentId) != 2)
            return false;
        parent = pid_t(parentId);
        return true;
    }
}

std::vector<pid_t> zombieChildren()
{
    std::vector<pid_t> zombies;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return zombies;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(proc))
    {
        // Entries that are not process numbers, such as "self", become 0 here and are dropped by
        // the pid > 0 test.
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        char state = 0;
        pid_t parent = 0;
        if (pid > 0 && readProcessStat(pid, state, parent) && parent == self && state == 'Z')
            zombies.push_back(pid);
    }
    closedir(proc);
    return zombies;
}

std::vector<pid_t> childrenRunning(const std::string& program)
{
    std::vector<pid_t> children;
    struct stat target {};
    DIR* proc = opendir("/proc");
    if (proc == nullptr || stat(program.c_str(), &target) != 0)
    {
        if (proc != nullptr)
            closedir(proc);
        return children;
    }
    const pid_t self = getpid();
    while (const dirent* entry = readdir(proc))
    {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        char state = 0;
        pid_t parent = 0;
        struct stat running {};
        const std::string executable = "/proc/" + std::to_string(pid) + "/exe";
        // Comparing device and inode instead of path text makes a program started through a link
        // match its target. Ended children are left out because zombieChildren reports those.
        if (pid > 0 && readProcessStat(pid, state, parent) && parent == self && state != 'Z'
            && stat(executable.c_str(), &running) == 0 && running.st_dev == target.st_dev
            && running.st_ino == target.st_ino)
            children.push_back(pid);
    }
    closedir(proc);
    return children;
}

bool processExists(pid_t pid)
{
    char state = 0;
    pid_t parent = 0;
    // A process that has ended but not been reaped still has a stat entry, yet counts as gone
    // here.
    return readProcessStat(pid, state, parent) && state != 'Z';
}

bool waitUntilImpl(bool (*check)(void*), void* context, int timeoutMs)
{
    timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;)
    {
        // The condition is tested before the clock, so it runs at least once even with a timeout
        // of 0.
        if (check(context))
            return true;
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative and still adds up: from 1.9 s to 3.1 s is 2000 - 800
        // = 1200 ms.
        const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed > timeoutMs)
            return false;
        usleep(10000);
    }
}
