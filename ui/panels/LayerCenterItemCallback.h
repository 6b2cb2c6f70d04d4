#pragma once

#include <juce_core/juce_core.h>

// Told the new text when the name of a layer row has been edited.
class LayerCenterItemCallback
{
public:
    virtual ~LayerCenterItemCallback() = default;

    virtual void layerNameEdited(const juce::String& text) = 0;
};
