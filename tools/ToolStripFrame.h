#pragma once

#include <juce_core/juce_core.h>

class SxTool;

// What the tool bars ask of the frame they sit in, handed to them when they
// are built. RegisteredToolStripFrame answers for whichever frame is
// registered, for bars built without a frame of their own.
class ToolStripFrame
{
public:
    // The frame's own canvas tools, in their order; none without a frame.
    virtual juce::Array<SxTool*> getFrameTools() = 0;
    // The frame's pan tool; null without one.
    virtual SxTool* getPanButton() = 0;
    // Makes the tool the canvas's current tool; null leaves none.
    virtual void setCurrentTool(SxTool* tool) = 0;

protected:
    ~ToolStripFrame() = default;
};
