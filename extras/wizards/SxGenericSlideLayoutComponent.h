#pragma once

#include "core/DeferredCall.h"
#include "extras/wizards/RegisteredWizardFrame.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxCheckbox;
class SxGenericSlideLayoutComponent;
class SxLayoutController;
class SxScroller;
class SxThreeImageButton;

// The container a layout panel slides in: a click outside it while it is
// modal closes the panel.
class SxGenericSlideLayoutComponentModalContainer : public juce::Component
{
public:
    explicit SxGenericSlideLayoutComponentModalContainer(SxGenericSlideLayoutComponent& owner);
    ~SxGenericSlideLayoutComponentModalContainer() override;
    void inputAttemptWhenModal() override;

private:
    SxGenericSlideLayoutComponent& panel;
};

// The base of a slide-out content panel: a bar button that slides a framed,
// scrolling layout column in from the frame's right edge, over the effect
// column. A derived panel adds its controls to the column before the panel
// is built, registers its buttons with the panel, and learns of a choice in
// handleAsyncUpdate: after the panel has closed when the user's auto-close
// setting is on, at once otherwise.
class SxGenericSlideLayoutComponent : public SxComponent,
                                      public juce::Button::Listener,
                                      public juce::ChangeListener,
                                      public juce::AsyncUpdater,
                                      public SxControlChangedCallback
{
public:
    // The frame is not owned and outlives the panel.
    SxGenericSlideLayoutComponent(const juce::String& name, const juce::String& openerCaption,
                                  PanelFrame& frame = RegisteredWizardFrame::get());
    ~SxGenericSlideLayoutComponent() override;

    void buildPanel();
    bool isOpen() const noexcept { return open; }
    void toggle();
    void closePanel();

    // When set, the scrolled content takes its parent's size instead of the column's height.
    bool fillsParent = false;
    juce::String titleText { "null" };

    SxLayoutController& getLayoutColumn() noexcept { return *layoutColumn; }
    SxThreeImageButton* getOpener() const noexcept { return opener; }
    juce::Component* getContainer() const noexcept { return container.get(); }
    SxScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getContent() const noexcept { return content; }
    SxCheckbox* getAutoCloseCheckbox() const noexcept { return autoCloseCheckbox; }
    bool isSliding() const;

    void buttonClicked(juce::Button* button) override;
    void controlChanged(juce::Component* control) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}
    void handleAsyncUpdate() override {}
    void mouseDown(const juce::MouseEvent&) override {}
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent&) override {}

    static constexpr int panelWidth = 256;
    static constexpr int extraWidth = 50;
    static constexpr int panelTop = 34;
    static constexpr int slideMs = 300;
    static constexpr int reportDelayMs = 350;

private:
    void buildOpener();
    void buildContainer();
    void buildContent();
    void openPanel();
    void chooseContent();
    bool autoCloseSetting() const;
    // The deferred steps of sliding in and out.
    void dock();
    void moveOffScreen();
    void leaveModalState();

    PanelFrame& frame;
    juce::String openerCaption;
    // Held here until the content takes it at the build.
    std::unique_ptr<SxLayoutController> unbuiltColumn;
    SxLayoutController* layoutColumn = nullptr;
    SxScroller* scroller = nullptr;
    juce::Component* content = nullptr;
    std::unique_ptr<SxGenericSlideLayoutComponentModalContainer> container;
    bool open = false;
    bool modalEntered = false;
    SxThreeImageButton* opener = nullptr;
    juce::Button* cancelButton = nullptr;
    SxCheckbox* autoCloseCheckbox = nullptr;
    juce::Point<int> savedScroll;
    EaseComponentAnimator animator;

    struct Calls
    {
        DeferredCall dock;
        DeferredCall moveOffScreen;
        DeferredCall report;
        DeferredCall leaveModal;
    };
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { dock(); } }, DeferredCall { [this] { moveOffScreen(); } },
                  DeferredCall { [this] { triggerAsyncUpdate(); } }, DeferredCall { [this] { leaveModalState(); } } };
};
