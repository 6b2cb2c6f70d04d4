#pragma once

#include "core/SxGeometry.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Drop shadows: a mask blurred by two box passes of radius blur x 0.5, laid
// shifted by the offset (truncated to whole pixels) in a packed colour
// (alpha in bits 0-7). A mask value v lays the colour at alpha
// v x colour alpha / 255, rounded.
//
// Each answers false, the image as it was, when the image or the mask has no
// pixels, the blur, the offset or the origin is not finite, a rect is reversed
// or not finite, or there is no memory for the blurred copy; the reason is
// the thread's operation error (core/SxOperationError.h). A mask that lands
// nowhere on the image is done: true.

// Lays the shadow of mask over the image: mask pixel (x, y) lands on image
// pixel (x + dx, y + dy). Only the part of the mask that can land on rect
// (null: the whole image), widened by blur x 1.25, is blurred and laid;
// a rect whose left exceeds its right or top its bottom is refused.
bool dropShadowFromMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour, float blur,
                        float offsetX, float offsetY, const SxRect* rect);

// Lays the shadow of the image's own alpha under the image: transparent
// pixels take the shadow, opaque ones stay, the rest are laid over it.
bool dropShadowFromAlpha(SxImageRgbaBytes& image, uint32_t colour, float blur, float offsetX, float offsetY);

// As dropShadowFromMask over the whole image with the mask placed at an
// origin: image pixel (x, y) reads the blurred mask at
// (trunc(x + origin.x - dx), trunc(y + origin.y - dy)).
bool dropShadowFromMaskAt(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour, float blur,
                          float offsetX, float offsetY, const SxPoint& origin);
