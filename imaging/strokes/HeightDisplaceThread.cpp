/*
 * Runs perspectiveDisplaceBand for one band of rows on a JUCE thread: the constructor just stores
 * the arguments, and the work begins when the owner starts the thread.
 */
#include "PerspectiveThread.h"

#include "SxHeightDisplacement.h"

PerspectiveThread::PerspectiveThread(const SxImageRgbaBytes& sourceImage, SxImageRgbaBytes& destinationImage,
                                     const FloatPlane& heightMap, const SxMaterial& surface, const SxPoint& centrePoint,
                                     const SxRect& rows)
    : juce::Thread("PerspectiveThread"), source(sourceImage), destination(destinationImage), heights(heightMap),
      material(surface), centre(centrePoint), band(rows)
{
}

void PerspectiveThread::run() { perspectiveDisplaceBand(source, destination, heights, material, centre, band); }
