/*
 * Works out the user's folders by asking sources in a fixed order and taking the first usable
 * answer: an environment variable, then the password database for the home folder, or the
 * xdg-user-dir tool for pictures and documents. Values from outside count only once OutsideText
 * finds them to be rooted paths; others fall through to the next source. Apart from the configured
 * programs folder, no answer is remembered, so pictures and documents run the tool on each call
 * and may block for its time limit.
 */
#include "KnownFolders.h"

#include "OutsideText.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace
{
    juce::String environmentValue(const char* name) { return OutsideText::environmentValue(name).value_or(juce::String()); }

    // The password database's home folder; none unless it is an absolute path
    // in UTF-8. (The framework's own fallback reads $HOME first, unchecked.)
    juce::File passwordDatabaseHome()
    {
        passwd entry {};
        passwd* found = nullptr;
        std::vector<char> strings(16384);
        // ERANGE means the entry's strings did not fit, so the buffer doubles from 16384 bytes,
        // six times at most, to 1048576. If that is still too small, found stays null and there is
        // no home folder.
        while (::getpwuid_r(::getuid(), &entry, strings.data(), strings.size(), &found) == ERANGE
               && strings.size() < (1u << 20))
            strings.resize(strings.size() * 2);
        const auto path = OutsideText::fromCString(found != nullptr ? found->pw_dir : nullptr);
        return path && OutsideText::isRootedPath(*path) ? juce::File(*path) : juce::File();
    }

    constexpr int userDirToolTimeoutMs = 3000;

    // The tool's one-line answer, or empty when it cannot be had in time.
    juce::String askUserDirTool(const juce::String& kind)
    {
        juce::ChildProcess tool;
        if (! tool.start(juce::StringArray { "xdg-user-dir", kind }, juce::ChildProcess::wantStdOut))
            return {};

        if (! tool.waitForProcessToFinish(userDirToolTimeoutMs))
        {
            tool.kill();
            return {};
        }
        const auto answer = tool.readAllProcessOutput();
        if (tool.getExitCode() != 0)
            return {};
        // "/home/u/Pictures\n" becomes "/home/u/Pictures"; an empty answer fails the caller's
        // rooted-path test and leads to the fallback.
        return answer.upToFirstOccurrenceOf("\n", false, false).trim();
    }

    constexpr const char* programsFolderVariable = "TESSARYN_PROGRAMS_FOLDER";

    juce::CriticalSection programsFolderLock;
    juce::File configuredProgramsFolder;
}

juce::File KnownFolders::userHome()
{
    const auto home = environmentValue("HOME");
    if (OutsideText::isRootedPath(home))
        return juce::File(home);
    return passwordDatabaseHome();
}

void KnownFolders::settleHomeVariable()
{
    if (OutsideText::isRootedPath(environmentValue("HOME")))
        return;
    const auto home = passwordDatabaseHome();
    ::setenv("HOME", home == juce::File() ? "/" : home.getFullPathName().toRawUTF8(), 1);
}

juce::File KnownFolders::applicationData()
{
    const auto configHome = environmentValue("XDG_CONFIG_HOME");
    if (OutsideText::isRootedPath(configHome))
        return juce::File(configHome);
    return userHome().getChildFile(".config");
}

namespace
{
    // The tool's folder of that kind; the fallback under the home folder when
    // it names none of its own.
    juce::File userDirOrFallback(const juce::String& kind, const juce::String& fallbackName)
    {
        const auto home = KnownFolders::userHome();
        const auto answer = askUserDirTool(kind);
        if (OutsideText::isRootedPath(answer))
        {
            const juce::File folder(answer);
            // With the home folder /home/u, the answer /home/u gives /home/u/Pictures.
            if (folder != home)
                return folder;
        }
        return home.getChildFile(fallbackName);
    }
}

juce::File KnownFolders::pictures() { return userDirOrFallback("PICTURES", "Pictures"); }

juce::File KnownFolders::documents() { return userDirOrFallback("DOCUMENTS", "Documents"); }

juce::File KnownFolders::programFiles()
{
    {
        // The lock also covers the copy made by the return, since setProgramsFolder may replace
        // the folder from another thread.
        const juce::ScopedLock lock(programsFolderLock);
        if (configuredProgramsFolder != juce::File())
            return configuredProgramsFolder;
    }
    const auto fromEnvironment = environmentValue(programsFolderVariable);
    if (OutsideText::isRootedPath(fromEnvironment))
        return juce::File(fromEnvironment);
    // A program at /opt/suite/program gives /opt.
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    return program.getParentDirectory().getParentDirectory();
}

void KnownFolders::setProgramsFolder(const juce::File& folder)
{
    const juce::ScopedLock lock(programsFolderLock);
    configuredProgramsFolder = folder;
}
