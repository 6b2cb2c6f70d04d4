#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxColorComponent;
class SxLabel;
class SxNewProjectWizard;

// A number box of the new project wizard: shows its value as a label and,
// when clicked, a four-character editor that takes digits, "+" and "-".
// Return or a loss of focus commits the text and tells the callback, except
// when the focus went to a size preset (the wizard's preset-clicked flag). A
// committed value below 1 is refused: the box shows its previous value again
// and tells nobody.
class SxNewProjectTextBoxItem : public SxComponent, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    SxNewProjectTextBoxItem(const juce::String& text, SxControlChangedCallback* callback);

    // Set by the wizard right after construction; not owned.
    SxNewProjectWizard* ownerWizard = nullptr;

    virtual void ignoreButtonClick(juce::Button*) {}
    virtual void buildControls();

    // Starts editing: the highlight and the focused editor holding the label's text.
    void startEditing();
    bool isEditing() const noexcept { return editing; }
    // The committed value.
    const juce::String& getText() const noexcept { return text; }
    // Shows a value without reporting it.
    void setText(const juce::String& newText);

    SxLabel* getLabel() const noexcept { return label; }
    juce::TextEditor* getEditor() const noexcept { return editor; }
    SxColorComponent* getHighlight() const noexcept { return highlight; }

    void buttonClicked(juce::Button* button) override { ignoreButtonClick(button); }
    void mouseUp(const juce::MouseEvent& event) override;
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override {}
    void textEditorFocusLost(juce::TextEditor&) override;

    static constexpr int maximumCharacters = 4;
    static constexpr const char* acceptedCharacters = "0123456789+-";

private:
    // Ends editing; reports the editor's text when asked and it is a size.
    void finishEditing(bool report);

    SxControlChangedCallback* callback;
    juce::String text;
    bool editing = false;
    SxColorComponent* background = nullptr;
    SxColorComponent* highlight = nullptr;
    SxLabel* label = nullptr;
    juce::TextEditor* editor = nullptr;
};
