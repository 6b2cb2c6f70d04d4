#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's own dialog for opening one file (a file browser in a dialog
// box, as the framework's file chooser shows it when the desktop has no
// native one), with one difference: a path typed into the file name box and
// confirmed with Return opens the file it names when that is a readable file.
// A typed folder is moved to and a path to nothing leaves the dialog open,
// as in the framework's dialog. The keyboard focus is in the name box.
namespace SxFileOpenDialog
{
    // Runs the dialog modally from the start file or folder (File(): the
    // working folder), listing the files that match the patterns
    // ("*.jpg;*.png"). The chosen file, or File() when cancelled.
    juce::File chooseFile(const juce::String& title, const juce::File& start, const juce::String& filePatterns);

    // Gives the browser's file name box the Return handling above: the box
    // leaves its modal state with 1 (its Open button's result) and the named
    // file as the browser's choice. Both must outlive the box's modal run.
    void openTypedFilesOnReturn(juce::FileBrowserComponent& browser, juce::FileChooserDialogBox& box);
}
