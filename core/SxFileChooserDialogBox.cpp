/*
 * Runs a JUCE file browser in a modal dialog box and returns the picked file. The static call
 * builds filter, browser and box as locals, lets the caller's hook change the last two, then
 * blocks until the box closes. When the box gains focus, it passes it on to the browser's text
 * box.
 */
#include "core/SxFileChooserDialogBox.h"

SxFileChooserDialogBox::SxFileChooserDialogBox(const juce::String& title, juce::FileBrowserComponent& shownBrowser,
                                               bool warnAboutOverwriting)
    : juce::FileChooserDialogBox(title, {}, shownBrowser, warnAboutOverwriting,
                                 shownBrowser.findColour(juce::AlertWindow::backgroundColourId)),
      browser(shownBrowser)
{
}

juce::File SxFileChooserDialogBox::chooseFile(const juce::String& title, const juce::File& start,
                                              const juce::String& filePatterns, int browserFlags,
                                              const Preparation& prepare)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    // Declared before the browser, which keeps a pointer to it, so that it is destroyed after the
    // browser.
    const juce::WildcardFileFilter filter(filePatterns.containsNonWhitespaceChars() ? filePatterns : "*", {}, {});
    juce::FileBrowserComponent browser(browserFlags, start, &filter, nullptr);
    const bool warnAboutOverwriting = (browserFlags & juce::FileBrowserComponent::warnAboutOverwriting) != 0;
    SxFileChooserDialogBox box(title, browser, warnAboutOverwriting);
    if (prepare)
        prepare(browser, box);
    // A confirmed box with nothing selected falls through to File(), just like a cancelled one.
    if (box.show() && browser.getNumSelectedFiles() > 0)
        return browser.getSelectedFile(0);
#else
    juce::ignoreUnused(title, start, filePatterns, browserFlags, prepare);
#endif
    return {};
}

juce::TextEditor* SxFileChooserDialogBox::findFileNameBox(juce::FileBrowserComponent& browser)
{
    // Searches direct children only; the first text editor found wins.
    for (auto* child : browser.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*>(child))
            return editor;
    return nullptr;
}

void SxFileChooserDialogBox::focusGained(juce::Component::FocusChangeType cause)
{
    juce::FileChooserDialogBox::focusGained(cause);
    // JUCE expects a component to be showing when it grabs the focus.
    if (auto* nameBox = findFileNameBox(browser); nameBox != nullptr && nameBox->isShowing())
        nameBox->grabKeyboardFocus();
}
