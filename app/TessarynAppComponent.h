#pragma once

#include "FrameShareMenu.h"
#include "GenericAppComponent.h"

// The product's frame: its profile (names, sizes and switches), its one
// effect group holding the product effect, the save and share menu of the
// standalone save button, the open choice of frames with projects, the final
// tooltips, project files among drops, and a post-initialise that runs the
// generic one 100 ms after the loop has started and creates the share
// controllers.
class TessarynAppComponent : public GenericAppComponent
{
public:
    TessarynAppComponent();
    ~TessarynAppComponent() override;

    void createEffects() override;
    void buildUserInterface() override;
    void postInitialise() override { shareMenu.postInitialise(); }
    void setupTooltips() override;
    void openProductInfoPage() override;
    bool openImageFile(const juce::File& file, bool refit) override;
    void selectAll() override;
    void controlChanged(juce::Component* control) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // --- Own operations ---
    // The deferred project save: writes the project to projectPath on a
    // worker behind the busy overlay.
    virtual void writeProjectBehindOverlay();
    // A file chosen in the save dialog is written 75 ms later, by the share
    // menu's deferred project save.
    void writeChosenProject(const juce::File& target) override;
    // The file a project save writes.
    juce::String projectPath;

    // --- The save and share menu ---
    FrameShareMenu& getShareMenu() noexcept { return shareMenu; }
    FrameShareMenu::Calls& getShareCalls() noexcept { return shareMenu.getCalls(); }
    void createShareDialog() { shareMenu.createShareDialog(); }
    void showSaveMenu(juce::Component* clicked) { shareMenu.showSaveMenu(clicked); }
    void appendSendToSection() { shareMenu.appendSendToSection(); }
    void shareItemChosen(int itemId) { shareMenu.shareItemChosen(itemId); }
    void closeShareDialog() { shareMenu.closeShareDialog(); }
    void itemSelected(SxPopoverComboBox* box, int index) { shareMenu.itemSelected(box, index); }
    // Called by share item 3; does nothing here.
    virtual void shareHookChosen() {}

    // The tooltips the product frame gives, by component name.
    static const juce::StringPairArray& getFinalTooltips();

    // The group icon: the embedded "icon_png" at 128 x 128; null when the
    // resource is missing or undecodable.
    static juce::Image makeGroupIcon();

protected:
    // The generic post-initialise, run 100 ms after postInitialise.
    virtual void runPostInitialise() { GenericAppComponent::postInitialise(); }

private:
    friend class FrameShareMenu;

    juce::OwnedArray<Layer> productEffects;

    // Last, so that its deferred calls stop before anything they use goes.
    FrameShareMenu shareMenu { *this };
};

// A new instance of the product effect, or null where it is not built in.
Layer* createProductEffect();
