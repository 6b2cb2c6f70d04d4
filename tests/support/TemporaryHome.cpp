/*
 * Redirects the process's home and configuration folders through the environment. The old values
 * are saved in the member initialisers, before the constructor's body overwrites them, and the
 * folder is deleted only after the variables point elsewhere again.
 */
#include "TemporaryHome.h"

#include "UniqueTemporaryFolder.h"

#include <cstdio>
#include <cstdlib>

TemporaryHome::TemporaryHome()
    : savedHome(save("HOME")), savedConfigHome(save("XDG_CONFIG_HOME"))
{
    home = makeUniqueTemporaryFolder("sx-home-");
    if (home == juce::File())
    {
        // Without a home of its own a test would write into the real one.
        std::perror("cannot make a temporary home folder");
        std::abort();
    }
    // Needs home to be set already, because the configuration folder's path is derived from it.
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
    // A variable that did not exist before is removed, not left behind as an empty string.
    if (saved.wasSet)
        setenv(name, saved.value.c_str(), 1);
    else
        unsetenv(name);
}
