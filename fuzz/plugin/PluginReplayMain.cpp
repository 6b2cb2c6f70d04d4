// Feeds every file of the given folders (or single files) to the plug-in's
// fuzz entry once, in name order; a missing folder is skipped.
//
//   fuzz_replay_plugin <folder or file>...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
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
        std::sort(files.begin(), files.end());
        return files;
    }
}

int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i)
    {
        for (const auto& file : inputsOf(argv[i]))
        {
            std::ifstream stream(file, std::ios::binary);
            if (! stream)
            {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "%s\n", file.filename().c_str());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("hand_off_result: %d inputs replayed\n", count);
    return count > 0 ? 0 : 1;
}
