#pragma once

#include "imaging/colour/SxPalette.h"

#include <juce_core/juce_core.h>

// A worker that recolours one band of an image with its nearest palette
// entries. The band and the palette belong to the caller, which keeps both
// alive, and the palette unchanged, until the worker has exited.
class ReplaceColorsInImageThread : public juce::Thread
{
public:
    ReplaceColorsInImageThread(SxImageRgbaBytes& band, const SxPackedPalette& palette);
    ~ReplaceColorsInImageThread() override;

    void run() override;

private:
    SxImageRgbaBytes& band;
    const SxPackedPalette& palette;
};
