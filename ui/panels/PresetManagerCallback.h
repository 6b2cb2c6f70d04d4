#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the preset strip asks of the frame. Every operation has a default that
// does nothing, so a frame answers only what it supports.
class PresetManagerCallback
{
public:
    virtual ~PresetManagerCallback() = default;

    virtual bool isPreviewRendering() const { return false; }
    // A thumbnail was clicked while a photo is open: load and apply it.
    virtual void presetChosen(const juce::File& file) { juce::ignoreUnused(file); }
    // The strip deleted the preset file.
    virtual void presetDeleted(const juce::File& file) { juce::ignoreUnused(file); }
    virtual void randomizeEffect() {}
    // Makes the current group's effect at that index the current effect.
    virtual void effectChosen(int effectIndex) { juce::ignoreUnused(effectIndex); }
    virtual juce::Array<juce::Image> getGroupIcons() { return {}; }
    virtual juce::StringArray getGroupNames() { return {}; }
    virtual void selectGroup(int groupIndex, int effectIndex, bool notify)
    {
        juce::ignoreUnused(groupIndex, effectIndex, notify);
    }
    virtual void selectGroupByName(const juce::String& name, int effectIndex, bool notify)
    {
        juce::ignoreUnused(name, effectIndex, notify);
    }
    virtual void presetCategoryChanged() {}
};
