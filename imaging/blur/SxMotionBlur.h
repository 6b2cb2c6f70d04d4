#pragma once

#include <cstdint>

class SxImageRgbaBytes;

// Directional blur: each pixel becomes the alpha-weighted mean of n =
// trunc(length) samples along a Bresenham line at the angle (radians),
// starting at the pixel itself; with bothDirections n more samples run the
// other way, again from the pixel (which so counts twice). A direction ends
// at its first sample outside the image. Out alpha = mean alpha; where it is
// not 0 the colour is sum(colour x alpha) / sum(alpha), where it is 0 the
// destination's colour bytes stay. Works over the area source and
// destination share. A length below 1, NaN or infinite (or an angle that is
// not finite) writes nothing. Source and destination may be the same image.
void motionBlurRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float length, float angle,
                    uint8_t bothDirections);
