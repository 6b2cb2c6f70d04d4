/*
 * Runs a naming prompt from its drop into view to its result, and holds the helpers that place,
 * animate and close such dialogs. The constructor parks the dialog above its parent's top edge,
 * fills it and drops it. Ok, Cancel, Return or Escape slides it back up, and the animator's change
 * message then finishes the job. Ok posts a message that tells the callback and deletes the
 * dialog, while Cancel deletes it without telling the callback. Placement has to come first,
 * because the controls are laid out from the dialog's size.
 */
#include "ui/kit/SxNamingDialog.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxThreeImageButton.h"

SxNameDialogPassMessage::SxNameDialogPassMessage(SxNamingDialog* dialogToFinish, const juce::String& chosenName)
    : dialog(dialogToFinish), name(chosenName)
{
}

void SxNameDialogPassMessage::messageCallback()
{
    auto* finished = dialog.getComponent();
    if (finished == nullptr)
        return;
    // The canvas gets the focus back before the callback runs, so nameChosen can still move it
    // elsewhere. A canvas that is not showing cannot take it.
    if (auto* frame = getRegisteredFrame())
        if (auto* canvas = frame->getCanvasComponent())
            if (canvas->isShowing())
                canvas->grabKeyboardFocus();
    if (auto* owner = finished->getCallback())
        owner->nameChosen(name, finished);
    // Asked for again instead of reusing finished: if nameChosen has already deleted the dialog,
    // this is null and the delete does nothing.
    delete dialog.getComponent();
}

const char* SxNamingDialog::allowedCharacters()
{
    // Letters, digits, underscore, hyphen and space. The text box drops other characters as they
    // are entered, so a name holds no dots or slashes.
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_- ";
}

SxNamingDialog::SxNamingDialog(const juce::String& componentName, SxNamingDialogCallback* callbackToTell,
                               const juce::String& prompt)
    : callback(callbackToTell)
{
    placeDropDownDialog(*this, componentName, 400, 150);
    addDialogPromptLabel(*this, prompt, 0.3f);

    nameBox = new juce::TextEditor("presetNameBox");
    addAndMakeVisible(nameBox);
    // In the 400-wide dialog the box runs from x = 125 to 275 and from y = 60 to 85.
    setBoundsFromExpression(nameBox, "parent.width / 2 - (width / 2), 60, left+150, top+25");
    // Lets Return and Escape pass from the text box to keyPressed, where they act as Ok and
    // Cancel.
    nameBox->setEscapeAndReturnKeysConsumed(false);
    nameBox->setInputRestrictions(maximumNameLength, allowedCharacters());

    // Read from the placed box: 85 + 12 puts the buttons at y = 97.
    const int buttonY = nameBox->getBottom() + 12;
    addDialogOkAndCancelButtons(*this, this, "savePresetDoneButton", "cancelPresetDoneButton", buttonY, okButton,
                                cancelButton);

    dropDialogDown(*this, animator, dropMs, nameBox);
}

SxNamingDialog::~SxNamingDialog()
{
    animator.removeChangeListener(this);
    deleteAllChildren();
}

void SxNamingDialog::buttonClicked(juce::Button* button)
{
    // Null does arrive here: once Ok has been handled both button pointers are null, and a key
    // press then passes one of them on.
    if (button == nullptr || (button != okButton && button != cancelButton))
        return;
    // Clicks are ignored while the dialog is moving, and the first choice stands until the dialog
    // is gone.
    if (animator.isAnimating(this) || clickedButton != nullptr)
        return;

    slideDialogUp(*this, animator, slideUpMs);
    juce::Component::unfocusAllComponents();
    clickedButton = button;
    animator.addChangeListener(this);
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(this);
}

void SxNamingDialog::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Change messages that come before a choice, or while the slide is still running, are passed
    // over and listening goes on.
    if (clickedButton == nullptr || animator.isAnimating(this))
        return;
    animator.removeChangeListener(this);

    if (clickedButton == okButton)
    {
        // The text is copied out before the box is deleted with the other children, and the
        // pointers are cleared so that later key presses find no button. The result travels in a
        // posted message, so the dialog is not deleted inside this call from the animator.
        const auto name = nameBox->getText();
        deleteAllChildren();
        nameBox = nullptr;
        okButton = cancelButton = nullptr;
        clickedButton = nullptr;
        (new SxNameDialogPassMessage(this, name))->post();
        return;
    }

    deleteDialogLater(*this);
}

bool SxNamingDialog::keyPressed(const juce::KeyPress& key)
{
    return pressDialogButtonForKey(key, *this, okButton, cancelButton);
}

bool pressDialogButtonForKey(const juce::KeyPress& key, juce::Button::Listener& listener, juce::Button* ok,
                             juce::Button* cancel)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Calls the listener directly rather than clicking the button. The key counts as used even
        // when the listener ignores the call.
        listener.buttonClicked(cancel);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        listener.buttonClicked(ok);
        return true;
    }
    return false;
}

void placeDropDownDialog(SxDialogPanelComponent& dialog, const juce::String& componentName, int width, int height)
{
    placeDropDownDialog(getRegisteredFrame(), dialog, componentName, width, height);
}

