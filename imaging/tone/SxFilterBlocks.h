#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Small image filters built from the library's blurs and pixel rules.

// A band-pass mask: the source blurred narrow (radius trunc(r)) minus blurred
// wide (trunc(r + 2)), each radius held to 1..20, negatives 0, stretched so
// the largest value is 255. A source of another size than the destination,
// or a radius that is not finite, leaves the destination as it was.
void differenceOfGaussians(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius);

// Blends four levels of one image along the mask, written into levelZero:
// t = mask / 255 below 0.25 mixes levelZero toward levelQuarter, below 0.5
// levelQuarter toward levelHalf, above levelHalf toward levelOne, each by
// the top's alpha times the weight within its step. Works on the overlap.
void blendFourByMask(SxImageRgbaBytes& levelZero, const SxImageRgbaBytes& levelOne,
                     const SxImageRgbaBytes& levelHalf, const SxImageRgbaBytes& levelQuarter,
                     const SxImageAlphaByte& mask);

// Multiplies the colour into the image through the mask: k = (colour alpha x
// mask) >> 8 mixes each channel toward x x C / 256; alpha kept. Works on the
// overlap.
void multiplyColourByMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour);

// Writes the source through brightness (-1..1), an S-curve contrast (held to
// -0.99..0.99), a hue shift (x 100 hue units, wrapping) and a luminance tint
// toward the colour with alpha trunc(colour alpha x tintStrength) into every
// destination pixel; pixels outside the source read as 0. All settings 0 and
// no tint copy the source. Settings that are not finite change nothing.
void adjustColour(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness, float contrast,
                  uint32_t tint, float tintStrength, float hueShift);

// Brightens (brightness x 0.25, contrast x 0.45), box-blurs by blurRadius and
// soft-lights the blur with the sharp image, mixed by 1 - glowAmount and
// tinted by the colour. Settings that are not finite change nothing.
void applySoftGlow(SxImageRgbaBytes& image, uint32_t tint, float tintStrength, float blurRadius, float glowAmount,
                   float brightness);
