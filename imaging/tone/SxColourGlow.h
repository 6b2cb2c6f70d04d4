#pragma once

#include <cstdint>

class SxImageRgbaBytes;

// A coloured glow around the light parts of the image: pixels whose mean
// lightness / 255 is above 1 - 2 x threshold take the colour with a smooth
// weight (full from 1 - threshold up), the layer is box-blurred three times
// with radius blurAmount / 2 + 1 (the third over the first two composited)
// and composited over the image with the opacity (0..1). The first image
// takes no part: it is kept so that callers can pass it.
void addColourGlow(SxImageRgbaBytes& image, const SxImageRgbaBytes& ignored, uint32_t colour, float threshold,
                   float blurAmount, float opacity);