void placeDropDownDialog(SxFrame* frame, SxDialogPanelComponent& dialog, const juce::String& componentName,
                         int width, int height)
{
    dialog.setName(componentName);
    if (frame != nullptr)
        frame->getPopupParent().addAndMakeVisible(dialog);
    const juce::String w(width), h(height);
    // Parked just out of sight: a height of 150 gives y = -151, so the bottom edge lies one pixel
    // above the parent's top.
    setBoundsFromExpression(&dialog, "(parent.width / 2) - (width / 2), -" + juce::String(height + 1) + ", left+" + w
                                         + ", top+" + h);
    // Without a parent there is nothing for the expression to refer to, so the same size and
    // height offset are set directly at x = 0.
    if (dialog.getParentComponent() == nullptr)
        dialog.setBounds(0, -(height + 1), width, height);

    dialog.setTitle({});
    dialog.buildPanel();
}

juce::Label* addDialogPromptLabel(juce::Component& dialog, const juce::String& text, float centreYFraction)
{
    auto* label = new juce::Label("savePresetLabel", text);
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    dialog.addAndMakeVisible(label);
    // The size comes before the centre, since centring works from the current size. In a 400 x 150
    // dialog a fraction of 0.3 puts the centre at (200, 45).
    label->setSize(190, 23);
    label->setCentrePosition(juce::roundToInt(dialog.getWidth() * 0.5f),
                             juce::roundToInt(dialog.getHeight() * centreYFraction));
    return label;
}

void dropDialogDown(juce::Component& dialog, EaseComponentAnimator& animator, int durationMs,
                    juce::Component* focusedBox)
{
    dropDialogDown(getRegisteredFrame(), dialog, animator, durationMs, focusedBox);
}

void dropDialogDown(SxFrame* frame, juce::Component& dialog, EaseComponentAnimator& animator,
                    int durationMs, juce::Component* focusedBox)
{
    setBoundsFromExpression(&dialog, {});
    const auto b = dialog.getBounds();
    // The dialog stops with its top 25 pixels still hidden: from y = -151 a height of 150 leads to
    // -151 + 150 - 24 = -25.
    animator.animateComponent(&dialog, b.withY(b.getY() + b.getHeight() - 24), 1.0f, durationMs, false, 0.0, 0.0, 10);

    if (frame != nullptr)
        frame->enterPanelModalState(&dialog, true);
    // A component that is not showing cannot take the keyboard focus, as when there is no frame to
    // hold the dialog.
    if (focusedBox != nullptr && focusedBox->isShowing())
        focusedBox->grabKeyboardFocus();
}

void slideDialogUp(juce::Component& dialog, EaseComponentAnimator& animator, int durationMs)
{
    setBoundsFromExpression(&dialog, {});
    const auto b = dialog.getBounds();
    // Goes further up than the drop came down, so the dialog clears the edge: from y = -25 a
    // height of 150 ends at -222.
    animator.animateComponent(&dialog, b.withY(b.getY() - b.getHeight() - 47), 1.0f, durationMs, false, 0.5, 0.5, 9);
}

void deleteDialogLater(juce::Component& dialog)
{
    // The deletion waits for the message loop, so a dialog may ask for it from one of its own
    // methods. If something else deletes the dialog first, the watched pointer is null and nothing
    // happens.
    juce::Component::SafePointer<juce::Component> safe(&dialog);
    juce::MessageManager::callAsync([safe] { delete safe.getComponent(); });
}

void addDialogOkAndCancelButtons(juce::Component& dialog, juce::Button::Listener* listener, const juce::String& okName,
                                 const juce::String& cancelName, int y, juce::Button*& ok, juce::Button*& cancel)
{
    auto* okButton = new SxRoundRectangleButton(okName, "Ok", {}, 3, sxPackColour(juce::Colour(79, 195, 212)),
                                                sxPackColour(juce::Colour(79, 195, 212)),
                                                sxPackColour(juce::Colour(81, 196, 212)),
                                                sxPackColour(juce::Colour(61, 176, 192)));
    okButton->addListener(listener);
    // Ok sits right of the centre and Cancel left of it, 10 pixels apart: in a 400-wide dialog
    // Cancel spans 124 to 195 and Ok 205 to 276.
    okButton->setBounds(dialog.getWidth() / 2 + 5, y, 71, 22);
    dialog.addAndMakeVisible(okButton);
    // The caller's pointer is for comparing clicks and does not own the button; the naming dialog
    // deletes it along with its other children.
    ok = okButton;

    auto* cancelButton = new SxRoundRectangleButton(cancelName, "Cancel", {}, 3, sxPackColour(juce::Colour(75, 75, 75)),
                                                    sxPackColour(juce::Colour(75, 75, 75)),
                                                    sxPackColour(juce::Colour(79, 195, 212)),
                                                    sxPackColour(juce::Colour(59, 59, 59)));
    cancelButton->addListener(listener);
    cancelButton->setBounds(dialog.getWidth() / 2 - 76, y, 71, 22);
    dialog.addAndMakeVisible(cancelButton);
    cancel = cancelButton;
}
