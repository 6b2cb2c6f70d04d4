#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The framework's file dialog box, passing the keyboard focus it is given on
// to the browser's file name box: typing goes into the name, and Return acts
// on the typed name (the framework's box keeps the focus itself, where typing
// does nothing and Return presses the action button).
class SxFileChooserDialogBox : public juce::FileChooserDialogBox
{
public:
    SxFileChooserDialogBox(const juce::String& title, juce::FileBrowserComponent& browser, bool warnAboutOverwriting);

    using Preparation = std::function<void(juce::FileBrowserComponent& browser, juce::FileChooserDialogBox& box)>;

    // Runs a browser with these flags (juce::FileBrowserComponent's) in a box
    // of this kind modally, from the start file or folder (File(): the
    // working folder), listing the files that match the patterns ("*.jpg;*.png"; none
    // given: every file). The box asks before an existing file is replaced
    // when the flags warn about overwriting. prepare, when given, sees the
    // browser and the box before the run. The chosen file, or File() when
    // cancelled.
    static juce::File chooseFile(const juce::String& title, const juce::File& start, const juce::String& filePatterns,
                                 int browserFlags, const Preparation& prepare = {});

    // The browser's file name box; null when it has none.
    static juce::TextEditor* findFileNameBox(juce::FileBrowserComponent& browser);

    void focusGained(juce::Component::FocusChangeType cause) override;

private:
    juce::FileBrowserComponent& browser;
};
