#pragma once

#include "core/SxGeometry.h"
#include "core/SxSegment.h"
#include "imaging/relief/SxCreaseData.h"

#include <juce_core/juce_core.h>

#include <vector>

class FloatPlane;
class SxImageAlphaByte;

// The worker of renderPaperCreases: renders every crease into its band of
// rows from its own copies of the segment and record lists.
class PaperCreaseThread : public juce::Thread
{
public:
    PaperCreaseThread(FloatPlane& heights, FloatPlane* secondPlane, const std::vector<SxSegment>& segments,
                      const std::vector<SxCreaseData>& records, const SxImageAlphaByte* mask, const SxRect& band);

    void run() override;

private:
    FloatPlane& heights;
    FloatPlane* secondPlane;
    std::vector<SxSegment> segments;
    std::vector<SxCreaseData> records;
    const SxImageAlphaByte* mask;
    SxRect band;
};
