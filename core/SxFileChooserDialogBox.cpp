#include "core/SxFileChooserDialogBox.h"

SxFileChooserDialogBox::SxFileChooserDialogBox(const juce::String& title, juce::FileBrowserComponent& shownBrowser,
                                               bool warnAboutOverwriting)
    : juce::FileChooserDialogBox(title, {}, shownBrowser, warnAboutOverwriting,
                                 shownBrowser.findColour(juce::AlertWindow::backgroundColourId)),
      browser(shownBrowser)
{
}

juce::TextEditor* SxFileChooserDialogBox::findFileNameBox(juce::FileBrowserComponent& browser)
{
    for (auto* child : browser.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*>(child))
            return editor;
    return nullptr;
}

void SxFileChooserDialogBox::focusGained(juce::Component::FocusChangeType cause)
{
    juce::FileChooserDialogBox::focusGained(cause);
    if (auto* nameBox = findFileNameBox(browser); nameBox != nullptr && nameBox->isShowing())
        nameBox->grabKeyboardFocus();
}
