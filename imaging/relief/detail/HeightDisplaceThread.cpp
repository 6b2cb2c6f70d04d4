/*
 * Hands one band of the perspective displacement to a JUCE thread; images, heights and material
 * are held by reference and must outlive the run, while the centre and band are copies.
 */
#include "HeightDisplaceThread.h"

#include "imaging/relief/SxHeightDisplacement.h"

HeightDisplaceThread::HeightDisplaceThread(const SxImageRgbaBytes& sourceImage, SxImageRgbaBytes& destinationImage,
                                     const FloatPlane& heightMap, const SxMaterial& surface, const SxPoint& centrePoint,
                                     const SxRect& rows)
    : juce::Thread("HeightDisplaceThread"), source(sourceImage), destination(destinationImage), heights(heightMap),
      material(surface), centre(centrePoint), band(rows)
{
}

void HeightDisplaceThread::run() { perspectiveDisplaceBand(destination, source, heights, material, centre, band); }
