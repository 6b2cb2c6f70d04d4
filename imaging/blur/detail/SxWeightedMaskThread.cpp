/*
 * Runs weightedMaskFilterInPlace on a thread of its own, changing the referenced image part
 * directly.
 */
#include "imaging/blur/detail/SxWeightedMaskThread.h"

#include "imaging/blur/SxOilPaint.h"

WeightedMaskThread::WeightedMaskThread(SxImageRgbaBytes& partToFilter, const SxImageAlphaByte& kernelMask,
                                       float windowSize)
    : juce::Thread("WeightedMaskThread"), part(partToFilter), kernel(kernelMask), size(windowSize)
{
}

WeightedMaskThread::~WeightedMaskThread()
{
    // A negative timeout waits without limit, so run has finished before the members go.
    stopThread(-1);
}

void WeightedMaskThread::run()
{
    weightedMaskFilterInPlace(part, kernel, size);
}
