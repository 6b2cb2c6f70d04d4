// Feeds every file of the given folders (or single files) to one of the
// plug-in's fuzz entries once, in name order; a missing folder is skipped.
//
//   fuzz_replay_plugin <target> <folder or file>...

#include "PluginFuzzTarget.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
    // A path that is neither a file nor a folder gives an empty list, since both tests take an
    // error code instead of throwing.
    std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& entry)
    {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        if (std::filesystem::is_regular_file(entry, error))
            files.push_back(entry);
        else if (std::filesystem::is_directory(entry, error))
            for (const auto& item : std::filesystem::recursive_directory_iterator(entry, error))
                if (item.is_regular_file())
                    files.push_back(item.path());
        // Directory iteration has no fixed order; sorting makes runs over the same files
        // repeatable.
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string joined(const std::vector<std::string>& names)
    {
        std::string text;
        for (const auto& name : names)
            text += (text.empty() ? "" : ", ") + name;
        return text;
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <target> <folder or file>...\n", argv[0]);
        return 2;
    }
    const PluginFuzzEntry entry = findPluginFuzzEntry(argv[1]);
    if (entry == nullptr)
    {
        std::fprintf(stderr, "no plug-in fuzz target \"%s\"; known: %s\n", argv[1],
                     joined(getPluginFuzzTargetNames()).c_str());
        return 2;
    }

    int count = 0;
    for (int i = 2; i < argc; ++i)
    {
        for (const auto& file : inputsOf(argv[i]))
        {
            std::ifstream stream(file, std::ios::binary);
            if (! stream)
            {
                // Unlike a missing folder, a file that was found but cannot be opened ends the
                // whole run.
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            // Printed before the entry runs, so when a check aborts the process the last name on
            // stderr is the input that caused it.
            std::fprintf(stderr, "%s\n", file.filename().c_str());
            entry(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("%s: %d inputs replayed\n", argv[1], count);
    // A run that found no input fails, so a mistyped folder on its own does not pass. A missing
    // folder beside one that holds files still gives 0.
    return count > 0 ? 0 : 1;
}
