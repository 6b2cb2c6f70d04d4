#pragma once

#include "core/SxGeometry.h"
#include "core/SxPointList.h"
#include "layers/SxBrushToolCallback.h"

#include <juce_core/juce_core.h>

class SxBrush;
class SxCanvasView;
class SxTool;
namespace juce { class Graphics; }

// The owner of a line brush: the tool paints nothing itself, it reports each
// dab and, at the end, the whole stroke. Dabs are a fifth of the stamp width
// apart.
class SxBrushLineToolCallback : public SxBrushToolCallback
{
public:
    float getDabSpacing(float stampWidth) override { return stampWidth / 5.0f; }

    // One dab of a stroke at newPoint (image space), with the dab before it
    // (the same point for a stroke's first dab), the tool's brush and whether
    // the tool erases.
    virtual void drawLineSegment(SxTool* tool, const SxPoint& newPoint, const SxPoint& previousPoint, SxBrush* brush,
                                 bool erasing)
    {
        juce::ignoreUnused(tool, newPoint, previousPoint, brush, erasing);
    }
    // Paints over the canvas before the tool draws its cursor; canvas may be null.
    virtual void paintOverlay(SxTool* tool, juce::Graphics& g, SxCanvasView* canvas)
    {
        juce::ignoreUnused(tool, g, canvas);
    }
    // The stroke has ended; points are its dab centres in drawing order.
    virtual void strokeCompleted(SxTool* tool, const SxPointList& points) { juce::ignoreUnused(tool, points); }

    // True when the tool should ask the frame to render the touched rectangle.
    virtual bool wantsStrokeRender() { return true; }
};
