#pragma once

#include "SxStroke.h"

#include <cstdint>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// Pencil painting: every stroke point becomes one dab of the brush's stamp
// (scale 1) in the stroke's colour. Both painters paint a private copy of the
// image and lay it over the image at the end; the strokes are taken by value
// and the copy is put in a fresh order from the process-wide system
// generator (stroke j, 0 .. n - 2, swaps with max(0, trunc(r x n - 1))), which
// is never reseeded: two calls paint in different orders. With resample set,
// every stroke is resampled at brush diameter x 0.135 x 0.3. A point that
// repeats the one before it (the first point of a stroke of two or more
// counts as repeating itself) gets no dab. A brush diameter that is negative
// or not a number paints nothing.

// One dab: each covered pixel with stamp byte I > 0 receives the colour
// through compositePixelOverWeighted with weight I x strength / 255, held
// to 0..1.
void stampPencilDab(SxImageRgbaBytes& canvas, const SxPoint& point, uint32_t colour, SxBrush& brush,
                    float strength) noexcept;

// Strokes taper toward their end: with n points and half = trunc(n / 2),
// point k gets the stroke's opacity times 1 for k <= half, else
// (1 - (k - half) / (n - half))^2. With a texture the painted copy's alpha is
// then grained by applyTextureToAlpha at amount textureAmount x 0.75.
void paintPencilStrokes(SxImageRgbaBytes& image, SxStrokeList strokes, SxBrush& brush, float textureAmount,
                        const SxImageAlphaByte* texture, float textureScale, bool resample);

// Every dab at strength 1: no taper, and the opacity is not used.
void paintPencilStrokesFlat(SxImageRgbaBytes& image, SxStrokeList strokes, SxBrush& brush, bool resample);

// The texture, resized to trunc(its size x scale) (at least 1 x 1,
// bilinear), is repeated over the destination. With c = trunc(255 - amount x
// 255), each texel t gives v = 0 below c, else (t - c) / (255 - c) x 255
// (0 when 255 - c is 0), and the destination pixel becomes the source's with
// alpha trunc(v / 255 x alpha). Works over the area both rasters share, in
// row bands; the source may be the destination. A scale that is not above 0
// or an amount that is not finite changes nothing.
void applyTextureToAlpha(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageAlphaByte& texture, float scale, float amount);
