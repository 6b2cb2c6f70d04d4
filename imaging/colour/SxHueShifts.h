#pragma once

#include <cstdint>

class SxImageRgbaBytes;

// Hue shifts through the HLS byte form of SxPixelColour.h (hue 0..255 in the
// red byte, lightness in green, saturation in blue): the hue byte becomes
// trunc(shift x 100 + hue) modulo 256. A shift that is not finite changes
// nothing.

void shiftPixelHue(uint8_t* pixel, float shift);
// The hue shift, then saturation byte = clamp(trunc(saturationShift x 255 + S)).
void shiftPixelHueAndSaturation(uint8_t* pixel, float shift, float saturationShift);
// The hue shift, then lightness byte = clamp(trunc(lightnessShift x 255 + L)).
void shiftPixelHueAndLightness(uint8_t* pixel, float shift, float lightnessShift);

// shiftPixelHue on every pixel of the image in place, each result also
// copied into the second image; over the area both share.
void shiftHue(SxImageRgbaBytes& image, SxImageRgbaBytes& second, float shift);
