#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's own dialog for saving one file (a file browser in a dialog
// box, as the framework's file chooser shows it when the desktop has no
// native one), with the keyboard focus in the file name box: a typed name and
// Return save under that name. An existing file is replaced only after the
// framework's question.
namespace SxFileSaveDialog
{
    // Runs the dialog modally in the suggested file's folder with its name
    // filled in (File(): the working folder, no name), listing the files that
    // match the patterns ("*.jpg;*.png"). The chosen file, or File() when
    // cancelled.
    juce::File chooseFile(const juce::String& title, const juce::File& suggested, const juce::String& filePatterns);
}
