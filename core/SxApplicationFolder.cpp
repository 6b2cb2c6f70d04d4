#include "SxApplicationFolder.h"

#include "../app/GenericAppComponent.h"
#include "../platform/KnownFolders.h"

juce::File getApplicationFolder()
{
    auto* frame = getGenericAppComponent();
    if (frame == nullptr)
        return {};

    const auto productName = frame->getProductName();
    if (! isPlainFileName(productName))
        return {};

    auto folder = KnownFolders::applicationData().getChildFile(productName);
    if (! folder.isDirectory() && ! folder.createDirectory())
        return {};
    return folder;
}

bool isPlainFileName(const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    return ! name.containsAnyOf("/\\") && ! name.containsChar(0);
}
