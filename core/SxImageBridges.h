#pragma once

#include "ImageRGBAPixelData.h"
#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"

// A framework ARGB image holding a premultiplied copy of the raster (colour x
// alpha / 255, truncated); the raster is unchanged. A null image when the
// raster is empty or memory ran out.
juce::Image toJuceImage(const SxImageRgbaBytes& raster);
void toJuceImage(const SxImageRgbaBytes& raster, juce::Image& output);
