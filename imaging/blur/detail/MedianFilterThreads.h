#pragma once

#include <juce_core/juce_core.h>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The workers of the two-part median: each filters the top part image it is
// given in place, and owns it until it has finished. They live for one call
// of medianFilterRgbaTwoPart or medianFilterAlphaTwoPart, which waits for
// them without a time limit.

class MedianFilterColorThread : public juce::Thread
{
public:
    MedianFilterColorThread(SxImageRgbaBytes& part, int radius);

    void run() override;
    // The work of run, for a caller whose thread could not start.
    void filterPart();

private:
    SxImageRgbaBytes& part;
    int radius;
};

class MedianFilterAlphaThread : public juce::Thread
{
public:
    MedianFilterAlphaThread(SxImageAlphaByte& part, int radius);

    void run() override;
    void filterPart();

private:
    SxImageAlphaByte& part;
    int radius;
};
