#pragma once

#include "app/GenericAppComponent.h"

#include "tests/support/ScopedEnvironment.h"

// Sets environment variables for one test and restores them afterwards.
using AppTestEnvironment = ScopedEnvironment;

// A frame that records what the command-line routing asks of it.
class RecordingFrame : public GenericAppComponent
{
public:
    RecordingFrame() { profile.productName = "Tessaryn Art"; }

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

    juce::StringArray openedImages, openedProjects;
};
