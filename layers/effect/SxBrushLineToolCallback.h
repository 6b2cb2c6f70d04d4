#pragma once

#include "core/SxGeometry.h"

#include <juce_core/juce_core.h>

class GenericAppDocument;
class SxBrush;
class SxImageAlphaByte;
class SxTool;
namespace juce { class Graphics; }

#if __has_include("tools/SxToolCallback.h")
#include "tools/SxToolCallback.h"
#else
// How a mask brush reaches the owner of the mask it paints. The defaults
// suit an owner without a mask of its own.
class SxBrushToolCallback
{
public:
    virtual ~SxBrushToolCallback() = default;

    // Not called by the brush tools; kept so that owners can share one base.
    virtual void brushToolCallbackReserved() {}
    // The mask to paint into, or null.
    virtual SxImageAlphaByte* getMaskImage() { return nullptr; }
    // Maps an image-space point into mask space.
    virtual SxPoint mapPoint(const SxPoint& point) { return point; }
    // Distance between dabs along a stroke for a stamp of the given width.
    virtual float getDabSpacing(float stampWidth) { return stampWidth * 0.125f; }
    virtual void strokeEnded(SxTool* tool) { (void) tool; }
};
#endif

// The line-brush extension: the tool hands its owner each dab segment and,
// at the end, the whole stroke; dabs are a fifth of the stamp width apart.
class SxBrushLineToolCallback : public SxBrushToolCallback
{
public:
    float getDabSpacing(float stampWidth) override { return stampWidth / 5.0f; }

    virtual void drawLineSegment(SxTool* tool, const SxPoint& point, const SxPoint& previous, SxBrush& brush,
                                 bool erase)
    {
        (void) tool; (void) point; (void) previous; (void) brush; (void) erase;
    }
    virtual void paintOverlay(SxTool* tool, juce::Graphics& g, GenericAppDocument* canvas)
    {
        (void) tool; (void) g; (void) canvas;
    }
    virtual void strokeCompleted(SxTool* tool, const juce::Array<SxPoint>& points)
    {
        (void) tool; (void) points;
    }
    // True when the tool should ask the frame to render the touched rectangle.
    virtual bool wantsStrokeRender() { return true; }
};
