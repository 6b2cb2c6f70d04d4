#pragma once

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Runs the mask-shaped oil paint on one part of an image; the caller keeps
// the part and the mask alive until the thread has exited.
class WeightedMaskThread : public juce::Thread
{
public:
    WeightedMaskThread(SxImageRgbaBytes& part, const SxImageAlphaByte& kernel, float size);
    ~WeightedMaskThread() override;

    void run() override;

private:
    SxImageRgbaBytes& part;
    const SxImageAlphaByte& kernel;
    float size;
};
