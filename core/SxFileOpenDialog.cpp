#include "core/SxFileOpenDialog.h"

#include "core/SxFileChooserDialogBox.h"

namespace
{
    // What a typed path names, from the browser's folder. A bare name is
    // left alone: the framework already opens it as a double click would.
    juce::File fileNamedByTypedPath(const juce::FileBrowserComponent& browser, const juce::String& typed)
    {
        if (! typed.containsChar(juce::File::getSeparatorChar()))
            return {};
        return browser.getRoot().getChildFile(typed);
    }
}

void SxFileOpenDialog::openTypedFilesOnReturn(juce::FileBrowserComponent& browser, juce::FileChooserDialogBox& box)
{
    auto* nameBox = SxFileChooserDialogBox::findFileNameBox(browser);
    if (nameBox == nullptr)
        return;

    auto frameworkReturn = nameBox->onReturnKey;
    nameBox->onReturnKey = [&browser, &box, nameBox, frameworkReturn] {
        const auto named = fileNamedByTypedPath(browser, nameBox->getText());
        // Moves to the folder typed, or to the named file's folder with the
        // file chosen.
        if (frameworkReturn)
            frameworkReturn();
        // Then closed as its Open button would close it.
        if (named.existsAsFile() && named.hasReadAccess() && browser.getSelectedFile(0) == named)
            box.exitModalState(1);
    };
}

juce::File SxFileOpenDialog::chooseFile(const juce::String& title, const juce::File& start,
                                        const juce::String& filePatterns)
{
    return SxFileChooserDialogBox::chooseFile(title, start, filePatterns,
                                              juce::FileBrowserComponent::openMode
                                                  | juce::FileBrowserComponent::canSelectFiles,
                                              openTypedFilesOnReturn);
}
