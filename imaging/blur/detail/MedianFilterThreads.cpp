/*
 * Runs an in-place median over one image part, with the same work reachable from the thread and by
 * direct call.
 */
#include "imaging/blur/detail/MedianFilterThreads.h"

#include "imaging/blur/SxMedianFilter.h"

// Keeps a reference, not a copy, so the image must outlive the filtering.
MedianFilterColorThread::MedianFilterColorThread(SxImageRgbaBytes& partToFilter, int filterRadius)
    : juce::Thread("MedianFilterColorThread"), part(partToFilter), radius(filterRadius)
{
}

void MedianFilterColorThread::run() { filterPart(); }

void MedianFilterColorThread::filterPart() { medianFilterRgba(part, part, radius); }

MedianFilterAlphaThread::MedianFilterAlphaThread(SxImageAlphaByte& partToFilter, int filterRadius)
    : juce::Thread("MedianFilterAlphaThread"), part(partToFilter), radius(filterRadius)
{
}

void MedianFilterAlphaThread::run() { filterPart(); }

void MedianFilterAlphaThread::filterPart() { medianFilterAlpha(part, part, radius); }
