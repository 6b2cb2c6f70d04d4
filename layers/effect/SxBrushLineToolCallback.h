#pragma once

#include "core/SxGeometry.h"
#include "layers/SxBrushToolCallback.h"

#include <juce_core/juce_core.h>

class SxBrush;
class SxTool;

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
    virtual void strokeCompleted(SxTool* tool, const juce::Array<SxPoint>& points)
    {
        (void) tool; (void) points;
    }
    // True when the tool should ask the frame to render the touched rectangle.
    virtual bool wantsStrokeRender() { return true; }
};
