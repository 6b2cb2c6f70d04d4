/*
 * Keeps the table of fuzz entries by name, and the helpers targets use for scratch files and
 * checks. Registrations made as static objects fill the table during start-up, and the lookups
 * read it later.
 */
#include "PluginFuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace
{
    std::map<std::string, PluginFuzzEntry>& registry()
    {
        // Built on first use, because static registrations in other source files may run before
        // this file's own statics are set up.
        static std::map<std::string, PluginFuzzEntry> entries;
        return entries;
    }

    std::string makeScratchFolder()
    {
        const char* parent = std::getenv("TMPDIR");
        std::string name = std::string(parent != nullptr && *parent != '\0' ? parent : "/tmp")
                           + "/plugin-fuzz-XXXXXX";
        // mkdtemp replaces the X's in name itself, so the string returned is the folder's real
        // path.
        if (::mkdtemp(name.data()) == nullptr)
            std::abort();
        return name;
    }

    struct ScratchFolder
    {
        std::string path = makeScratchFolder();
        ~ScratchFolder()
        {
            std::error_code ignored;
            // The error code keeps a failed removal from throwing out of the destructor, which
            // would end the process.
            std::filesystem::remove_all(path, ignored);
        }
    };
}

PluginFuzzRegistration::PluginFuzzRegistration(const char* name, PluginFuzzEntry entry) { registry()[name] = entry; }

PluginFuzzEntry findPluginFuzzEntry(const std::string& name)
{
    const auto found = registry().find(name);
    return found != registry().end() ? found->second : nullptr;
}

std::vector<std::string> getPluginFuzzTargetNames()
{
    std::vector<std::string> names;
    for (const auto& entry : registry())
        names.push_back(entry.first);
    return names;
}

const std::string& PluginFuzz::scratchFolder()
{
    static const ScratchFolder folder;
    return folder.path;
}

void PluginFuzz::require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "plug-in fuzz check failed: %s\n", what);
    // abort runs no static destructors, so a scratch folder already made stays on disk.
    std::abort();
}

std::string PluginFuzz::fileBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}
