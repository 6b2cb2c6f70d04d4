#pragma once

#include "core/SxGeometry.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Fills every byte of mask with the texture repeated at the scale, starting
// at the offset. Below a scale of 0.5 the texture is first resampled to
// trunc(size x scale) (at least 1 x 1) and repeated pixel for pixel;
// otherwise each byte samples the texture bilinearly at ((x + ox) / scale,
// (y + oy) / scale) wrapped to its size. A scale of 0 or below (or not a
// number) is taken as 1. False, the mask as it was, when the mask or the
// texture has no pixels or the texture is the mask itself; the reason is the
// thread's operation error (core/SxOperationError.h).
bool tileTexture(SxImageAlphaByte& mask, const SxImageAlphaByte& texture, float scale, const SxPoint& offset);

// Gives mask the image's size (its old bytes released) and copies every
// pixel's alpha byte into it.
void copyAlphaFromRgba(SxImageAlphaByte& mask, const SxImageRgbaBytes& image);

// Composites a packed colour (alpha in bits 0-7) over one A, R, G, B pixel
// with straight alpha, the colour's alpha scaled by the weight and held to
// 0..255: 0 leaves the pixel, 255 replaces it by the colour, otherwise the
// alpha becomes a + c and each colour channel (p x c + a x colour) / (a + c),
// with c = (255 - a) x pixel alpha / 255 rounded.
void compositePixelOverWeighted(uint8_t* pixel, uint32_t colour, float weight) noexcept;
