#pragma once

#include "ImageRGBAPixelData.h"
#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"

// Colour x alpha / 255, truncated: the one premultiplication of every bridge
// to the framework, so that refreshing a rectangle gives the same bytes as a
// whole new copy.
inline uint8_t premultipliedChannel(int colour, int alpha) noexcept { return (uint8_t) (colour * alpha / 255); }

// Raster A, R, G, B straight-alpha pixels to framework B, G, R, A
// premultiplied ones, as every bridge converts them.
void premultiplyIntoFramework(uint8_t* destination, const uint8_t* source, size_t numPixels) noexcept;

// A framework ARGB image holding a premultiplied copy of the raster (colour x
// alpha / 255, truncated); the raster is unchanged. A null image when the
// raster is empty or memory ran out.
juce::Image toJuceImage(const SxImageRgbaBytes& raster);
void toJuceImage(juce::Image& output, const SxImageRgbaBytes& raster);
