#pragma once

#include "extras/wizards/GenericImageList.h"

// An image list in which each thumbnail click toggles the item's key in the
// selected keys (in the order they were selected), without moving the
// highlight, closing the panel or telling anybody; the owner reads the keys.
// It has no auto-close box.
class MultiSelectionImageList : public GenericImageList
{
public:
    // The first text is not used.
    MultiSelectionImageList(const juce::String& unused, bool fullWindow, bool inCallOut, const juce::String& boundsText);

    juce::StringArray selectedKeys;

    void buttonClicked(juce::Button* button) override;
    void cancelList() override { closeList(); }
    void buildList(bool contentOnly) override;
};
