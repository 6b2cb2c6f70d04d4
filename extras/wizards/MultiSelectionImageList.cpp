/*
 * Turns the single-choice list into a toggle list: thumbnail clicks edit selectedKeys, other
 * buttons keep the base behaviour.
 */
#include "extras/wizards/MultiSelectionImageList.h"

#include "ui/kit/SxCheckbox.h"

MultiSelectionImageList::MultiSelectionImageList(const juce::String&, bool isFullWindow, bool isInCallOut,
                                                 const juce::String& bounds)
    : GenericImageList(isFullWindow, isInCallOut, bounds, false)
{
}

void MultiSelectionImageList::buttonClicked(juce::Button* button)
{
    const int index = thumbnails.indexOf(button);
    if (index < 0)
    {
        GenericImageList::buttonClicked(button);
        return;
    }
    const auto key = itemKeys[index];
    // Clicking a, b, then a again leaves only b; a further click on a gives b, a.
    if (selectedKeys.contains(key))
        selectedKeys.removeString(key);
    else
        selectedKeys.add(key);
}

void MultiSelectionImageList::buildList(bool)
{
    // The argument is ignored, so each build is requested with contentOnly false.
    GenericImageList::buildList(false);
    if (autoCloseCheckbox != nullptr)
    {
        if (auto* parent = autoCloseCheckbox->getParentComponent())
            parent->removeChildComponent(autoCloseCheckbox);
        delete autoCloseCheckbox;
        // Cleared so that getAutoCloseCheckbox() does not return the deleted box.
        autoCloseCheckbox = nullptr;
    }
}
