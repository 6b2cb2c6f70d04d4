/*
 * Renders the paper shadows of one rectangle on a JUCE thread; images, planes and shading are held
 * by pointer or reference and must outlive the run, while the rectangle is copied.
 */
#include "ShadowPaperThread.h"

#include "SxShading.h"

ShadowPaperThread::ShadowPaperThread(SxImageRgbaBytes& imageToShade, const SxImageAlphaByte* maskToRead,
                                     const FloatPlane& heightMap, const FloatPlane& second, float shadowAmount,
                                     const SxShading& lighting, const SxRect& rows)
    : juce::Thread("ShadowPaperThread"), image(imageToShade), mask(maskToRead), heights(heightMap),
      secondPlane(second), amount(shadowAmount), shading(lighting), rect(rows)
{
}

void ShadowPaperThread::run() { shading.renderShadowPaper(image, mask, heights, secondPlane, amount, &rect); }
