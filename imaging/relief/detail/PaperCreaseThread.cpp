/*
 * Runs the crease rendering for one band of rows on a JUCE thread; the height planes and the mask
 * stay the caller's, so they must remain alive until run has returned.
 */
#include "PaperCreaseThread.h"

#include "imaging/relief/SxPaperCreases.h"

PaperCreaseThread::PaperCreaseThread(FloatPlane& heightsToChange, FloatPlane* secondPlaneToChange,
                                     const std::vector<SxSegment>& segmentsToCopy,
                                     const std::vector<SxCreaseData>& recordsToCopy, const SxImageAlphaByte* maskToRead,
                                     const SxRect& rows)
    : juce::Thread("PaperCreaseThread"), heights(heightsToChange), secondPlane(secondPlaneToChange),
      segments(segmentsToCopy), records(recordsToCopy), mask(maskToRead), band(rows)
{
}

void PaperCreaseThread::run() { renderCreaseBand(heights, secondPlane, segments, records, mask, band); }
