/*
 * Runs the shared chooser box in save mode, without a preparation hook.
 */
#include "core/SxFileSaveDialog.h"

#include "core/SxFileChooserDialogBox.h"

juce::File SxFileSaveDialog::chooseFile(const juce::String& title, const juce::File& suggested,
                                        const juce::String& filePatterns)
{
    // The overwriting flag has to be among these: chooseFile reads it back from them to decide
    // whether the box asks before replacing a file.
    return SxFileChooserDialogBox::chooseFile(title, suggested, filePatterns,
                                              juce::FileBrowserComponent::saveMode
                                                  | juce::FileBrowserComponent::canSelectFiles
                                                  | juce::FileBrowserComponent::warnAboutOverwriting);
}
