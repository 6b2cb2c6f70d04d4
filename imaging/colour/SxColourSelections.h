#pragma once

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxImageRgbaFloat;

// Selections of pixels by colour into a mask. Colours are packed words
// (alpha in the low byte, then red, green, blue). Each works over the area
// the image and the mask share; unless said otherwise only selected bytes are
// written. A tolerance or threshold that is not a number selects nothing.

// The whole mask is filled with 255 - value, then value is written where the
// largest of |dR|, |dG|, |dB| from the colour is below the tolerance.
void selectByColourTolerance(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, uint32_t colour, int tolerance,
                             uint8_t value);

// value where the pixel's whole-degree hue (rgbToHsvInt) lies within the
// tolerance of the target around the circle and its saturation is above 50.
// The fourth value is not used.
void selectHueRange(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, float hue, float tolerance, float unused,
                    uint8_t value);

// 255 where the CIE Lab distance from the pixel to any listed colour is
// below the threshold.
void selectByLabDistance(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, std::vector<uint32_t> colours,
                         float threshold);
// The same on an image already in Lab (alpha, L, a, b per pixel).
void selectByLabDistanceFloat(SxImageAlphaByte& mask, const SxImageRgbaFloat& lab, std::vector<uint32_t> colours,
                              float threshold);

// The whole mask is filled with 255 - value, then value is written where the
// pixel's hue lies within the tolerance of a listed colour's hue (both
// rgbToHsvInt) and the lightness limit exceeds the pixel's mean lightness /
// 255. Since the limit is whole, 2 or more passes every hue match, 1 all but
// pure white, 0 or less none.
void selectByHueList(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, std::vector<uint32_t> colours,
                     float hueTolerance, int lightnessLimit, uint8_t value);

// Mean lightness trunc((R + G + B) / 3) / 255 of a packed colour.
float colourLightness(uint32_t colour) noexcept;
// A smooth bump over the colour's lightness: 1 in the middle of low..high, 0
// at or beyond either end.
float colourBandWeight(uint32_t colour, float low, float high) noexcept;
// 1 at or above the limit, 0 at or below limit - width, a smooth step between.
float colourHighlightWeight(uint32_t colour, float limit, float width) noexcept;
