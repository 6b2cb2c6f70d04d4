#pragma once

#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxPanelComponent.h"

class SxFrame;
class SxNamingDialog;
class SxRoundRectangleButton;
class SxTextEditSimpleDialog;

// Told the name typed into a naming dialog, on a later turn of the message
// loop than the press that closed it.
class SxNamingDialogCallback
{
public:
    virtual void nameChosen(const juce::String& name, SxNamingDialog* dialog) { juce::ignoreUnused(name, dialog); }
    // The same for the text-edit dialog, told at once when Ok is pressed.
    virtual void nameChosen(const juce::String& text, SxTextEditSimpleDialog* dialog)
    {
        juce::ignoreUnused(text, dialog);
    }

protected:
    ~SxNamingDialogCallback() = default;
};

// Hands the chosen name over and deletes the dialog. The dialog may be gone
// by then (the frame closed first): then nothing is delivered.
class SxNameDialogPassMessage : public juce::CallbackMessage
{
public:
    SxNameDialogPassMessage(SxNamingDialog* dialog, const juce::String& name);

    void messageCallback() override;

private:
    juce::Component::SafePointer<SxNamingDialog> dialog;
    juce::String name;
};

// A 400 x 150 dialog that drops down from the frame's top edge and asks for
// a name of at most 20 letters, digits, "_", "-" and spaces. Ok (or Return)
// and Cancel (or Escape) slide it back up; Ok then delivers the name.
class SxNamingDialog : public SxDialogPanelComponent, public juce::Button::Listener, public juce::ChangeListener
{
public:
    SxNamingDialog(const juce::String& componentName, SxNamingDialogCallback* callback, const juce::String& prompt);
    ~SxNamingDialog() override;

    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    bool keyPressed(const juce::KeyPress& key) override;

    SxNamingDialogCallback* getCallback() const noexcept { return callback; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    juce::TextEditor* getNameBox() const noexcept { return nameBox; }
    juce::Button* getOkButton() const noexcept { return okButton; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }

    static constexpr int dropMs = 450;
    static constexpr int slideUpMs = 400;
    static constexpr int maximumNameLength = 20;
    static const char* allowedCharacters();

private:
    SxNamingDialogCallback* callback = nullptr;
    EaseComponentAnimator animator;
    juce::TextEditor* nameBox = nullptr;
    juce::Button* okButton = nullptr;
    juce::Button* cancelButton = nullptr;
    juce::Button* clickedButton = nullptr;
};

// The drop-down dialogs' shared layout and motion.

// Names the dialog, adds it to the frame just above its top edge, centred,
// at the given size, and builds the untitled panel chrome.
void placeDropDownDialog(SxDialogPanelComponent& dialog, const juce::String& componentName, int width, int height);
// The same on the given frame (none: the dialog is placed without a parent).
void placeDropDownDialog(SxFrame* frame, SxDialogPanelComponent& dialog, const juce::String& componentName,
                         int width, int height);
// The 190 x 23 prompt label ("savePresetLabel"), centred across the dialog
// at the given fraction of its height.
juce::Label* addDialogPromptLabel(juce::Component& dialog, const juce::String& text, float centreYFraction);
// Drops the dialog to 24 px above its rest place (so its top edge hides
// under the frame's), makes it the frame's modal panel and focuses the box.
void dropDialogDown(juce::Component& dialog, EaseComponentAnimator& animator, int durationMs,
                    juce::Component* focusedBox);
// The same with the given frame (none: no modal state is entered).
void dropDialogDown(SxFrame* frame, juce::Component& dialog, EaseComponentAnimator& animator,
                    int durationMs, juce::Component* focusedBox);
// Slides the dialog up out of view.
void slideDialogUp(juce::Component& dialog, EaseComponentAnimator& animator, int durationMs);
// Deletes the dialog on a later loop turn (its animator may still be
// broadcasting), unless it is gone by then.
void deleteDialogLater(juce::Component& dialog);

// Adds the drop-down dialogs' "Ok" and "Cancel" buttons (turquoise and grey,
// 71 x 22, side by side about the centre) at the row y, reporting to listener.
// Escape presses Cancel and Return presses Ok, through the listener; false
// for any other key.
bool pressDialogButtonForKey(const juce::KeyPress& key, juce::Button::Listener& listener, juce::Button* ok,
                             juce::Button* cancel);

void addDialogOkAndCancelButtons(juce::Component& dialog, juce::Button::Listener* listener, const juce::String& okName,
                                 const juce::String& cancelName, int y, juce::Button*& ok, juce::Button*& cancel);
