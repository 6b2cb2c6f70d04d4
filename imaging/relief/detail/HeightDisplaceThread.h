#pragma once

#include "core/SxGeometry.h"

#include <juce_core/juce_core.h>

class FloatPlane;
class SxImageRgbaBytes;
class SxMaterial;

// The worker of perspectiveDisplace: renders its band of the destination with
// perspectiveDisplaceBand from the shared private copy of the image.
class HeightDisplaceThread : public juce::Thread
{
public:
    HeightDisplaceThread(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const FloatPlane& heights,
                      const SxMaterial& material, const SxPoint& centre, const SxRect& band);

    void run() override;

private:
    const SxImageRgbaBytes& source;
    SxImageRgbaBytes& destination;
    const FloatPlane& heights;
    const SxMaterial& material;
    SxPoint centre;
    SxRect band;
};
