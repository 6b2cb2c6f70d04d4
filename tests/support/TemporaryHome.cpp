#include "TemporaryHome.h"

#include <cstdlib>

TemporaryHome::TemporaryHome()
    : savedHome(save("HOME")), savedConfigHome(save("XDG_CONFIG_HOME"))
{
    home = juce::File::getSpecialLocation(juce::File::tempDirectory)
               .getNonexistentChildFile("sx-home-", "", false);
    home.createDirectory();
    getConfigFolder().createDirectory();

    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", getConfigFolder().getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    restore("HOME", savedHome);
    restore("XDG_CONFIG_HOME", savedConfigHome);
    home.deleteRecursively();
}

TemporaryHome::SavedVariable TemporaryHome::save(const char* name)
{
    SavedVariable saved;
    if (const char* value = std::getenv(name))
    {
        saved.wasSet = true;
        saved.value = value;
    }
    return saved;
}

void TemporaryHome::restore(const char* name, const SavedVariable& saved)
{
    if (saved.wasSet)
        setenv(name, saved.value.c_str(), 1);
    else
        unsetenv(name);
}
