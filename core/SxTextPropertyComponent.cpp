/*
 * Keeps a label and a shared juce::Value in step. Typed text goes from the label through
 * textWasEdited to setText, which stores it, refreshes the label and tells the listeners. A
 * dropped file reaches setText directly, and a change made elsewhere to the value comes in through
 * valueChanged.
 */
#include "core/SxTextPropertyComponent.h"

namespace
{
    juce::File& dropFolder()
    {
        // Created on first use, so it is ready whichever function is called first.
        static juce::File folder { juce::String(SX_SOURCE_ROOT) };
        return folder;
    }
}

juce::File getTextPropertyDropFolder()
{
    return dropFolder();
}

void setTextPropertyDropFolder(const juce::File& folder)
{
    dropFolder() = folder;
}

// Label -------------------------------------------------------------------------

SxTextPropertyComponent::DropLabel::DropLabel(SxTextPropertyComponent& ownerToUse, int maxNumChars, bool isMultiLine,
                                              bool isEditable)
    : juce::Label({}, {}), owner(ownerToUse), maxChars(maxNumChars), multiLine(isMultiLine)
{
    setEditable(isEditable, isEditable);
}

bool SxTextPropertyComponent::DropLabel::isInterestedInFileDrag(const juce::StringArray&)
{
    return interestedInFileDrag;
}

void SxTextPropertyComponent::DropLabel::filesDropped(const juce::StringArray& files, int, int)
{
    if (files.isEmpty() || files[0].isEmpty())
        return;

    const juce::File dropped(files[0]);
    setText(dropped.getRelativePathFrom(getTextPropertyDropFolder()), juce::sendNotificationSync);
    // Setting a label's text from code does not count as an edit, so the row has to be given the
    // new text here.
    owner.setText(getText());
    // Opened last, so the editor starts with the dropped path.
    showEditor();
}

juce::TextEditor* SxTextPropertyComponent::DropLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->setInputRestrictions(maxChars);
    if (multiLine)
    {
        editor->setMultiLine(true, true);
        // Without this the return key would not add a line to the text.
        editor->setReturnKeyStartsNewLine(true);
    }
    return editor;
}

void SxTextPropertyComponent::DropLabel::textWasEdited()
{
    owner.textWasEdited();
}

// Row ---------------------------------------------------------------------------

SxTextPropertyComponent::SxTextPropertyComponent(const juce::Value& valueToControl, const juce::String& propertyName,
                                                 int maxNumChars, bool isMultiLine, bool isEditable)
    : juce::PropertyComponent(propertyName), value(valueToControl)
{
    label = std::make_unique<DropLabel>(*this, maxNumChars, isMultiLine, isEditable);
    addAndMakeVisible(*label);
    // Sent without notification because this only shows what the value already holds.
    label->setText(getText(), juce::dontSendNotification);
    value.addListener(this);
}

SxTextPropertyComponent::~SxTextPropertyComponent()
{
    value.removeListener(this);
}

void SxTextPropertyComponent::setText(const juce::String& newText)
{
    // Unchanged text stops here, so listeners hear only of real changes.
    if (value.toString() == newText)
        return;
    value = newText;
    // The value reports its changes asynchronously, so the label is updated here rather than later
    // through valueChanged.
    refresh();
    listeners.call([this](Listener& l) { l.textPropertyComponentChanged(this); });
}

juce::String SxTextPropertyComponent::getText() const
{
    return value.toString();
}

void SxTextPropertyComponent::refresh()
{
    label->setText(getText(), juce::dontSendNotification);
}

// Updates the label only; the row's own listeners are called from setText alone.
void SxTextPropertyComponent::valueChanged(juce::Value&)
{
    refresh();
}

void SxTextPropertyComponent::textWasEdited()
{
    const auto newText = label->getText();
    if (getText() != newText)
        setText(newText);
}
