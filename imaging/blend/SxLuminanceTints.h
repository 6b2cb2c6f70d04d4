#pragma once

#include <cstdint>

class SxImageRgbaBytes;
struct SxRect;

// Tints by luminance: with t = (R + G + B) / 765, a tint colour that is the
// packed colour at mid grey and fades to black (t <= 0.5, weight v = 2 t) or
// white (weight v = 1 - (t - 0.5) x 2) toward the ends, mixed into the pixel
// by an amount (0..1). Packed colours carry alpha in the low byte, then R, G,
// B; pixels are the bytes A, R, G, B.

// Over the rectangle (inclusive bounds, truncated, clipped; null: the whole
// image): channel = clamp(trunc(T x amount + P x (1 - amount))); alpha kept.
void tintByLuminance(SxImageRgbaBytes& image, uint32_t colour, float amount, const SxRect* rect = nullptr);
// One pixel through mixPixelTowardColour: the opaque base pixel mixed toward
// the colour by v, given the pixel's alpha, then the pixel mixed toward it.
void tintPixelByLuminance(uint8_t* pixel, uint32_t colour, float amount);
// The table form (SxBlendTables.h) with the colour's alpha as the amount;
// the pixel's alpha becomes 255.
void tintPixelByLuminanceTable(uint8_t* pixel, uint32_t colour);
// The table form with amount trunc(colour alpha x amount), held within
// 0..255; the pixel's alpha is kept, and a transparent colour changes nothing.
void tintPixelBytesByLuminanceTable(uint8_t* pixel, uint32_t colour, float amount);

// With e = 1 - mean lightness / 255, each channel moves toward
// colour x e + 255 x (1 - e) by the amount.
void tintTowardColourByDarkness(SxImageRgbaBytes& image, uint32_t colour, float amount);
