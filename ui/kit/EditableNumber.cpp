/*
 * Swaps a label that shows the number with a text editor lying over it. A mouse release opens the
 * editor on the label's text; Return and loss of focus both end in endEditing, which copies the
 * typed text back to the label and reports it with its clamped value. The editing flag ties these
 * steps together: it lets one edit end just once and keeps setText away from the editor meanwhile.
 */
#include "ui/kit/EditableNumber.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxLabel.h"

#include <cmath>

namespace
{
    const char* const fillParent = "0, 0, left + parent.width, top + parent.height";

    // The leading signed integer of the text, saturated well past any limit.
    juce::int64 leadingInteger(const juce::String& text)
    {
        auto p = text.getCharPointer();
        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');
        juce::int64 value = 0;
        // Capping after each digit keeps the next value * 10 far inside 64 bits, however long the
        // text is. "12-3" stops at the sign and gives 12; "+-5" gives 0, since one sign is skipped
        // and the second is no digit.
        while (p.isDigit())
            value = juce::jmin((juce::int64) 1 << 40, value * 10 + (juce::int64) (p.getAndAdvance() - '0'));
        return negative ? -value : value;
    }
}

EditableNumber::EditableNumber(const juce::String& text, EditableNumberCallback* numberOwner)
    : owner(numberOwner), currentText(text)
{
    background = new SxColorComponent();
    background->setColour(sxPackColour(255, 65, 65, 65));
    editBackdrop = new SxColorComponent();
    label = new SxLabel({}, text);
    label->setFont(juce::Font(12.0f, juce::Font::plain));
    label->setJustificationType(juce::Justification::centredRight);
    label->setColour(juce::Label::textColourId, juce::Colours::white);
    label->addMouseListener(this, true);

    editor = new juce::TextEditor("EditableNumberTextEditor");
    editor->setMultiLine(false);
    editor->setBorder({});
    editor->setFont(juce::Font(12.0f));
    editor->applyFontToAllText(juce::Font(12.0f));
    editor->setSelectAllWhenFocused(true);
    // Signs pass the filter in any position, so "1-2" can be typed; getValue reads it as 1.
    editor->setInputRestrictions(maximumLength, "0123456789+-");
    editor->setText(text, false);
    editor->addListener(this);

    // The order is the stacking order: the editor comes last and so covers the label when shown.
    for (auto* child : std::initializer_list<juce::Component*> { background, editBackdrop, label, editor })
    {
        addAndMakeVisible(child);
        setBoundsFromExpression(child, fillParent);
    }
    editor->setVisible(false);
    editBackdrop->setVisible(false);
}

EditableNumber::~EditableNumber()
{
    editor->removeListener(this);
    label->removeMouseListener(this);
}

// The shown text is not adjusted; new limits take effect at the next getValue.
void EditableNumber::setLimits(double minimum, double maximum)
{
    lowerLimit = (int) minimum;
    upperLimit = (int) maximum;
}

int EditableNumber::getValue() const
{
    const auto number = leadingInteger(editor->getText());
    // Clamping in 64 bits comes before the cast, so the cast cannot overflow. If the limits are
    // reversed, say 10 and 5, the result is the lower one, 10.
    return (int) juce::jlimit((juce::int64) lowerLimit, (juce::int64) juce::jmax(lowerLimit, upperLimit), number);
}

void EditableNumber::setText(const juce::String& text)
{
    currentText = text;
    label->setText(text, juce::dontSendNotification);
    // What the user is typing is not overwritten by a late refresh.
    if (! editing)
        editor->setText(text, false);
}

void EditableNumber::setBackgroundVisible(bool shouldBeVisible)
{
    background->setVisible(shouldBeVisible);
}

bool EditableNumber::isBackgroundVisible() const
{
    return background->isVisible();
}

void EditableNumber::mouseUp(const juce::MouseEvent& event)
{
    juce::ignoreUnused(event);
    if (! editing)
        beginEditing();
}

void EditableNumber::beginEditing()
{
    editing = true;
    editBackdrop->setVisible(true);
    editor->setText(label->getText(), true);
    editor->setVisible(true);
    // A hidden component cannot take the focus, so the editor is made visible first.
    editor->grabKeyboardFocus();
    editor->selectAll();
}

void EditableNumber::textEditorReturnKeyPressed(juce::TextEditor&)
{
    endEditing(Commit::byReturn);
}

void EditableNumber::textEditorFocusLost(juce::TextEditor&)
{
    endEditing(Commit::byFocusLoss);
}

void EditableNumber::endEditing(Commit how)
{
    if (! editing)
        return;
    // Cleared first: hiding the focused editor takes its focus away again.
    editing = false;
    const auto text = editor->getText();
    currentText = text;
    label->setText(text, juce::dontSendNotification);
    editor->setVisible(false);
    // The text stays as typed and just the number is clamped: "250" with limits of -100 and 100 is
    // reported as "250" and 100.
    const auto value = getValue();
    if (owner != nullptr)
    {
        if (how == Commit::byReturn)
            owner->numberEntered(text, value);
        else
            owner->numberEditEnded(text, value);
    }
    // Members are still used after the callback, so the owner must not delete the box from inside
    // it.
    editBackdrop->setVisible(false);
}
