#pragma once

#include <cstdint>

class SxBevelCallback;
class SxImageAlphaByte;

// Grow (grow != 0) or shrink of a mask by a distance ramp measured to the
// sub-pixel crossing of a level (0..255). The working value V is the source,
// or its inverse when growing; a pixel is inside where V > level. For every
// pixel with V above 0 the distance to the nearest crossing, normalised by
// the radius and capped at 1, becomes the value (inverted when growing): the
// crossing along a line lies between the last inside pixel and the first one
// at or below the level, interpolated by their values. Vertical crossings are
// found per column, horizontal ones per row, and the two combine over the
// 2r + 1 rows around the pixel. Pixels where V is 0 take the source's value.
//
// The profile, when given, sees each value before it is stored (clamped to
// 0..1). A radius of 0 or less copies; the source may be the destination; the
// result is written over the area both masks share.
void growAlphaAntialiased(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int radius, uint8_t grow,
                          const SxBevelCallback* bevel, int level);
