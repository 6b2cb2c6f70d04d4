#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponent.h"

class SxDialogPanelComponent;
class SxImageButton;

// The message area of an alert: the text in 17-pixel type, wrapped from the
// top left over at most eight lines and never squeezed.
class SxAlertPaintComponent : public SxComponent
{
public:
    explicit SxAlertPaintComponent(const juce::String& text);

    juce::String text;

    void paint(juce::Graphics& g) override;
};

// A 600 x 200 notice with the application icon, a title, a message and an
// "OK" button. It drops in from the frame's top edge at once, blocks the rest
// of the interface while shown, and once answered slides out, tells the
// listener (300 ms after the click) and deletes itself (600 ms after it).
class SxAlertComponent : public SxComponent, public juce::Button::Listener, public SxControlChangedCallback
{
public:
    // Added to the frame's main component; the caller owns nothing.
    SxAlertComponent(const juce::String& componentName, const juce::String& title, const juce::String& message,
                     SxControlChangedCallback* listener);
    ~SxAlertComponent() override;

    void buttonClicked(juce::Button* button) override;

    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    juce::Button* getOkButton() const noexcept { return okButton; }
    SxAlertPaintComponent* getMessageArea() const noexcept { return messageArea; }

    // Shows the text (an address, a path) on one line under the message, in a
    // read-only field where it can be selected and copied. Once per alert.
    void showCopyableText(const juce::String& text);
    // The field of showCopyableText; null without one.
    juce::TextEditor* getCopyableText() const noexcept { return copyableText; }

    struct Calls
    {
        // Once slid in: the alert stays below the frame's top edge.
        DeferredCall anchor;
        DeferredCall tellListener;
        DeferredCall deleteAlert;
    };
    Calls& getCalls() noexcept { return calls; }

    static constexpr int slideMs = 300;

    // Shared by both alerts: hides a shown tooltip, names the alert, adds it
    // above the frame's top edge and builds the dialog panel under everything
    // else.
    static void placeAlertOnFrame(SxComponent& alert, const juce::String& componentName);
    // Drops the alert in and makes it modal through the frame.
    // The anchor call runs once the slide ends.
    static void slideAlertIn(SxComponent& alert, EaseComponentAnimator& animator, DeferredCall& anchor);
    // Where a slid-in alert stays.
    static void anchorAlert(SxComponent& alert);
    static void slideAlertOut(SxComponent& alert, EaseComponentAnimator& animator);
    // A 97 x 31 dialog button with a caption that lets the clicks through.
    static SxImageButton* makeDialogButton(const juce::String& name, const juce::String& normalArt,
                                           const juce::String& captionName, const juce::String& caption);

private:
    SxControlChangedCallback* listener = nullptr;
    EaseComponentAnimator animator;
    juce::Button* okButton = nullptr;
    SxAlertPaintComponent* messageArea = nullptr;
    juce::TextEditor* copyableText = nullptr;
    // Last, so that they stop before the rest goes.
    Calls calls;
};

// The three-button question the frame asks a host user on quitting: "Apply"
// tells the listener at once with the Apply button, "Quit" 300 ms later with
// the Quit button (both leave the alert slid out, as the owner then ends the
// program), and "Cancel" 300 ms later with the alert itself, which is then
// deleted at 600 ms.
class SxPluginAlertComponent : public SxComponent, public juce::Button::Listener, public SxControlChangedCallback
{
public:
    SxPluginAlertComponent(const juce::String& componentName, const juce::String& title,
                           const juce::String& message, SxControlChangedCallback* listener);
    ~SxPluginAlertComponent() override;

    void buttonClicked(juce::Button* button) override;

    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    juce::Button* getApplyButton() const noexcept { return applyButton; }
    juce::Button* getQuitButton() const noexcept { return quitButton; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }

    struct Calls
    {
        DeferredCall anchor;
        // Cancel: the listener gets the alert, which is then deleted.
        DeferredCall tellListener;
        DeferredCall deleteAlert;
        // Quit: the listener gets the Quit button.
        DeferredCall tellQuit;
    };
    Calls& getCalls() noexcept { return calls; }

private:
    SxControlChangedCallback* listener = nullptr;
    EaseComponentAnimator animator;
    juce::Button* applyButton = nullptr;
    juce::Button* quitButton = nullptr;
    juce::Button* cancelButton = nullptr;
    // Last, so that they stop before the rest goes.
    Calls calls;
};

// A message that fades in over its parent, stays 1500 ms, fades out and
// deletes itself; a click anywhere on it removes it at once.
class SxAlertFadeMessage : public SxComponent, public SxControlChangedCallback
{
public:
    // With a null parent it shows over the frame's main component.
    SxAlertFadeMessage(const juce::String& componentName, const juce::String& text, int fadeDurationMs,
                       juce::Component* parent);
    ~SxAlertFadeMessage() override;

    void mouseDown(const juce::MouseEvent& e) override;

    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    struct Calls
    {
        DeferredCall fadeIn, fadeOut, deleteMessage;
    };
    Calls& getCalls() noexcept { return calls; }

    static constexpr int shownMs = 1500;

private:
    void removeMessage();

    int fadeDurationMs = 0;
    EaseComponentAnimator animator;
    // Last, so that they stop before the rest goes.
    Calls calls;
};
