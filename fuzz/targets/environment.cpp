// The environment values the program reads, any bytes: the home, settings and
// programs folders (HOME, XDG_CONFIG_HOME, TESSARYN_PROGRAMS_FOLDER), the
// single-instance channel's runtime folder (XDG_RUNTIME_DIR), the effect's
// thread count (TESSARYN_THREADS), the folders searched for the desktop's
// opener (PATH) and the batch's style seed (TESSARYN_STYLE_SEED), split at NUL
// bytes in that order; the rest is an os-release file, read as the program
// names the system it runs on. The folders are used
// as paths are (joined, compared, named), after the home is settled as the
// program's start settles it; the process's own values come back after each
// input.
#include "fuzz/FuzzTarget.h"

#include "core/SxStyleRandom.h"
#include "core/SxSystemInfo.h"
#include "layers/effect/TessarynCpuOperations.h"
#include "platform/DesktopOpener.h"
#include "platform/KnownFolders.h"
#include "platform/SingleInstanceChannel.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
    const char* const variables[] = { "HOME", "XDG_CONFIG_HOME", "TESSARYN_PROGRAMS_FOLDER", "XDG_RUNTIME_DIR",
                                      "TESSARYN_THREADS", "PATH", "TESSARYN_STYLE_SEED" };

    std::optional<std::string> currentValue(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

    void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    // Uses a folder as the program does: its name, a child, its parent.
    void useFolder(const juce::File& folder)
    {
        juce::ignoreUnused(folder.getFullPathName().length(), folder.getChildFile("Tessaryn Art").getFileName(),
                           folder.getParentDirectory().getFullPathName().hashCode64(), folder.isDirectory());
    }
}

SX_FUZZ_TARGET(environment)
{
    SxFuzz::initialiseOnce();
    std::vector<std::optional<std::string>> saved;
    for (const char* name : variables)
        saved.push_back(currentValue(name));

    size_t start = 0;
    for (const char* name : variables)
    {
        if (start > size)
        {
            ::unsetenv(name);
            continue;
        }
        size_t end = start;
        while (end < size && data[end] != 0)
            ++end;
        ::setenv(name, std::string(reinterpret_cast<const char*>(data + start), end - start).c_str(), 1);
        start = end + 1;
    }
    // As the program's start does before anything reads the home folder.
    KnownFolders::settleHomeVariable();
    // As getSxOperatingSystemName reads the file: the framework's text loader.
    if (start < size)
        juce::ignoreUnused(prettyNameFromOsRelease(juce::String::createStringFromData(data + start, (int) (size - start))));

    useFolder(KnownFolders::userHome());
    useFolder(KnownFolders::applicationData());
    useFolder(KnownFolders::programFiles());
    useFolder(SingleInstanceChannel::getRuntimeFolder());
    useFolder(DesktopOpener::findOpener());
    const int threads = TessarynCpuOperations::threadCountFromEnvironment();
    if (threads < 0 || threads > 1024)
        __builtin_trap();
    SxStyleRandom::seedFromEnvironment();

    for (size_t i = 0; i < saved.size(); ++i)
        restore(variables[i], saved[i]);
    return 0;
}
