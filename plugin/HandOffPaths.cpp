/*
 * Works out where the hand-off files and the application lie, and deletes the exchange files after
 * a run. fromEnvironment finds the two folders and passes them to forFolders, which only joins
 * strings and never looks at the disk. An unknown profile folder travels as an empty string and
 * leaves each path below it empty, which is what hasProfileFolder and removeExchangeFiles test
 * for.
 */
#include "HandOffPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#ifndef TESSARYN_INSTALL_PREFIX
#error "TESSARYN_INSTALL_PREFIX is set by the build"
#endif

namespace
{
    bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

    std::string passwordDatabaseHome()
    {
        long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf gives -1 when the system names no size.
        if (bufferSize <= 0)
            bufferSize = 16384;
        std::vector<char> buffer(static_cast<size_t>(bufferSize));
        passwd entry {};
        passwd* found = nullptr;
        // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null,
        // so both are tested.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
            return {};
        // The entry's strings lie in the local buffer, so the folder is copied out before that
        // goes.
        return isAbsolute(found->pw_dir) ? std::string(found->pw_dir) : std::string();
    }

    std::string profileFolder()
    {
        const char* home = std::getenv("HOME");
        return isAbsolute(home) ? std::string(home) : passwordDatabaseHome();
    }

    std::string programsFolder()
    {
        // Absolute only, as the application takes it, so that both ends agree.
        const char* configured = std::getenv(HandOffNames::programsFolderVariable);
        if (isAbsolute(configured))
            return configured;
        return TESSARYN_INSTALL_PREFIX;
    }

    std::string inFolder(const std::string& folder, const char* name)
    {
        // Without the test an empty folder would turn into a path in the root folder, such as
        // "/.KorvImg.dat".
        return folder.empty() ? std::string() : folder + "/" + name;
    }
}

HandOffPaths HandOffPaths::fromEnvironment()
{
    return forFolders(profileFolder(), programsFolder());
}

HandOffPaths HandOffPaths::forFolders(const std::string& profile, const std::string& programs)
{
    HandOffPaths paths;
    paths.image = inFolder(profile, HandOffNames::imageFile);
    paths.flag = inFolder(profile, HandOffNames::flagFile);
    paths.data = inFolder(profile, HandOffNames::dataFile);
    paths.actionData = inFolder(profile, HandOffNames::actionDataFile);
    paths.lock = inFolder(profile, HandOffNames::lockFile);
    paths.application = programs + "/" + HandOffNames::publisherFolder + "/" + HandOffNames::applicationFile;
    return paths;
}

void removeExchangeFiles(const HandOffPaths& paths)
{
    for (const std::string* path : { &paths.image, &paths.flag, &paths.data })
        if (! path->empty())
            unlink(path->c_str());
}
