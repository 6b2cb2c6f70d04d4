#pragma once

class LayerCallback;

namespace juce
{
    class Component;
}

// What the layers panel and its rows ask of the frame beyond the panel's
// delegate, handed to the panel when it is built. RegisteredLayerPanelFrame
// answers for whichever frame is registered, for a panel built without a
// frame of its own.
class LayerPanelFrame
{
public:
    virtual ~LayerPanelFrame() = default;

    // The next busy overlay of a render is left out (a render that only
    // blends cached layer images).
    virtual void suppressNextBusyOverlay() = 0;
    // Clears the layers back to the defaults for the open photo, as for a
    // fresh project.
    virtual void resetLayersToDefaults() = 0;
    // The callback of a layer that has none of its own; null without a frame.
    virtual LayerCallback* getFrameLayerCallback() = 0;
    // The largest number of layers above the base; -1 for no limit.
    virtual int getMaxLayerCount() const = 0;
    // The canvas, which takes the keyboard focus back after a panel command;
    // null without one.
    virtual juce::Component* getCanvasComponent() = 0;
    // The component the panel's call-out menus sit in; null without one.
    virtual juce::Component* getPopupParent() = 0;
    virtual void enterPanelModalState(juce::Component* component, bool panelModal) = 0;
    virtual void exitPanelModalState(juce::Component* component) = 0;
};
