#pragma once

#include "core/SxNewsletterSignup.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxPanelComponent.h"

class SxEmailSignupDialog;
class SxFrame;
class SxNewsletterSignupWorker;

// Hands the typed address to the frame's sign-up worker and deletes the
// dialog, on a later turn of the message loop than the press that closed it.
// Nothing is sent when the dialog is gone by then (its frame closed first).
class SxEmailDialogPassMessage : public juce::CallbackMessage
{
public:
    SxEmailDialogPassMessage(SxEmailSignupDialog* dialog, const juce::String& email);

    void messageCallback() override;

private:
    juce::Component::SafePointer<SxEmailSignupDialog> dialog;
    juce::String email;
};

// The newsletter sign-up: a 300 x 200 drop-down at the frame's top edge that
// asks for an e-mail address. Ok (or Return) and Cancel (or Escape) slide it
// back up; after Ok the address goes to the sender (the frame's worker),
// which sends it to the publisher's web server. The dialog adds itself to its
// frame and deletes itself when it is done.
class SxEmailSignupDialog : public SxDialogPanelComponent, public juce::Button::Listener, public juce::ChangeListener
{
public:
    SxEmailSignupDialog(SxFrame* owner, SxNewsletterSignupWorker* sender);
    ~SxEmailSignupDialog() override;

    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // The frame it was opened on; null once that frame is gone.
    SxFrame* getOwner() const noexcept { return ownerComponent != nullptr ? owner : nullptr; }
    // The owner's worker; null once the owner is gone.
    SxNewsletterSignupWorker* getSender() const noexcept { return ownerComponent != nullptr ? sender : nullptr; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    juce::TextEditor* getAddressField() const noexcept { return addressField; }
    juce::Button* getOkButton() const noexcept { return okButton; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }

    static constexpr int width = 300;
    static constexpr int height = 200;
    static constexpr int dropMs = 450;
    static constexpr int slideUpMs = 400;

private:
    EaseComponentAnimator animator;
    SxFrame* owner = nullptr;
    SxNewsletterSignupWorker* sender = nullptr;
    // The owner's pop-up parent, which goes with the owner.
    juce::Component::SafePointer<juce::Component> ownerComponent;
    juce::TextEditor* addressField = nullptr;
    juce::Button* okButton = nullptr;
    juce::Button* cancelButton = nullptr;
    juce::Button* pressedButton = nullptr;
};
