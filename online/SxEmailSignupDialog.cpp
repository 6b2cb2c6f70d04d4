/*
 * Runs the sign-up drop-down from slide-in to hand-off. A press on Ok or Cancel only records the
 * button and starts the slide-up; the animator's change message then decides what follows. Cancel
 * deletes the dialog, while Ok empties the panel and posts a message that submits the address and
 * deletes the dialog afterwards. pressedButton carries the choice from the click to the end of the
 * slide and blocks further clicks meanwhile.
 */
#include "online/SxEmailSignupDialog.h"

#include "core/SxApplicationFolder.h"
#include "online/SxNewsletterSignupWorker.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxNamingDialog.h"

namespace
{
    const char* const signupText = "Fill in email address to sign up for Korvalin Newsletters and new product "
                                   "announcements. (You can opt-out at any time)";
}

//==============================================================================
SxEmailDialogPassMessage::SxEmailDialogPassMessage(SxEmailSignupDialog* dialogToFinish, const juce::String& text)
    : dialog(dialogToFinish), email(text)
{
}

void SxEmailDialogPassMessage::messageCallback()
{
    auto* finished = dialog.getComponent();
    if (finished == nullptr)
        return;
    // With the frame gone the address is dropped, but the dialog is still deleted below.
    if (auto* frame = finished->getOwner())
    {
        if (auto* canvas = frame->getCanvasComponent(); canvas != nullptr && canvas->isShowing())
            canvas->grabKeyboardFocus();
        if (auto* sender = finished->getSender())
            sender->submit(email, getRegisteredProductName(), SxPublisherServer::fromSettings(frame->getMainSettings()));
    }
    // Asks the SafePointer again instead of using finished: if the calls above already deleted the
    // dialog, this is null and the delete does nothing.
    delete dialog.getComponent();
}

//==============================================================================
SxEmailSignupDialog::SxEmailSignupDialog(SxFrame* frame, SxNewsletterSignupWorker* signupSender)
    : owner(frame), sender(signupSender), ownerComponent(frame != nullptr ? &frame->getPopupParent() : nullptr)
{
    placeDropDownDialog(frame, *this, "EmailSignup", width, height);

    auto* label = new juce::TextEditor("savePresetLabel");
    addAndMakeVisible(label);
    setBoundsFromExpression(label, "20, 35, left+245, top+55");
    label->setMultiLine(true, true);
    label->setReadOnly(true);
    label->setCaretVisible(false);
    label->setScrollbarsShown(false);
    label->setReturnKeyStartsNewLine(false);
    label->setFont(juce::Font(14.0f));
    label->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    label->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    label->setColour(juce::TextEditor::textColourId, juce::Colours::white);
    label->setText(signupText, false);

    addressField = new juce::TextEditor("presetNameBox");
    addAndMakeVisible(addressField);
    setBoundsFromExpression(addressField, "parent.width / 2 - (width / 2), 100, left+150, top+25");
    // Lets Return and Escape travel on from the field to keyPressed, which maps them to the two
    // buttons.
    addressField->setEscapeAndReturnKeysConsumed(false);

    // The field must have its bounds by now: top 100 plus height 25 puts its bottom at 125, so 137
    // is passed for the buttons.
    addDialogOkAndCancelButtons(*this, this, "savePresetDoneButton", "cancelPresetDoneButton",
                                addressField->getBottom() + 12, okButton, cancelButton);

    dropDialogDown(frame, *this, animator, dropMs, addressField);
}

SxEmailSignupDialog::~SxEmailSignupDialog()
{
    animator.removeChangeListener(this);
    deleteAllChildren();
}

bool SxEmailSignupDialog::keyPressed(const juce::KeyPress& key)
{
    return pressDialogButtonForKey(key, *this, okButton, cancelButton);
}

void SxEmailSignupDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr || (button != okButton && button != cancelButton))
        return;
    // Clicks during a slide, and a second click once the slide-out began.
    if (animator.isAnimating(this) || pressedButton != nullptr)
        return;

    slideDialogUp(*this, animator, slideUpMs);
    pressedButton = button;
    animator.addChangeListener(this);
    if (auto* frame = getOwner())
        frame->exitPanelModalState(this);
}

void SxEmailSignupDialog::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // A change message that arrives while the panel still moves is ignored; the listener stays on
    // for the later one.
    if (pressedButton == nullptr || animator.isAnimating(this))
        return;
    animator.removeChangeListener(this);

    if (pressedButton == okButton)
    {
        // Copied first, because deleteAllChildren destroys the field that holds the text.
        const auto email = addressField->getText();
        deleteAllChildren();
        addressField = nullptr;
        // The dialog lives on until the posted message arrives, so the getters and keyPressed must
        // not see deleted children.
        okButton = cancelButton = nullptr;
        pressedButton = nullptr;
        (new SxEmailDialogPassMessage(this, email))->post();
        return;
    }

    pressedButton = nullptr;
    deleteDialogLater(*this);
}
