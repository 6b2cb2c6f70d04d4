#pragma once

#include <cstdint>

class SxImageRgbaBytes;
struct SxRect;

// Per-pixel colour operations shared by the blends and the imaging library.
//
// An HLS pixel reuses the four bytes of an A, R, G, B pixel in place: byte 0
// stays alpha, bytes 1, 2 and 3 hold hue, lightness and saturation (0..255).
// The hue circle is 255 units long: a sextant is 42.5 units, a third 85.
// Packed colours have alpha in bits 0-7, then red, green and blue.
//
// Everything here works only on its arguments and keeps no state, so it may
// run on any thread.

// R, G, B of the pixel become hue, lightness, saturation; alpha stays.
void rgbToHlsPixel(uint8_t* pixel) noexcept;
// Hue, lightness, saturation of the pixel become R, G, B; alpha stays.
void hlsToRgbPixel(uint8_t* pixel) noexcept;
// One channel (0..255) of the inverse conversion; m1 and m2 in 0..1, hue on
// the 255-unit circle (wrapped once).
int hlsHueToChannel(double m1, double m2, double hue) noexcept;

// (largest + smallest of R, G, B) / 2, the fraction dropped.
int pixelLightness(uint32_t colour) noexcept;

// The conversion with rounded results: red, green, blue are replaced by hue,
// saturation and lightness, in that order.
void rgbToHlsRounded(int& redToHue, int& greenToSaturation, int& blueToLightness) noexcept;
// Rounded channel functions of the inverse conversion on the 255-unit circle
// and on the 360-degree circle.
int hlsHueToChannelRounded(double m1, double m2, double hue) noexcept;
int hueToChannel360(double m1, double m2, double hueDegrees) noexcept;

// Overlays a grey level onto the colour (the colour's channel decides the
// branch) and composites the result, with the colour's alpha, over the pixel.
void overlayGrayOnPixel(uint8_t* destination, uint32_t colour, uint8_t grey) noexcept;

// Over rect (null: the whole destination) clipped to the destination: grey =
// R x wR + G x wG + B x wB of the source pixel, each colour mixed toward it
// by amount. The source may be the destination.
void mixChannelsToGray(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float redWeight,
                       float greenWeight, float blueWeight, float amount, const SxRect* rect = nullptr) noexcept;
