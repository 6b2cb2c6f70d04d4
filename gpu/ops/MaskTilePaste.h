#pragma once

#include "core/SxGeometry.h"

#include <cstdint>

class SxImageAlphaByte;

// Mask forms of the tile paste-back: a mask travels through the GPU as grey
// in an RGBA tile, and these write the red byte (offset 1 of each A, R, G, B
// pixel) of read-back rows, rowBytes apart, into the mask. Rectangle bounds
// are truncated to whole pixels and clipped to the mask; an inverted
// rectangle copies nothing.

// True when the GL texture limit (lowered by the test override) is at least
// side; false also when the shared context cannot be had.
bool isMaxTextureSizeAtLeast(int side);

// mask(x, y) = red of tile pixel (x - left, y - top) for every pixel of rect.
void pasteTileRedIntoMask(SxImageAlphaByte& mask, const uint8_t* tileBytes, int rowBytes, const SxRect& rect);

// The tile covers workingRect; margins (the insets of computeReadRect) say how
// much of it lies outside the inner tile, which alone is written.
void pasteTileInnerRedIntoMask(SxImageAlphaByte& mask, const uint8_t* tileBytes, int rowBytes,
                               const SxRect& workingRect, const SxRect& margins);
