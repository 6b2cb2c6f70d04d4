#include "UniqueTemporaryFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

juce::File makeUniqueTemporaryFolder(const char* prefix)
{
    // mkdtemp picks the name and creates the folder in one step; looking for a
    // free name first and creating it afterwards races with other processes.
    const auto base = juce::File::getSpecialLocation(juce::File::tempDirectory);
    std::string pattern = base.getChildFile(juce::String(prefix) + "XXXXXX").getFullPathName().toStdString();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        return {};
    return juce::File(juce::String::fromUTF8(buffer.data()));
}

UniqueTemporaryFolder::UniqueTemporaryFolder(const char* prefix) : folder(makeUniqueTemporaryFolder(prefix)) {}

UniqueTemporaryFolder::~UniqueTemporaryFolder()
{
    if (folder != juce::File())
        folder.deleteRecursively();
}
