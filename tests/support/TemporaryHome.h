#pragma once

#include <juce_core/juce_core.h>

// Points HOME at a fresh temporary folder and XDG_CONFIG_HOME at its ".config"
// for the lifetime of the object, so the application folder is private to a
// test. The previous values are restored and the folder removed afterwards.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    juce::File getHome() const { return home; }
    juce::File getConfigFolder() const { return home.getChildFile(".config"); }

private:
    struct SavedVariable
    {
        bool wasSet = false;
        std::string value;
    };

    static SavedVariable save(const char* name);
    static void restore(const char* name, const SavedVariable& saved);

    juce::File home;
    SavedVariable savedHome, savedConfigHome;
};
