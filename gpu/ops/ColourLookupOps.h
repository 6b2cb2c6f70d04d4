#pragma once

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// Recolours the image in place through a 512 x 512 lookup image of 8 x 8
// squares (square k = blue x 63; red and green the position inside it), mixed
// with the input by strength (0 keeps the input, 1 takes the lookup colour).
// Alpha is kept. Tiles of at most 2000 and 95 % of the GL limit; the lookup
// image goes up once per call. The caller holds gpuRenderLock.
//
// True on success, also for an image of width or height 0. False for a lookup
// image that is not 512 x 512, a strength that is not finite, or any GPU
// failure; the image is then byte-identical to what it was.
// Why the lookup refuses its settings; empty when it takes them.
juce::String colourLookupRefusal(const SxImageRgbaBytes& lookupImage, float strength);

bool applyColourLookupGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& lookupImage, float strength);
