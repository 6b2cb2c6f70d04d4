/*
 * Shows a number as a label and brings up a text editor over it while the user changes it. Editing
 * can't start until buildControls() has run; before that, setText() only stores the value. A click
 * leads to startEditing(), typing is mirrored into the label, and Return and focus loss both end
 * in finishEditing(), which decides whether the stored text changes and whether the callback hears
 * of it.
 */
#include "extras/wizards/SxNewProjectTextBoxItem.h"

#include "extras/wizards/SxNewProjectWizard.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPackedColour.h"

namespace
{
const char* const fillingBounds = "0, 0, left + parent.width, top + parent.height";

SxColorComponent* addFilledChild(juce::Component& parent, juce::Colour colour, bool visible)
{
    auto* fill = new SxColorComponent();
    fill->setColour(sxPackColour(colour));
    parent.addChildComponent(fill);
    fill->setVisible(visible);
    setBoundsFromExpression(fill, fillingBounds);
    return fill;
}
} // namespace

SxNewProjectTextBoxItem::SxNewProjectTextBoxItem(const juce::String& initialText, SxControlChangedCallback* owner)
    : callback(owner), text(initialText)
{
}

void SxNewProjectTextBoxItem::buildControls()
{
    if (label != nullptr)
        return;
    background = addFilledChild(*this, juce::Colour(77, 77, 77), true);
    highlight = addFilledChild(*this, juce::Colours::white, false);

    label = new SxLabel({}, text);
    label->setFont(juce::Font(12.0f));
    label->setJustificationType(juce::Justification::centred);
    label->setColour(juce::Label::textColourId, juce::Colours::white);
    // The label covers the box and receives the clicks; listening to it brings them to mouseUp()
    // here.
    label->addMouseListener(this, false);
    addAndMakeVisible(label);
    setBoundsFromExpression(label, fillingBounds);

    editor = new juce::TextEditor("SxNewProjectTextBoxItemTextEditor");
    editor->setMultiLine(false);
    editor->addListener(this);
    editor->setText(text, false);
    editor->setSelectAllWhenFocused(true);
    editor->setFont(juce::Font(12.0f));
    editor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(maximumCharacters, acceptedCharacters),
                           true);
    addChildComponent(editor);
    setBoundsFromExpression(editor, fillingBounds);
}

void SxNewProjectTextBoxItem::setText(const juce::String& newText)
{
    text = newText;
    if (label != nullptr)
        label->setText(text, juce::dontSendNotification);
    // An open editor keeps what the user has typed, and a valid entry then replaces the value set
    // here.
    if (editor != nullptr && !editing)
        editor->setText(text, false);
}

void SxNewProjectTextBoxItem::startEditing()
{
    if (editor == nullptr || editing)
        return;
    // A box edited after a size preset was clicked reports its value again.
    if (ownerWizard != nullptr)
        ownerWizard->presetClicked = false;
    editing = true;
    highlight->setVisible(true);
    // No change message is sent, as textEditorTextChanged() would hide the highlight just shown.
    editor->setText(label->getText(), false);
    editor->setVisible(true);
    editor->grabKeyboardFocus();
    editor->selectAll();
}

void SxNewProjectTextBoxItem::mouseUp(const juce::MouseEvent&) { startEditing(); }

void SxNewProjectTextBoxItem::textEditorTextChanged(juce::TextEditor&)
{
    label->setText(editor->getText(), juce::dontSendNotification);
    highlight->setVisible(false);
}

void SxNewProjectTextBoxItem::finishEditing(bool report)
{
    if (!editing)
        return;
    // Cleared before the editor is hidden, because hiding it can cause a focus loss, whose call
    // must then return at the check above.
    editing = false;
    const auto typed = editor->getText();
    // With 640 stored, typing 800 stores and reports 800; typing 0 or nothing reads as 0, so the
    // label goes back to 640.
    const bool isSize = typed.getIntValue() >= 1;
    if (isSize)
        text = typed;
    label->setText(text, juce::dontSendNotification);
    editor->setVisible(false);
    highlight->setVisible(false);
    if (report && isSize && callback != nullptr)
        callback->controlChanged(this);
}

void SxNewProjectTextBoxItem::textEditorReturnKeyPressed(juce::TextEditor&) { finishEditing(true); }

void SxNewProjectTextBoxItem::textEditorFocusLost(juce::TextEditor&)
{
    // Read before the reset below, since the flag counts for one focus loss only. A valid entry is
    // still stored then, just not reported.
    const bool presetTookFocus = ownerWizard != nullptr && ownerWizard->presetClicked;
    if (ownerWizard != nullptr)
        ownerWizard->presetClicked = false;
    finishEditing(!presetTookFocus);
}
