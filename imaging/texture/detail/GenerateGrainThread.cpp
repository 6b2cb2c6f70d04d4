/*
 * Fills one band with grain, on the worker through run or on the caller's own thread through
 * fillBand; both paths end in generateGrainRows, which receives the offset's y cast to int.
 */
#include "imaging/texture/detail/GenerateGrainThread.h"

#include "imaging/texture/SxGrain.h"

GenerateGrainThread::GenerateGrainThread(SxImageAlphaByte& bandToFill, float size, float scale, int32_t noiseSeed,
                                         const SxPoint& bandOffset)
    : juce::Thread("GenerateGrainThread"),
      band(bandToFill),
      grainSize(size),
      imageScale(scale),
      seed(noiseSeed),
      offset(bandOffset)
{
}

void GenerateGrainThread::run() { fillBand(); }

void GenerateGrainThread::fillBand() { generateGrainRows(band, grainSize, imageScale, seed, (int) offset.y); }
