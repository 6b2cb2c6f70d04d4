#pragma once

#include "core/SxGeometry.h"

class ColorHistoryAddon;
class LayerCallback;
class SxSettingsFile;
class SxTool;

// What a layer's add-on asks of the frame it works in, handed to the add-on
// when it is built. RegisteredAddonFrame answers for whichever frame is
// registered, for add-ons built without a frame of their own.
class AddonFrame
{
public:
    // Null when there is no settings file or no colour history.
    virtual SxSettingsFile* getMainSettings() = 0;
    virtual ColorHistoryAddon* getColorHistory() = 0;
    // True when the tool strip shows the selected layer's tools.
    virtual bool usesToolTabBar() const = 0;
    // True in the touch host kinds.
    virtual bool servesTouchHost() const = 0;
    // Renders the stack for the rectangle (image coordinates, inclusive) on
    // the calling thread and repaints it.
    virtual void renderRegion(const SxRect& rect, bool quick) = 0;
    // Makes the tool the canvas's current tool; null leaves none.
    virtual void setCurrentTool(SxTool* tool) = 0;
    // The callback of a layer that has none of its own; null without a frame.
    virtual LayerCallback* getFrameLayerCallback() = 0;

protected:
    ~AddonFrame() = default;
};
