#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's file dialog box, passing the keyboard focus it is given on
// to the browser's file name box: typing goes into the name, and Return acts
// on the typed name (the framework's box keeps the focus itself, where typing
// does nothing and Return presses the action button).
class SxFileChooserDialogBox : public juce::FileChooserDialogBox
{
public:
    SxFileChooserDialogBox(const juce::String& title, juce::FileBrowserComponent& browser, bool warnAboutOverwriting);

    // The browser's file name box; null when it has none.
    static juce::TextEditor* findFileNameBox(juce::FileBrowserComponent& browser);

    void focusGained(juce::Component::FocusChangeType cause) override;

private:
    juce::FileBrowserComponent& browser;
};
