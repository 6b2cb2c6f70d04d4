#pragma once

#include "core/DeferredCall.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class EaseComponentAnimator;
class EaseComponentAnimatorLinkedBottomToTopComponent;
class GenericAppComponent;
class SxLabel;
class SxMainTabController;
class SxTabSegmentController;
class SxToolTabController;

// The frame's layout: the top bar with its buttons, the effect panel (with
// the layers panel and its splitter in layers mode) and the preset strip
// below, the tool strip, the panel slides, the preferences panel's close and
// the tooltips; the enabled state of the main controls, the modal states and
// the dispatch of the controls' reports. The components go onto the frame.
// The buttons whose work is the layout's own do it on their click; the other
// controls' reports reach the frame's controlChanged, which hands them here.
// Its deferred calls stop when it goes.
class FrameLayout
{
public:
    explicit FrameLayout(GenericAppComponent& frame);
    ~FrameLayout();

    FrameLayout(const FrameLayout&) = delete;
    FrameLayout& operator=(const FrameLayout&) = delete;

    // --- Building ---
    bool isBuilt() const noexcept { return topBar != nullptr; }
    // The frame at 1024 x 768 with the bars, the effect panel, the tool
    // strip, the notices holder, the news and the pan tool, its controls
    // disabled; nothing when it is built already.
    void buildUserInterface();
    void buildTopBar();
    void buildEffectPanel();
    void buildSubToolBar();

    // --- Tooltips ---
    void showTooltips();
    void hideTooltips() { tooltipWindow.reset(); }

    // --- Panel slides and the preferences panel ---
    void slideEffectPanelOut();
    void slideEffectPanelIn();
    void finishClosingEffectPanel();
    void finishOpeningEffectPanel();
    // The preferences panel, a child of the frame that the frame owns from
    // here on; the preferences close slides it away and deletes it.
    void setPreferencesPanel(juce::Component* panel);
    void closePreferencesPanel();
    void removePreferencesPanel();

    // --- Sizes ---
    // The frame's resize: the splitter's items, their shares stored.
    void resized() { layoutSplitter(true); }
    // A resize of the effect panel lays the splitter out again.
    void componentMovedOrResized(juce::Component& component, bool wasResized);
    void effectPanelResized() { layoutSplitter(false); }
    void layoutSplitter(bool storeSizes);

    // --- Controls ---
    // The first direct child of the frame with that name.
    juce::Component* findFrameChild(const juce::String& name) const;
    juce::Button* findFrameButton(const juce::String& name) const;
    // The top bar's buttons, the preset strip and the tool strip. Enabling
    // does nothing without a working image or while a modal tool is open.
    void enableControls();
    void disableControls();
    // The canvas shows the working image while shouldShow, the preview
    // result (or the working image without one) again after.
    void showOriginal(bool shouldShow);
    bool isShowingOriginal() const noexcept { return showingOriginal; }
    // Controls report here through the frame; names it does not know are
    // ignored, and so are clicks on the frame's own children while a modal
    // component holds the frame. A report of a button that does its own work
    // on its click (a key command) runs that work.
    void controlChanged(juce::Component* control);
    // The publisher's products page.
    static juce::String getPublisherProductsAddress();
    // The framework's modal test: true while a modal component keeps keys
    // and clicks from reaching the component.
    static bool isBlockedByModal(juce::Component* component);

    // --- Modal states ---
    // Makes the component modal without taking the keyboard focus (no modal
    // callback, not deleted on dismissal), records the panel-modal flag and
    // disables the main controls. A null component is ignored.
    void enterPanelModalState(juce::Component* component, bool panelModal);
    // Ends the component's modal state with result 1 (which ends a nested
    // loop waiting on it) when it is still modal. Then, while another
    // component stays modal, clears the panel-modal flag; otherwise sets it
    // and enables the main controls.
    void exitPanelModalState(juce::Component* component);
    // A modal tool (the crop pane) holds the controls, the tool strip and
    // the preset list disabled until it ends.
    void beginModalTool();
    void endModalTool();
    // While set, the main look's alert sound beeps at a click outside a
    // modal component that does not handle such clicks itself.
    bool isPanelModal() const noexcept { return panelModal; }
    bool areControlsEnabled() const noexcept { return controlsEnabled; }
    bool isModalToolOpen() const noexcept { return modalToolOpen; }

    struct Calls
    {
        DeferredCall closeEffectPanel, openEffectPanel, closePreferences, repaintCanvas;
    };
    Calls& getCalls() noexcept { return calls; }

    // --- The components, null until built ---
    SxMainTabController* getMainTabController() const noexcept { return mainTabController; }
    SxToolTabController* getToolTabStrip() const noexcept { return toolTabStrip; }
    SxLabel* getEffectTitleLabel() const noexcept { return effectTitleLabel; }
    juce::Component* getPresetStripComponent() const noexcept { return presetStrip.get(); }
    juce::Component* getSubToolBar() const noexcept { return subToolBar; }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    EaseComponentAnimatorLinkedBottomToTopComponent* getEffectPanelAnimator() const noexcept
    {
        return linkedPanelAnimator.get();
    }
    // Slides pop-up panels (the preferences).
    EaseComponentAnimator* getPanelAnimator() const noexcept { return panelAnimator.get(); }
    juce::Component* getPreferencesPanel() const noexcept { return preferencesPanel.get(); }
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<EaseComponentAnimatorLinkedBottomToTopComponent> linkedPanelAnimator;
    std::unique_ptr<EaseComponentAnimator> panelAnimator;
    std::unique_ptr<juce::Component> preferencesPanel;
    juce::OwnedArray<juce::Component> layoutComponents;
    std::unique_ptr<juce::Component> presetStrip;
    juce::Component* topBar = nullptr;
    juce::Component* topBarShadow = nullptr;
    juce::Component* effectPanel = nullptr;
    juce::Component* effectControlsHolder = nullptr;
    juce::Component* subToolBar = nullptr;
    juce::Component* toolTabHolder = nullptr;
    juce::Component* splitterBar = nullptr;
    juce::Button* leftArrowButton = nullptr;
    juce::Button* rightArrowButton = nullptr;
    juce::Button* randomizeEffectButton = nullptr;
    SxLabel* effectTitleLabel = nullptr;
    SxMainTabController* mainTabController = nullptr;
    SxTabSegmentController* tabSegmentController = nullptr;
    SxToolTabController* toolTabStrip = nullptr;
    juce::StretchableLayoutManager splitterLayout;

    // --- The control state ---
    bool panelModal = false;
    bool controlsEnabled = false;
    bool showingOriginal = false;
    bool modalToolOpen = false;

    // For a button the frame makes: its click runs the action, unless a modal
    // component holds the frame and the button is one of the frame's own
    // children; a report of the button through controlChanged runs it too.
    void setClickAction(juce::Button& button, std::function<void()> action);

private:
    void giveControlsBackIfNothingModal();
    bool hasClickAction(juce::Component* control) const;
    void toggleManualRedraw();
    void openInfo();

    // Adds a component the layout owns to the frame, or to parent.
    template <typename ComponentType>
    ComponentType* addLayoutComponent(ComponentType* component, juce::Component* parent, bool visible = true);

    GenericAppComponent& frame;
    juce::Array<juce::Component::SafePointer<juce::Button>> clickActionButtons;
    // Reports its press and its release.
    juce::Component::SafePointer<juce::Button> originalButton;
    // Last, so that they stop before anything their handlers use goes.
    Calls calls;
};
