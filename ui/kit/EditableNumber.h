#pragma once

#include "ui/kit/EditableNumberCallback.h"
#include "ui/kit/SxComponent.h"

class SxColorComponent;
class SxLabel;

// A small number that turns into a text box on a click: at most four of
// "0123456789+-", committed by Return or by losing the focus, and reported
// to the owner with its value clamped to the limits (-100..100 at first).
class EditableNumber : public SxComponent, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    // The owner is not owned and may be null.
    EditableNumber(const juce::String& text, EditableNumberCallback* owner);
    ~EditableNumber() override;

    // Stored as integers, truncated.
    virtual void setLimits(double minimum, double maximum);
    // Called for any click of a button the box listens to; nothing here.
    virtual void buttonAction() {}
    // The editor's text as a decimal integer (a leading sign allowed, reading
    // stops at the first other character, no digits is 0), clamped to the limits.
    virtual int getValue() const;

    // Shows the text without telling anybody; while editing only the label
    // takes it.
    void setText(const juce::String& text);
    juce::String getText() const { return currentText; }
    int getLowerLimit() const noexcept { return lowerLimit; }
    int getUpperLimit() const noexcept { return upperLimit; }
    bool isEditing() const noexcept { return editing; }
    void setBackgroundVisible(bool shouldBeVisible);
    bool isBackgroundVisible() const;

    SxLabel* getLabel() const noexcept { return label; }
    juce::TextEditor* getEditor() const noexcept { return editor; }

    void mouseUp(const juce::MouseEvent& event) override;
    void buttonClicked(juce::Button*) override { buttonAction(); }
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    static constexpr int maximumLength = 4;

protected:
    void beginEditing();

private:
    enum class Commit
    {
        byReturn,
        byFocusLoss
    };
    void endEditing(Commit how);

    SxColorComponent* background = nullptr;
    SxColorComponent* editBackdrop = nullptr;
    SxLabel* label = nullptr;
    juce::TextEditor* editor = nullptr;
    EditableNumberCallback* owner = nullptr;
    juce::String currentText;
    int lowerLimit = -100;
    int upperLimit = 100;
    bool editing = false;
};

// A number box the user cannot edit: its text changes only through its owner.
class NonEditableNumber : public EditableNumber
{
public:
    NonEditableNumber(const juce::String& text, EditableNumberCallback* owner) : EditableNumber(text, owner) {}

    void mouseUp(const juce::MouseEvent&) override {}
};
