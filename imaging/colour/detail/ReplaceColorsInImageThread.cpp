/*
 * Recolours one image band on its own juce::Thread, through references to the caller's band and
 * palette.
 */
#include "imaging/colour/detail/ReplaceColorsInImageThread.h"

ReplaceColorsInImageThread::ReplaceColorsInImageThread(SxImageRgbaBytes& bandToRecolour,
                                                       const SxPackedPalette& paletteToUse)
    : juce::Thread("ReplaceColorsInImageThread"), band(bandToRecolour), palette(paletteToUse)
{
}

ReplaceColorsInImageThread::~ReplaceColorsInImageThread()
{
    // Waits without a timeout, so run() has finished with both references first.
    stopThread(-1);
}

void ReplaceColorsInImageThread::run()
{
    replaceWithNearestPaletteColour(band, palette);
}
