#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Soft light on bytes: SL(a, b) = mul(255 - a, mul(a, b)) + mul(a, 255 -
// mul(255 - a, 255 - b)), mul(x, y) being x y / 255 rounded.
uint8_t softLightBytes(int a, int b);

// Over every pixel of the top image's size inside the destination: each
// colour channel is SL applied three times with the base (x1 = SL(top, base),
// x2 = SL(x1, base), x3 = SL(x2, base)); alpha is the base's. Pixels outside
// the base read as transparent black.
void softLightBlendImages(SxImageRgbaBytes& destination, const SxImageRgbaBytes& top, const SxImageRgbaBytes& base);

// Over the area destination, image and mask share: with e = (mask x colour
// alpha) >> 8 the blend colour is mid grey (e = 0) or trunc((C e + 128 (255 -
// e)) / 255), and each channel is three SL passes of the image with it;
// alpha is the image's.
void softLightColourThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image,
                                const SxImageAlphaByte& mask, uint32_t colour);

// Overlays the image (the sharp top) with its blurred copy, mixes the result
// back toward the blurred pixel by amount and tints it by luminance with the
// colour by tintAmount. The blurred copy's pixels are overwritten on the
// way. Works over the area both share.
void blendWithBlurAndTint(SxImageRgbaBytes& image, SxImageRgbaBytes& blurred, float amount, uint32_t colour,
                          float tintAmount);
