#include "KnownFolders.h"

#include <cstdlib>

namespace
{
    juce::String environmentValue(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? juce::String::fromUTF8(value) : juce::String();
    }
}

juce::File KnownFolders::userHome()
{
    const auto home = environmentValue("HOME");
    if (juce::File::isAbsolutePath(home))
        return juce::File(home);
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::File KnownFolders::applicationData()
{
    const auto configHome = environmentValue("XDG_CONFIG_HOME");
    if (juce::File::isAbsolutePath(configHome))
        return juce::File(configHome);
    return userHome().getChildFile(".config");
}
