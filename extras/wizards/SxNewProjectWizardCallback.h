#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

class SxNewProjectWizard;

// What the new project wizard hands its owner.
struct SxNewProjectDescription
{
    int32_t width = 0;
    int32_t height = 0;
    // 0 a photo, 1 a plain colour, 2 a paper texture.
    int32_t backgroundMode = 1;
    // Alpha, red, green and blue bytes.
    uint32_t colour = 0xffffffffu;
    juce::String textureName;
    juce::File imageFile;
};

// The owner of a new project wizard.
class SxNewProjectWizardCallback
{
public:
    virtual ~SxNewProjectWizardCallback() = default;
    // The user asked for a new project; the description is the owner's. This
    // and openProjectRequested come on a later turn of the loop than the
    // click, drop or timer that asked, so the owner may delete the wizard in
    // them.
    virtual void createNewProject(std::unique_ptr<SxNewProjectDescription> description) = 0;
    // The wizard is closing; it deletes itself on a later turn of the loop
    // unless the owner deletes it here.
    virtual void newProjectWizardClosed(SxNewProjectWizard* wizard) = 0;
    virtual void openProjectRequested(SxNewProjectWizard* wizard) = 0;
};
