/*
 * Chooses the folder and the file order for the thumbnail list of one category. When the frame
 * shows projects and the folder is an existing one named "Projects", project files are listed as
 * well; otherwise the base class decides. Listing and ordering are separate steps, and each puts
 * the projects first.
 */
#include "ui/panels/PresetImageListCategory.h"

#include "ui/panels/SxPresetFrame.h"
#include "core/SxApplicationFolder.h"

#include <algorithm>

PresetImageListCategory::PresetImageListCategory(const juce::String& folderName, bool gridMode)
    : PresetImageList(folderName, gridMode)
{
}

// The folder name is added in layers mode too, unlike in the base class. Without an application
// folder the result is an empty File.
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

bool PresetImageListCategory::listsProjects()
{
    auto* frame = getRegisteredPresetFrame();
    const auto folder = getPresetFolder({});
    return frame != nullptr && frame->showsProjectsCategory() && folder.getFileName() == "Projects"
           && folder.isDirectory();
}

void PresetImageListCategory::orderShownPresetFiles(juce::Array<juce::File>& files)
{
    // The base class sorts by full path, which mixes the projects in again; the stable partition
    // keeps that order within each group. With the extension "xyz", a.pre, b.xyz, c.pre becomes
    // b.xyz, a.pre, c.pre.
    PresetImageList::orderShownPresetFiles(files);
    if (! listsProjects())
        return;
    const auto pattern = "*." + getRegisteredPresetFrame()->getProjectExtension() + "*";
    std::stable_partition(files.begin(), files.end(),
                          [&pattern](const juce::File& file) { return file.getFileName().matchesWildcard(pattern, true); });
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
