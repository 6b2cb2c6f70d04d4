#include "GenericAppComponent.h"

#include "core/SxApplicationFolder.h"
#include "platform/KnownFolders.h"

namespace
{
    // Removes everything inside folder without following links: a link is
    // removed itself, never what it points at.
    bool emptyFolderWithoutFollowingLinks(const juce::File& folder)
    {
        bool allRemoved = true;
        for (const auto& entry :
             juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles | juce::File::findDirectories))
        {
            const auto& file = entry.getFile();
            if (file.isSymbolicLink() || ! file.isDirectory())
                allRemoved = file.deleteFile() && allRemoved;
        }
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findDirectories))
        {
            const auto& file = entry.getFile();
            if (! file.isSymbolicLink())
                allRemoved = file.deleteRecursively(false) && allRemoved;
        }
        return allRemoved;
    }
}

// --- Commands, menus and application data ---

void GenericAppComponent::openPublisherProductsPage() { openWebAddressInBrowser("https://www.korvalin.com/products"); }
bool GenericAppComponent::clearApplicationData()
{
    const auto productName = getProductName();
    if (! isPlainFileName(productName))
        return false;

    const auto folder = KnownFolders::applicationData().getChildFile(productName);
    if (folder.isSymbolicLink() || ! folder.isDirectory())
        return false;
    return emptyFolderWithoutFollowingLinks(folder);
}

void GenericAppComponent::showPreferences() {}
void GenericAppComponent::selectAll() {}
void GenericAppComponent::discardTextList() { getTextList(); }
juce::StringArray GenericAppComponent::getTextList() { return {}; }
juce::ApplicationCommandManager* GenericAppComponent::getCommandManager() { return commandManager.get(); }
