#pragma once

#include "core/SxGeometry.h"

#include <juce_core/juce_core.h>

class SxImageAlphaByte;

// How generateRoughenImage splits a mask: the worker fills the top rows from
// offset (0, 0), the calling thread the rest from offset (0, topRows).
struct SxRoughenBands
{
    int topRows = 0;
    int bottomRows = 0;
};

SxRoughenBands planRoughenBands(int height) noexcept;

// Fills one band of a mask with roughen noise. The band is not owned and must
// stay valid until the thread has exited.
class GenerateRoughenImageThread : public juce::Thread
{
public:
    GenerateRoughenImageThread(SxImageAlphaByte* bandToFill, float size, float scale, int seed,
                               const SxPoint& offset);
    ~GenerateRoughenImageThread() override;

    void run() override;

    SxImageAlphaByte* band;
    float noiseSize;
    float noiseScale;
    int noiseSeed;
    SxPoint bandOffset;
    bool filled = false;
};
