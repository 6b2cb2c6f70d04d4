#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class AddonCallback;
class SxTool;

// Watches the tools an add-on lists with its layer while their buttons sit on
// a component that deletes its children (a tool row in the effect's column):
// a watched tool deleted that way leaves the layer's tool list at once, so
// the layer never keeps a freed tool.
class AddonToolDeletionWatch : private juce::ComponentListener
{
public:
    explicit AddonToolDeletionWatch(AddonCallback& watchingAddon) : addon(watchingAddon) {}
    ~AddonToolDeletionWatch() override;

    void watch(SxTool& tool);
    // For a tool the add-on deletes itself.
    void stopWatching(SxTool& tool);

private:
    // Called from the tool's own destructor: the tool is matched by address,
    // as its tool part is already gone.
    void componentBeingDeleted(juce::Component& component) override;
    void forget(juce::Component* component);

    AddonCallback& addon;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;

    JUCE_DECLARE_NON_COPYABLE(AddonToolDeletionWatch)
};
