#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>

class SxImageRgbaBytes;

// Directional blur: each pixel becomes the alpha-weighted mean of n =
// trunc(length) samples along a Bresenham line at the angle (radians),
// starting at the pixel itself; with bothDirections n more samples run the
// other way, again from the pixel (which so counts twice). A direction ends
// at its first sample outside the image. Out alpha = mean alpha; where it is
// not 0 the colour is sum(colour x alpha) / sum(alpha), where it is 0 the
// destination's colour bytes stay. Works over the area source and
// destination share; an image of width or height 0 is done. A length below 1
// writes nothing. Source and destination may be the same image.
//
// False, the destination as it was, when motionBlurRefusal refuses the
// length or the angle, a raster of some size has no pixels, or there is no
// memory for the copy an in-place run reads; the reason is the thread's
// operation error (core/SxOperationError.h).
bool motionBlurRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float length, float angle,
                    uint8_t bothDirections);

// Why the motion blur refuses its settings, on the CPU and on the GPU: a
// length or angle that is not finite, a negative length, or one beyond
// longestLength (the GPU form's tiles hold a bounded reach; this form stops
// each line at the image's edges and takes any). Empty when it takes them.
juce::String motionBlurRefusal(float length, float angle,
                               float longestLength = std::numeric_limits<float>::infinity());
