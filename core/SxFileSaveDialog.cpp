#include "core/SxFileSaveDialog.h"

#include "core/SxFileChooserDialogBox.h"

juce::File SxFileSaveDialog::chooseFile(const juce::String& title, const juce::File& suggested,
                                        const juce::String& filePatterns)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    const juce::WildcardFileFilter filter(filePatterns.containsNonWhitespaceChars() ? filePatterns : "*", {}, {});
    juce::FileBrowserComponent browser(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                           | juce::FileBrowserComponent::warnAboutOverwriting,
                                       suggested, &filter, nullptr);
    SxFileChooserDialogBox box(title, browser, true);
    if (box.show() && browser.getNumSelectedFiles() > 0)
        return browser.getSelectedFile(0);
#else
    juce::ignoreUnused(title, suggested, filePatterns);
#endif
    return {};
}
