#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;

// The frame's command ids, in the order the command manager lists them. The
// frame derives from this too, so they are also spelt as the frame's own.
struct FrameCommandIds
{
    enum CommandId
    {
        getPhotoCommand = 0x2011,
        openProjectCommand = 0x5000,
        savePresetCommand = 0x2000,
        savePhotoCommand = 0x2001,
        saveProjectCommand = 0x5001,
        newProjectCommand = 0x5002,
        preferencesCommand = 0x2010,
        printCommand = 0x2012,
        undoCommand = 0x2002,
        redoCommand = 0x2003,
        cutCommand = 0x2004,
        copyCommand = 0x2005,
        pasteCommand = 0x2006,
        pasteAndMatchStyleCommand = 0x2007,
        deleteCommand = 0x2008,
        selectAllCommand = 0x2009,
        zoomInCommand = 0x3001,
        zoomOutCommand = 0x3002,
        fitInWindowCommand = 0x3003,
        actualSizeCommand = 0x3004,
        hidePanelsCommand = 0x3005,
        aboutCommand = 0x4008,
        productInfoCommand = 0x4001,
        productTipsCommand = 0x4004,
        secondProductTipsCommand = 0x4007,
        publisherProductsCommand = 0x4002,
        checkForUpdatesCommand = 0x4005,
        revealPresetFolderCommand = 0x4006,
        defineDefaultSettingsCommand = 0x4101,
        resetDefaultSettingsCommand = 0x4102,
        penGestureCommand = 0x11101
    };
};

// The frame's commands and menus: the first command target of the frame's
// command manager (what it does not know goes on to the frame's parents and
// finally to the application) and the menu bar's model, "File", "Edit",
// "Window" and "Help". The commands run through the frame's hooks.
class FrameCommands : public FrameCommandIds,
                      public juce::ApplicationCommandTarget,
                      public juce::MenuBarModel
{
public:
    explicit FrameCommands(GenericAppComponent& frame);
    ~FrameCommands() override;

    // Registers these commands and the application's with the manager and
    // makes the menu bar follow it.
    void registerCommands();
    juce::ApplicationCommandManager& getManager() noexcept { return *manager; }

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    // juce::MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;

    // --- What the commands do ---
    // "Hide Panels": shows both the preset strip and the effect panel when
    // neither is shown, otherwise hides whichever is shown.
    void toggleHidePanels();
    // The first descendant (depth first) with that component name.
    static juce::Component* findChildByName(juce::Component& parent, const juce::String& name);
    // "Pen Gesture": the stack's selected layer gets it; nothing without one.
    void passPenGestureToSelectedLayer();
    // The preset root: <application data>/<product name>/EffectPresets.
    juce::File getPresetRootFolder();
    // "Reveal Preset Folder": the preset root in the file browser; nothing
    // when the folder is missing.
    bool revealPresetFolder();
    // "Reset Default Settings": "startupLayerSettings" leaves both settings
    // files, and the defaults file is written.
    void resetDefaultSettings();
    // "Select All": the current canvas tool's own select-all, while a photo
    // is shown, no preview renders and nothing is modal.
    void selectAll();
    void discardTextList();
    static juce::StringArray getTextList() { return {}; }
    // Hands a program-made mailto: link to the mail program; true when the
    // desktop's opener was started. When no mail program could be opened,
    // the program's alert says so, with the mail address.
    static bool openMailLink(const juce::String& link);
    void openPublisherProductsPage();

private:
    GenericAppComponent& frame;
    std::unique_ptr<juce::ApplicationCommandManager> manager;
};
