#pragma once

#include "ui/panels/SxEffectGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;
class Layer;

// The frame's effect groups and the current effect: the groups the product
// frame adds at start-up, the current group (stored as "LastCategory"), the
// placing of a group's effect on the stack and the effect panel's pages for
// the layer on show.
//
// The frame's hooks of these roads forward here; the bodies call the frame's
// hooks in turn, so a frame that overrides one (a group choice, the switch,
// the render) is heard on every road.
class FrameEffectGroups
{
public:
    explicit FrameEffectGroups(GenericAppComponent& frame);
    ~FrameEffectGroups();

    FrameEffectGroups(const FrameEffectGroups&) = delete;
    FrameEffectGroups& operator=(const FrameEffectGroups&) = delete;

    // --- The groups ---
    // Adds an effect group of the given effects; it becomes the current one.
    void addEffectGroup(const juce::String& name, const juce::Image& icon, const juce::Array<Layer*>& effects);
    juce::String getCurrentGroupName();
    juce::Image getCurrentGroupIcon();
    int getCurrentGroupIndex() const noexcept { return currentGroup; }
    const juce::OwnedArray<SxEffectGroup>& getPresetCategories() const noexcept { return groups; }
    // The record of the current group; null when there is none.
    SxEffectGroup* getCurrentPresetCategory();
    juce::Array<juce::Image> getGroupIcons();
    juce::StringArray getGroupNames();
    // Clamps the group index into range, stores it as "LastCategory" and
    // switches to the effect of that group.
    void selectGroup(int groupIndex, int effectIndex, bool notify);
    // The first group of that name (ignoring case), else group 0.
    void selectGroupByName(const juce::String& name, int effectIndex, bool notify);
    void presetCategoryChanged();

    // --- The current effect ---
    void setEffectLayer(Layer* effect, bool notify);
    void switchEffect(int effectIndex, bool notify);
    // A uniformly random index into the current group's effects; 0 when the
    // group has none.
    int randomEffectIndex();
    void randomStyle();
    void resetEffect();

    // --- The effect panel's pages ---
    void rebuildEffectPanelFor(Layer* layer);
    // Drops the effect panel's pages before the effects go.
    void detachEffectPages();

    juce::OwnedArray<SxEffectGroup> groups;
    int currentGroup = 0;

private:
    GenericAppComponent& frame;
};
