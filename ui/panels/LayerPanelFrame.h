#pragma once

// What the layers panel and its rows ask of the frame beyond the panel's
// delegate and the frame's layer callback.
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
};
