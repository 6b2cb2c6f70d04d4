#include "ui/panels/PresetImageListCategory.h"

#include "ui/panels/SxPresetFrame.h"
#include "core/SxApplicationFolder.h"

PresetImageListCategory::PresetImageListCategory(const juce::String& folderName, bool gridMode)
    : PresetImageList(folderName, gridMode)
{
}

juce::File PresetImageListCategory::getPresetFolder(const juce::String& name)
{
    const auto applicationFolder = getApplicationFolder();
    if (applicationFolder == juce::File())
        return {};

    auto folder = applicationFolder.getChildFile("EffectPresets");
    if (getFolderName().isNotEmpty())
        folder = folder.getChildFile(getFolderName());
    if (name.isNotEmpty())
        folder = folder.getChildFile(name);
    return folder;
}

juce::Array<juce::File> PresetImageListCategory::listPresetFiles(const juce::String& name)
{
    auto* frame = getRegisteredPresetFrame();
    const auto folder = getPresetFolder(name);
    if (frame == nullptr || ! frame->showsProjectsCategory() || folder.getFileName() != "Projects"
        || ! folder.isDirectory())
        return PresetImageList::listPresetFiles(name);

    auto files = folder.findChildFiles(juce::File::findFiles, false, "*." + frame->getProjectExtension() + "*");
    files.addArray(PresetImageList::listPresetFiles(name));
    return files;
}
