#pragma once

#include "ui/panels/PresetImageList.h"

// The thumbnail list of one category folder of the category browser: its
// folder always ends in the category's name, and a "Projects" category (when
// the frame shows one) lists the project files before the presets.
class PresetImageListCategory : public PresetImageList
{
public:
    PresetImageListCategory(const juce::String& folderName, bool gridMode);

    juce::Array<juce::File> listPresetFiles(const juce::String& name) override;
    juce::File getPresetFolder(const juce::String& name) override;

protected:
    // On "Projects" the projects first, then the presets, each by full path.
    void orderShownPresetFiles(juce::Array<juce::File>& files) override;

private:
    bool listsProjects();
};
