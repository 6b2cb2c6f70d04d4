#pragma once

#include "core/SxGeometry.h"
#include "layers/SxBrushToolCallback.h"

#include <juce_core/juce_core.h>

// The line-brush extension: dabs are a fifth of the stamp width apart.
class SxBrushLineToolCallback : public SxBrushToolCallback
{
public:
    float getDabSpacing(float stampWidth) override { return stampWidth / 5.0f; }

    // True when the tool should ask the frame to render the touched rectangle.
    virtual bool wantsStrokeRender() { return true; }
};
