#pragma once

#include "core/SxGeometry.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/strokes/SxWaitingMaskDabs.h"

class SxImageAlphaByte;
class SxTool;

// How a mask brush reaches the owner of the mask it paints. The defaults
// suit an owner without a mask of its own.
class SxBrushToolCallback
{
public:
    virtual ~SxBrushToolCallback() = default;

    // The mask to paint into, or null.
    virtual SxImageAlphaByte* getMaskImage() { return nullptr; }
    // Held while the mask is painted. While another thread holds it (a render
    // reading the mask) the brushes' dabs wait in getWaitingDabs().
    virtual const juce::CriticalSection& getMaskLock() { return gpuRenderLock; }
    // Maps an image-space point into mask space.
    virtual SxPoint mapPoint(const SxPoint& point) { return point; }
    // Distance between dabs along a stroke for a stamp of the given width.
    virtual float getDabSpacing(float stampWidth) { return stampWidth * 0.125f; }
    // Told when a stroke of the brush tool ends.
    virtual void strokeEnded(SxTool* tool) { (void) tool; }

    // Dabs made while the mask lock was held elsewhere, oldest first; used on
    // the message thread only. An owner whose mask is replaced clears them.
    SxWaitingMaskDabs& getWaitingDabs() noexcept { return waitingDabs; }
    // Places the waiting dabs when the mask lock can be had at once (the
    // caller may hold it already); they go when there is no mask to take
    // them. Answers the rectangle they touched, SxRect::emptyStart when none
    // were placed.
    SxRect placeWaitingDabs();

private:
    SxWaitingMaskDabs waitingDabs;
};
