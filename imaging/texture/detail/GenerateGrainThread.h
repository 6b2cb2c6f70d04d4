#pragma once

#include "core/SxGeometry.h"

#include <juce_core/juce_core.h>

class SxImageAlphaByte;

// The worker of generateGrain: fills the band it is given (a view of the top
// rows, not owned) with grain, its noise rows starting at the offset's row.
// It lives for one call, which waits for it without a time limit.
class GenerateGrainThread : public juce::Thread
{
public:
    GenerateGrainThread(SxImageAlphaByte& band, float grainSize, float imageScale, int32_t seed,
                        const SxPoint& offset);

    void run() override;
    // The work of run, for a caller whose thread could not start.
    void fillBand();

private:
    SxImageAlphaByte& band;
    float grainSize;
    float imageScale;
    int32_t seed;
    SxPoint offset;
};
