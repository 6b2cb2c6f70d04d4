#pragma once

#include "app/DeferredCall.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
// the tooltips. The components go onto the frame; their clicks reach the
// frame's handlers. Its deferred calls stop when it goes.
class FrameLayout
{
public:
    explicit FrameLayout(GenericAppComponent& frame);
    ~FrameLayout();

    FrameLayout(const FrameLayout&) = delete;
    FrameLayout& operator=(const FrameLayout&) = delete;

    // --- Building ---
    bool isBuilt() const noexcept { return topBar != nullptr; }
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
    void setPreferencesPanel(juce::Component* panel);
    void closePreferencesPanel();
    void removePreferencesPanel();

    // --- Sizes ---
    // The frame's resize: the splitter's items, their shares stored.
    void resized() { layoutSplitter(true); }
    void effectPanelResized() { layoutSplitter(false); }
    void layoutSplitter(bool storeSizes);

    struct Calls
    {
        DeferredCall closeEffectPanel, openEffectPanel, closePreferences, repaintCanvas;
    };
    Calls& getCalls() noexcept { return calls; }

    // --- The components, null until built ---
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

private:
    // Adds a component the layout owns to the frame, or to parent.
    template <typename ComponentType>
    ComponentType* addLayoutComponent(ComponentType* component, juce::Component* parent, bool visible = true);

    GenericAppComponent& frame;
    // Last, so that they stop before anything their handlers use goes.
    Calls calls;
};
