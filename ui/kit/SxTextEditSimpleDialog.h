#pragma once

#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxNamingDialog.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxScroller.h"

#include <memory>

// A 400 x 200 drop-down dialog for editing a text item, optionally over
// several lines. Ok hands the text to the callback at once; Ok and Cancel
// slide the dialog up, and it deletes itself once the slide has ended.
class SxTextEditSimpleDialog : public SxDialogPanelComponent,
                               public juce::Button::Listener,
                               public juce::ChangeListener
{
public:
    SxTextEditSimpleDialog(const juce::String& componentName, SxNamingDialogCallback* callback,
                           const juce::String& initialText, const juce::Font& font, bool multiLine);
    ~SxTextEditSimpleDialog() override;

    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    juce::TextEditor* getTextBox() const noexcept { return textBox; }
    juce::Button* getOkButton() const noexcept { return okButton; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }

    static constexpr int dropMs = 450;
    static constexpr int slideUpMs = 400;

private:
    SxNamingDialogCallback* callback = nullptr;
    EaseComponentAnimator animator;
    // The text box's scroll-bar look; outlives the text box.
    std::unique_ptr<SxScrollerLookAndFeel> textBoxLook;
    juce::TextEditor* textBox = nullptr;
    juce::Button* okButton = nullptr;
    juce::Button* cancelButton = nullptr;
    juce::Button* clickedButton = nullptr;
    bool finished = false;
};
