#include "GenericAppComponent.h"

// --- Dropped files ---

bool GenericAppComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    return isInterestedInImageDrop(files);
}

juce::String GenericAppComponent::firstDroppablePath(const juce::StringArray& files)
{
    // A drop is taken when any of its paths qualifies; the one opened is the
    // first that does, not whatever happens to come first.
    for (const auto& path : files)
        if (isInterestedInFileDrag(juce::StringArray(path)))
            return path;
    return {};
}

void GenericAppComponent::filesDropped(const juce::StringArray& files, int, int)
{
    const auto path = firstDroppablePath(files);
    if (path.isNotEmpty())
        imageFilesDropped(juce::StringArray(path));
}
