/*
 * Shows a text editor with two buttons and reports the edited text through a callback. The
 * constructor lays everything out and starts the drop; a click starts the slide up, and the
 * animator's change message then ends the modal state and queues the deletion. The clicked button
 * and the finished flag act as latches, so one click is accepted and the closing steps run once.
 */
#include "ui/kit/SxTextEditSimpleDialog.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"

SxTextEditSimpleDialog::SxTextEditSimpleDialog(const juce::String& componentName, SxNamingDialogCallback* callbackToTell,
                                               const juce::String& initialText, const juce::Font& font,
                                               bool multiLine)
    : callback(callbackToTell), textBoxLook(std::make_unique<SxScrollerLookAndFeel>())
{
    placeDropDownDialog(*this, componentName, 400, 200);
    addDialogPromptLabel(*this, "Edit Text", 0.212f);

    textBox = new juce::TextEditor("SxRipTextItemTextEditor");
    textBox->setLookAndFeel(textBoxLook.get());
    addAndMakeVisible(textBox);
    setBoundsFromExpression(textBox, "parent.width / 2 - (370 / 2), 50, left+370, top+86");
    textBox->setTextToShowWhenEmpty("Bubble Text....", juce::Colour(105, 105, 105));
    textBox->setMultiLine(multiLine, true);
    textBox->setReturnKeyStartsNewLine(true);
    textBox->setEscapeAndReturnKeysConsumed(true);
    textBox->setTooltip("Type text here.");
    textBox->setScrollBarThickness(10);
    textBox->setFont(font);
    textBox->setText(initialText, false);
    textBox->applyFontToAllText(font);
    textBox->moveCaretToEnd();

    // The text box spans 50 to 136, so the buttons start at 148.
    const int buttonY = textBox->getBottom() + 12;
    addDialogOkAndCancelButtons(*this, this, "SxTextEditSimpleDialogDoneButton",
                                "cancelSxTextEditSimpleDialogDoneButton", buttonY, okButton, cancelButton);

    dropDialogDown(*this, animator, dropMs, textBox);
}

SxTextEditSimpleDialog::~SxTextEditSimpleDialog()
{
    animator.removeChangeListener(this);
    // Still modal here if the dialog goes before its slide has ended, or if there was no frame to
    // end the state earlier.
    if (isCurrentlyModal(false))
    {
        if (auto* frame = getRegisteredFrame())
            frame->exitPanelModalState(this);
        else
            exitModalState(0);
    }
    // The text box must go before the look-and-feel it points to.
    deleteAllChildren();
    textBoxLook.reset();
}

void SxTextEditSimpleDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr || (button != okButton && button != cancelButton))
        return;
    // Clicks during the drop, and any after the first accepted one, are ignored.
    if (animator.isAnimating(this) || clickedButton != nullptr)
        return;

    slideDialogUp(*this, animator, slideUpMs);
    clickedButton = button;
    animator.addChangeListener(this);
    juce::Component::unfocusAllComponents();
    // Cancel skips the callback. The dialog is still sliding when the callback gets it.
    if (button == okButton && callback != nullptr)
        callback->nameChosen(textBox->getText(), this);
}

void SxTextEditSimpleDialog::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // A change message that arrives while the slide is still running is passed over.
    if (clickedButton == nullptr || finished || animator.isAnimating(this))
        return;
    finished = true;
    animator.removeChangeListener(this);
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(this);

    // Deletion is put off because this runs inside a call from the animator, which is a member of
    // the dialog.
    deleteDialogLater(*this);
}
