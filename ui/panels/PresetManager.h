#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetManagerCallback.h"
#include "ui/panels/PresetSegmentController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxImageButton.h"

class SxImageRgbaBytes;
class SxScroller;

// The preset strip "presetControlComponent" along the bottom of the window
// (the "Style Browser"): a row of tabs, one per effect of the frame's current
// group, the thumbnail list of the selected effect's presets, the save,
// delete and randomize buttons, and the arrows that slide it out of view and
// back. With two or more groups (and no image-editor host) an application
// row above the tabs switches the group.
//
// The frame creates it, sets the callback, places it and calls refresh,
// which builds the children on its first call.
class PresetManager : public juce::Component,
                      public PresetImageListCallback,
                      public PresetSegmentControllerCallback,
                      public juce::Button::Listener,
                      public SxScrollerCallback
{
public:
    static constexpr int slideMs = 150;
    static constexpr int pendingClickMs = 400;
    static constexpr int tabHeight = 28;

    PresetManager();
    ~PresetManager() override;

    // --- Own operations, in slot order ---
    virtual void setSelectedGroup(int groupIndex);
    virtual void selectEffectByName(const juce::String& effectName);
    // <application data>/<product>/EffectPresets/
    virtual juce::File getPresetRootFolder();
    // The root, followed (unless in layers mode) by the folder of the stack's
    // first effect layer.
    virtual juce::File getEffectPresetFolder();
    // Layers mode only: <application data>/<product>/Layer_Presets/; File()
    // otherwise.
    virtual juce::File getLayerPresetFolder();
    virtual void setPresetThumbnail(const juce::File& file, const SxImageRgbaBytes* image);
    // The tab captions: the effect names of the current group, in order.
    virtual juce::StringArray getTabNames();
    virtual void rebuildTabRow();
    virtual void refresh();
    virtual void selectTab(int index);

    void setCategoryTitle(const juce::String& name);
    void clearRenderedPreviews();
    // Passes the state to the tab row, the buttons and the application row;
    // the list keeps its own. (The framework's own setEnabled on the strip
    // would take the list with it.)
    void setEnabled(bool shouldBeEnabled);
    bool isStripEnabled() const noexcept { return enabled; }
    void showBrowser();
    void hideBrowser();
    bool isSliding() const noexcept;

    PresetManagerCallback* callback = nullptr;

    // The parts, for the frame and the tests; null before the first refresh.
    PresetImageList* getPresetImageList() const noexcept { return presetImageList; }
    PresetSegmentController* getTabRow() const noexcept { return tabRow; }
    PresetSegmentController* getApplicationRow() const noexcept { return applicationRow; }
    SxScroller* getTabScroller() const noexcept { return tabScroller; }
    SxScroller* getApplicationScroller() const noexcept { return applicationScroller; }
    juce::Component* getScrollerParent() const noexcept { return scrollerParent; }
    juce::Component* getTabRowHolder() const noexcept { return tabRowHolder; }
    juce::Button* getLeftArrowButton() const noexcept { return leftArrowButton; }
    juce::Button* getRightArrowButton() const noexcept { return rightArrowButton; }
    juce::Button* getUpArrowButton() const noexcept { return upArrowButton.get(); }
    juce::Button* getDownArrowButton() const noexcept { return downArrowButton; }
    juce::Button* getAddPresetButton() const noexcept { return addPresetButton; }
    juce::Button* getRemovePresetButton() const noexcept { return removePresetButton; }
    juce::Button* getRandomizeEffectButton() const noexcept { return randomizeEffectButton; }
    juce::Button* getChangeAppButton() const noexcept { return changeAppButton; }
    const EaseComponentAnimator& getAnimator() const noexcept { return animator; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    bool hasApplicationRow() const;
    bool usesTouchLook() const;
    // The change-app button's menu: one item per effect group, ids from 1.
    juce::PopupMenu makeGroupMenu() const;
    // What the menu's answer does; 0 (dismissed) does nothing.
    void groupMenuChosen(int chosenItemId);

    // PresetImageListCallback
    void presetClicked(const juce::File& file) override;
    void presetDeleted(const juce::File& file) override;
    // PresetSegmentControllerCallback
    void presetSegmentChanged(int index, PresetSegmentController* row, juce::Button* button) override;
    // SxScrollerCallback
    void scrollerMoved(SxScroller* scroller, const juce::Rectangle<int>& visibleArea) override;
    // The strip's buttons, by name; the frame hands it buttons named
    // "upArrowButton" and "presetArrowDownButton" to show and hide it.
    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void inputAttemptWhenModal() override;

    struct Calls
    {
        // Once the strip has slid out of view, or into it, it rests there.
        DeferredCall parked, docked;
        // A tab or group clicked while its row scrolls to it is chosen
        // pendingClickMs later.
        DeferredCall pendingEffect, pendingGroup;
    };
    Calls& getCalls() noexcept { return calls; }

protected:
    // Builds the children once; refresh calls it while the list or the tab
    // row is missing. The hooks below are where a variant's strip differs.
    void build();
    virtual PresetImageList* createPresetImageList();
    // The bounds expression of "scrollerParent".
    virtual juce::String getScrollerParentBounds(bool applicationLook) const;
    virtual bool arrowsHaveHoverArt() const { return false; }
    // In the application-row look, what lets the user switch group: the
    // application row inside the background.
    virtual void buildGroupChoice(juce::Component& background);
    // The captions the tab row is built with; the tab names here.
    virtual juce::StringArray getTabCaptions() { return getTabNames(); }
    // Starts the animated scroll that centres the segment in the scroller's
    // visible width; false when the view is already there.
    static bool scrollSegmentToCentre(SxScroller* scroller, juce::Button* segment);
    SxSettingsFile* getSettings() const;
    void showGroupMenu();

    PresetImageList* presetImageList = nullptr;
    PresetSegmentController* tabRow = nullptr;
    SxScroller* tabScroller = nullptr;
    juce::Component* tabRowHolder = nullptr;
    juce::Button* changeAppButton = nullptr;
    bool enabled = true;
    bool built = false;

private:
    SxImageButton* makeButton(const juce::String& name, juce::Component& parent, const juce::String& bounds,
                              const juce::String& normalArt, const juce::String& overArt,
                              const juce::String& downArt);
    void placeTabScroller();
    void placeApplicationScroller();
    void buildApplicationRow(juce::Component& parent);
    void placeUpArrow();
    class Layer* effectAt(int index) const;
    void startSlide(bool hiding);
    void storeOpened(bool opened);
    // The height from before the slide: in-between frames round outwards.
    juce::String restingHeightText() const;
    void restParked();
    void restDocked();
    void choosePendingEffect();
    void choosePendingGroup();

    SxColorComponent* background = nullptr;
    SxComponent* scrollerParent = nullptr;
    juce::Button* leftArrowButton = nullptr;
    juce::Button* rightArrowButton = nullptr;
    PresetSegmentController* applicationRow = nullptr;
    SxColorComponent* applicationRowParent = nullptr;
    SxScroller* applicationScroller = nullptr;
    // The application scroller's viewed component, holding the row (the
    // scroller deletes the children of what it views).
    juce::Component* applicationRowHolder = nullptr;
    // A child of the frame, so that it stays on screen while the strip is
    // out of view; the strip deletes it when it goes.
    std::unique_ptr<SxImageButton> upArrowButton;
    juce::Button* downArrowButton = nullptr;
    juce::Button* addPresetButton = nullptr;
    juce::Button* removePresetButton = nullptr;
    juce::Button* randomizeEffectButton = nullptr;
    EaseComponentAnimator animator;
    // Set while the strip deletes its parts; the frame may still reach it then.
    bool deletingParts = false;
    int restingHeight = 0;
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { restParked(); } },
                  DeferredCall { [this] { restDocked(); } },
                  DeferredCall { [this] { choosePendingEffect(); } },
                  DeferredCall { [this] { choosePendingGroup(); } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetManager)
};
