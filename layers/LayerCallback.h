#pragma once

class SxImageRgbaBytes;
class SxTool;

// How a layer reaches the frame that shows it. Handed to every layer of the
// frame's stack; never owned by the layer.
class LayerCallback
{
public:
    virtual ~LayerCallback() = default;

    // The fitted working image, or null before a photo is open.
    virtual SxImageRgbaBytes* getWorkingImage() { return nullptr; }
    // The full-size source image as opened, or null.
    virtual SxImageRgbaBytes* getSourceImage() { return nullptr; }
    virtual void repaintCanvas() {}
    // Takes an undo snapshot of the current state.
    virtual void pushUndoState() {}
    // Makes the tool the canvas's current tool (deactivating the previous
    // one), or leaves no current tool when given null.
    virtual void setCurrentTool(SxTool* tool) { (void) tool; }
};
