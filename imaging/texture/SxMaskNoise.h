#pragma once

#include "core/SxPointList.h"

#include <cstdint>

class SxImageAlphaByte;

// Masks and point sets made from noise.

// Each byte = trunc(noise(x, y) x 255) of a FractalNoise with the seed, the
// frequency frequency x frequencyFactor, the scale and trunc(octaves) octaves,
// x and y the pixel's column and row. Equal arguments give equal masks.
// False, the mask as it was, for a mask without pixels or octaves that are
// not a number (this and erodeMaskEdgesWithNoise state why on the thread's
// operation error, core/SxOperationError.h).
bool fillMaskWithFractalNoise(SxImageAlphaByte& mask, int seed, float frequency, float scale, float octaves,
                              float frequencyFactor);

// Writes zeros into destination (first a copy of the reference) along the
// inner edges of the reference's fully set (255) regions: scanning from each
// side in turn (left, right, top, bottom edges), a run of about L / 2 pixels
// is cleared where a scan enters a 255 region, L = noise(x / noiseScale,
// y / noiseScale) x amplitude of a default FractalNoise with the seed. A run
// length below 0 counts as 0, so amplitude 0 or less changes nothing; the
// result never exceeds the reference and the image border never counts as an
// edge. Works over the area both masks share; they may be the same mask.
// False, the destination as it was, for a mask without pixels, an amplitude
// that is not finite or no memory for the copy an in-place run reads.
bool erodeMaskEdgesWithNoise(SxImageAlphaByte& destination, const SxImageAlphaByte& reference, int noiseScale,
                             int seed, double amplitude);

// Appends a jittered grid: rows trunc(height / spacing + 2) by columns
// trunc(width / spacing + 2), each point (x, y, weight 1) at its grid place
// (column x spacing, row x spacing) moved by r x spacing - spacing / 2 on
// each axis (r the next sharedRandomFloat, x first) and truncated. The shared
// generator is seeded with the seed first, so equal seeds give equal lists;
// it must not run beside other users of that generator. A spacing that is
// not finite and above 0, or a grid beyond maxBuiltPointCount, adds nothing.
void jitteredGridPoints(SxPointList& points, int width, int height, float spacing, int seed);
