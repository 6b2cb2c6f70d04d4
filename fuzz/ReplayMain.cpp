// Feeds every file of the given folders (or single files) to one fuzz
// target's entry once, in name order. A crash ends the program as it would
// end the fuzzer; a missing folder is skipped (a target may have no
// regressions yet).
//
//   fuzz_replay <target> <folder or file>...

#include "fuzz/FuzzTarget.h"

#include <cstdio>

namespace
{
    juce::Array<juce::File> inputsOf(const juce::File& entry)
    {
        juce::Array<juce::File> files;
        if (entry.existsAsFile())
            files.add(entry);
        else if (entry.isDirectory())
            files = entry.findChildFiles(juce::File::findFiles, true, "*");
        files.sort();
        return files;
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <target> <folder or file>...\n", argv[0]);
        return 2;
    }
    const auto entry = findFuzzEntry(argv[1]);
    if (entry == nullptr)
    {
        std::fprintf(stderr, "no fuzz target \"%s\"; known: %s\n", argv[1],
                     getFuzzTargetNames().joinIntoString(", ").toRawUTF8());
        return 2;
    }

    int count = 0;
    for (int i = 2; i < argc; ++i)
    {
        for (const auto& file : inputsOf(juce::File(juce::String::fromUTF8(argv[i]))))
        {
            juce::MemoryBlock bytes;
            if (! file.loadFileAsData(bytes))
            {
                std::fprintf(stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            std::fprintf(stderr, "%s\n", file.getFileName().toRawUTF8());
            entry(static_cast<const uint8_t*>(bytes.getData()), bytes.getSize());
            ++count;
        }
    }
    std::printf("%s: %d inputs replayed\n", argv[1], count);
    return count > 0 ? 0 : 1;
}
