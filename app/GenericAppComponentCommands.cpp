/*
 * Carries out frame commands: showing or hiding the panels, removing stored settings and
 * application data, opening folders and links, and passing input to the selected layer or active
 * tool. Panels are moved by acting out clicks on their arrow buttons, so the usual click handlers
 * do the work. Folder commands build their path from the product name and give up unless
 * isPlainFileName accepts it.
 */
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"

#include "core/SxApplicationFolder.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/DesktopOpener.h"
#include "platform/KnownFolders.h"
#include "ui/kit/SxTool.h"

namespace
{
    // Removes everything inside folder without following links: a link is
    // removed itself, never what it points at.
    bool emptyFolderWithoutFollowingLinks(const juce::File& folder)
    {
        // Files and links go in the first pass, real folders in the second. Each delete stands
        // left of the && so that it still runs after an earlier failure; one entry that stays
        // makes the result false, but the rest are still removed.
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

// --- What the commands do ---

void GenericAppComponent::toggleHidePanels()
{
    auto* strip = findChildByName(*this, "presetControlComponent");
    auto* panel = getEffectControlComponent();
    // A panel counts as shown while its near edge lies inside the frame: in a frame 800 high, a
    // strip at y 700 is shown and one at y 800 is hidden.
    const bool stripShown = strip != nullptr && strip->getY() < getHeight();
    const bool panelShown = panel != nullptr && panel->getX() < getWidth();

    // Temporary buttons, used for the one call only.
    auto clickStrip = [strip](const char* name) {
        if (auto* listener = dynamic_cast<juce::Button::Listener*>(strip))
        {
            juce::TextButton button(name);
            button.setComponentID(name);
            listener->buttonClicked(&button);
        }
    };
    auto clickFrame = [this](const char* name) {
        if (auto* button = dynamic_cast<juce::Button*>(findChildByName(*this, name)))
            controlChanged(button);
    };

    // Both panels open only when both are hidden. If just one is shown, that one is closed and the
    // other stays hidden, so the next call opens both.
    if (! stripShown && ! panelShown)
    {
        clickStrip("upArrowButton");
        clickFrame("leftArrowButton");
        return;
    }
    if (stripShown)
        clickStrip("presetArrowDownButton");
    if (panelShown)
        clickFrame("arrowRightButton");
}

// Searches depth first: a child's whole subtree comes before its next sibling, and the first match
// wins when names repeat. The parent itself is not tested.
juce::Component* GenericAppComponent::findChildByName(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findChildByName(*child, name))
            return found;
    }
    return nullptr;
}

void GenericAppComponent::passPenGestureToSelectedLayer()
{
    if (layerStack == nullptr)
        return;
    if (auto* layer = layerStack->getSelectedLayer())
        layer->penGesture();
}

// Returns an empty File when the product name is refused, which revealPresetFolder tests for
// before it opens anything.
juce::File GenericAppComponent::getPresetRootFolder()
{
    const auto productName = getProductName();
    if (! isPlainFileName(productName))
        return {};
    return KnownFolders::applicationData().getChildFile(productName).getChildFile("EffectPresets");
}

bool GenericAppComponent::revealPresetFolder()
{
    const auto folder = getPresetRootFolder();
    if (folder == juce::File() || ! folder.isDirectory())
        return false;
    return DesktopOpener::open(folder.getFullPathName());
}

void GenericAppComponent::resetDefaultSettings()
{
    if (auto* settings = getMainSettings())
    {
        settings->removeValue("startupLayerSettings");
        settings->saveIfNeeded();
    }
    if (defaultLayerSettings != nullptr)
    {
        defaultLayerSettings->removeValue("startupLayerSettings");
        defaultLayerSettings->save();
    }
}

// --- Addresses ---

bool GenericAppComponent::openMailLink(const juce::String& link)
{
    // Program-made links only; addresses from outside go through
    // openNoticePage, which takes web addresses alone.
    if (! link.startsWith("mailto:") || link.containsAnyOf(" \t\r\n\"'<>\\`"))
        return false;
    return DesktopOpener::open(link);
}

// --- Commands, menus and application data ---

void GenericAppComponent::openPublisherProductsPage() { openNoticePage(getPublisherProductsAddress()); }

// The product name is checked first because getChildFile also accepts absolute paths and parent
// steps, which would empty some other folder. The folder itself stays. False means either that
// nothing was touched or that some entries could not be removed.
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

void GenericAppComponent::selectAll()
{
    auto* document = frameCanvas.getDocument();
    if (document == nullptr || document->getImageSize().x <= 0 || photoWorkflow.previewRendering
        || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    // The tool handles the command as if the user had typed the shortcut; a tool that is not
    // active gets nothing.
    auto* tool = document->getCurrentTool();
    if (tool != nullptr && tool->isActive())
        tool->keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
}

void GenericAppComponent::discardTextList() { getTextList(); }
juce::StringArray GenericAppComponent::getTextList() { return {}; }
