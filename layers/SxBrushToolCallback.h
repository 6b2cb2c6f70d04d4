#pragma once

#include "core/SxGeometry.h"
#include "gpu/GPUImageOpenGLESContext.h"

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
    // Held while the mask is painted; a dab is dropped while another thread
    // holds it (a render reading the mask).
    virtual const juce::CriticalSection& getMaskLock() { return gpuRenderLock; }
    // Maps an image-space point into mask space.
    virtual SxPoint mapPoint(const SxPoint& point) { return point; }
    // Distance between dabs along a stroke for a stamp of the given width.
    virtual float getDabSpacing(float stampWidth) { return stampWidth * 0.125f; }
    // Told when a stroke of the brush tool ends.
    virtual void strokeEnded(SxTool* tool) { (void) tool; }
};
