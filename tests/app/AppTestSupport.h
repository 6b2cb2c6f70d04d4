#pragma once

#include "app/GenericAppComponent.h"

#include <cstdlib>
#include <string>
#include <vector>

// Sets environment variables for one test and restores them afterwards.
class AppTestEnvironment
{
public:
    AppTestEnvironment() = default;
    AppTestEnvironment(const AppTestEnvironment&) = delete;
    AppTestEnvironment& operator=(const AppTestEnvironment&) = delete;

    ~AppTestEnvironment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        {
            if (it->wasSet)
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
    }

    void set(const std::string& name, const std::string& value)
    {
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void unset(const std::string& name)
    {
        remember(name);
        ::unsetenv(name.c_str());
    }

private:
    struct Saved
    {
        std::string name;
        bool wasSet = false;
        std::string value;
    };

    void remember(const std::string& name)
    {
        const char* value = std::getenv(name.c_str());
        saved.push_back({ name, value != nullptr, value != nullptr ? value : "" });
    }

    std::vector<Saved> saved;
};

// A frame that records what the command-line routing asks of it.
class RecordingFrame : public GenericAppComponent
{
public:
    juce::String getProductName() const override { return "Tessaryn Art"; }

    bool openImageFile(const juce::File& file, bool fresh) override
    {
        openedImages.add(file.getFullPathName() + (fresh ? " fresh" : " old"));
        return true;
    }

    bool openProjectFile(const juce::File& file) override
    {
        openedProjects.add(file.getFullPathName());
        return true;
    }

    using GenericAppComponent::detectHostKind;

    juce::StringArray openedImages, openedProjects;
};
