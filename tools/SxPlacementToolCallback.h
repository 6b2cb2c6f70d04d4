#pragma once

#include "core/SxGeometry.h"
#include "core/SxPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SxToolCanvas;
class SxPlacementTool;

// The placements an owner hands to its placement tool, bottom first, top last.
using SxPlacementList = std::vector<SxPlacement*>;

// The owner of the placements a placement tool edits. The tool asks for the
// list on every request and edits the placements in place; the owner keeps
// the list unchanged between a press and its release and during a nudge
// burst, except in deleteSelected and the three button operations, after
// which the tool reads the list again. Only getPlacements must be given.
class SxPlacementToolCallback
{
public:
    // before is the placement as last reported; final is set once a drag or
    // a nudge burst has ended.
    virtual void placementChanged(SxPlacementTool* tool, SxPlacement* placement, SxPlacement before, bool final)
    {
        juce::ignoreUnused(tool, placement, before, final);
    }
    virtual SxPlacementList getPlacements(SxPlacementTool* tool) = 0;
    // The one selected placement, or null for none or several.
    virtual void placementSelected(SxPlacementTool* tool, SxPlacement* placement) { juce::ignoreUnused(tool, placement); }
    // False: drag steps only repaint the canvas instead of rendering the region.
    virtual bool wantsLiveRender(SxPlacementTool* tool)
    {
        juce::ignoreUnused(tool);
        return true;
    }
    // Painted last, over the tool's frames and handles.
    virtual void paintPlacements(SxPlacementTool* tool, juce::Graphics& g, SxToolCanvas* canvas)
    {
        juce::ignoreUnused(tool, g, canvas);
    }
    // Delete or Backspace; the owner may free placements here.
    virtual void deleteSelected(SxPlacementTool* tool) { juce::ignoreUnused(tool); }
    virtual void editButtonClicked(SxPlacementTool* tool, SxPlacement* placement, int code)
    {
        juce::ignoreUnused(tool, placement, code);
    }
    // placement is null when the group's button was clicked.
    virtual void closeButtonClicked(SxPlacementTool* tool, SxPlacement* placement, int code)
    {
        juce::ignoreUnused(tool, placement, code);
    }
    virtual void cloneButtonClicked(SxPlacementTool* tool, SxPlacement* placement, int code)
    {
        juce::ignoreUnused(tool, placement, code);
    }
    // The smallest width and height, in image pixels, that an edge drag leaves.
    virtual SxPoint getMinimumSize() { return { 50.0f, 50.0f, 1.0f }; }

protected:
    ~SxPlacementToolCallback() = default;
};
