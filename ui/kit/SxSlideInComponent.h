#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxPanelComponent;

// A modal side panel that slides in from the right over the effect control
// area (or over the main tab controller) with a titled panel, the caller's
// content and a close button. The close button or a click outside slides it
// out; the owner is told which, once, and the panel then deletes itself.
class SxSlideInComponent : public SxComponent, public juce::Button::Listener
{
public:
    // The owner is not owned; a null owner is simply not told.
    SxSlideInComponent(const juce::String& componentName, SxSlideInComponentCallback* owner);
    ~SxSlideInComponent() override;

    // The content may be null; when given it is deleted with the panel.
    virtual void openPanel(const juce::String& title, juce::Component* content, const juce::String& closeCaption,
                           bool overMainTabs);
    // Slides the panel out as the close button does.
    virtual void closePanel();

    void inputAttemptWhenModal() override;
    void buttonClicked(juce::Button* button) override;

    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    juce::Component* getContentArea() const noexcept { return contentArea; }
    SxPanelComponent* getTitlePanel() const noexcept { return titlePanel; }
    juce::Button* getCloseButton() const noexcept { return closeButton; }
    bool isClosing() const noexcept { return closing; }

    struct Calls
    {
        DeferredCall slideIn;
        // Once slid in: the panel's bounds follow the frame.
        DeferredCall settle;
        // Once slid out: the owner hears how it closed and the panel deletes itself.
        DeferredCall dismissed, closed;
    };
    Calls& getCalls() noexcept { return calls; }

    static constexpr int slideInMs = 300;
    static constexpr int slideOutMs = 500;

private:
    void slideIn();
    void settle();
    void startClosing(DeferredCall& end);
    void finish(bool dismissed);

    SxSlideInComponentCallback* owner = nullptr;
    SxPanelComponent* titlePanel = nullptr;
    juce::Component* contentArea = nullptr;
    juce::Button* closeButton = nullptr;
    EaseComponentAnimator animator;
    bool closing = false;
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { slideIn(); } }, DeferredCall { [this] { settle(); } },
                  DeferredCall { [this] { finish(true); } }, DeferredCall { [this] { finish(false); } } };
};

// A slide-in panel that leaves the frame's canvas usable while it is open:
// mouse events still reach the canvas, and clicks there do not close it.
class SxSlideInComponentDocumentActive : public SxSlideInComponent
{
public:
    SxSlideInComponentDocumentActive(const juce::String& componentName, SxSlideInComponentCallback* owner);

    bool canModalEventBeSentToComponent(const juce::Component* target) override;
};
