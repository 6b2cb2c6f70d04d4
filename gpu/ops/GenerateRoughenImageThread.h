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

// Multi-octave value noise over every pixel of the mask, with lattice cells of
// noiseSize / 15 x noiseScale pixels; bandOffset is added to the pixel
// positions so that a band of rows continues the rows above it. False (mask
// untouched) for a cell size that is not finite or not above 0.
bool fillRoughenNoise(SxImageAlphaByte& mask, float noiseSize, float noiseScale, int noiseSeed,
                      const SxPoint& bandOffset);
// The same over the whole mask, with the top half of the rows filled on a
// second thread.
bool generateRoughenImage(SxImageAlphaByte& mask, float noiseSize, float noiseScale, int noiseSeed);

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
