#pragma once

#include "core/SxGeometry.h"

#include <juce_core/juce_core.h>

class FloatPlane;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxShading;

// The worker of SxShading::renderShadowPaperThreaded: renders the paper
// shadows of its rows of the height map.
class ShadowPaperThread : public juce::Thread
{
public:
    ShadowPaperThread(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heights,
                      const FloatPlane& secondPlane, float amount, const SxShading& shading, const SxRect& rows);

    void run() override;

private:
    SxImageRgbaBytes& image;
    const SxImageAlphaByte* mask;
    const FloatPlane& heights;
    const FloatPlane& secondPlane;
    float amount;
    const SxShading& shading;
    SxRect rect;
};
