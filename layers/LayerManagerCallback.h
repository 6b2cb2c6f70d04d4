#pragma once

struct SxRect;

// How a layer stack asks its owner (the frame) to render.
class LayerManagerCallback
{
public:
    virtual ~LayerManagerCallback() = default;

    // A preview render of the region (the whole image when null); showBusy
    // goes to the owner's busy overlay.
    virtual void requestStackRender(bool showBusy, const SxRect* region) = 0;
    // As requestStackRender, unless the owner renders on demand only.
    virtual void stackChanged(bool showBusy, const SxRect* region) = 0;
    // The base image's longer side / 1024, or 1.0 without a source image.
    virtual float getRenderScale() = 0;
    virtual void selectionChanged() {}
};
