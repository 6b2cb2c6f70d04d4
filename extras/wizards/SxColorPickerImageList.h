#pragma once

#include "extras/wizards/GenericImageList.h"

#include <cstdint>

class SxLabelColorPicker;

// An image list with a colour picker above its thumbnails. The picker is made
// with the list's content and lives until that content is destroyed; it edits
// the owner's colour and re-reads it whenever the panel opens. A cancelled
// panel and its Close button report the current index as well.
class SxColorPickerImageList : public GenericImageList
{
public:
    // The first text is not used.
    SxColorPickerImageList(const juce::String& unused, const juce::String& colourCaption, uint32_t* colourValue,
                           bool fullWindow, bool inCallOut, const juce::String& boundsText);

    juce::String colourCaption;
    // Not owned.
    uint32_t* colourValue = nullptr;
    // The picker while the list's content exists; null otherwise.
    SxLabelColorPicker* colorPicker = nullptr;

    void buttonClicked(juce::Button* button) override;
    void controlChanged(juce::Component* control) override;
    void cancelList() override;
    void buildList(bool contentOnly) override;
    void destroyContent() override;
};
