#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;
class Layer;
class SxTool;

// The frame's own canvas tools (the pan tool "panTool") and the frame's key
// handling: keys reach the active layer first, then the current tool; Tab
// hides the panels and the space bar holds the pan tool.
//
// Tool changes go through the frame's setCurrentTool, so a frame that
// overrides it hears the space bar's switches too.
class FrameTools
{
public:
    explicit FrameTools(GenericAppComponent& frame);
    ~FrameTools();

    FrameTools(const FrameTools&) = delete;
    FrameTools& operator=(const FrameTools&) = delete;

    void buildPanTool();
    // The pan tool, the tool a layer falls back to; null before the UI exists.
    SxTool* getPanButton() const noexcept { return panTool; }
    // The canvas tools the frame owns, in the order it made them; the tool
    // strip shows them before the selected layer's. The pan tool when there
    // is one.
    juce::Array<SxTool*> getFrameTools();

    void setCurrentTool(SxTool* tool);
    SxTool* getCurrentTool() const noexcept { return currentTool; }
    // The stack's selected layer in layers mode, else the effect layer.
    Layer* getActiveLayer() const;

    bool keyPressed(const juce::KeyPress& key);
    bool keyStateChanged(bool isKeyDown);

    // Components the frame itself holds; their own children belong to them.
    // The frame's own canvas tools (the pan tool), as components.
    juce::OwnedArray<juce::Component> ownedFrameTools;
    SxTool* currentTool = nullptr;
    SxTool* panTool = nullptr;
    SxTool* toolBeforeSpaceBar = nullptr;
    bool spaceBarSwitched = false;
    // Tab as the last key-state change saw it: a press toggles the panels on
    // its way down only, not again with its repeats or other keys held with it.
    bool tabKeyHeld = false;

private:
    // A key's change reaches the active layer first, then the current tool.
    void passKeyStateToLayerAndTool(bool isKeyDown);

    GenericAppComponent& frame;
};
