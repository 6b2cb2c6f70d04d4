#pragma once

#include "core/SxGeometry.h"

class FloatPlane;
class SxImageRgbaBytes;
class SxMaterial;

// Depth from a height map: every pixel takes its colour from a position moved
// toward (positive height) or away from a centre in proportion to its
// distance from it, so raised areas swell outward. The height map is given at
// the image's size; an empty one leaves the image as it is.

// Moves (x, y) by the height under it around centre with amount g:
// x - ((x - cx) / (W / 2)) x h x 2.75 x g, y likewise with H, held to
// 0..W - 1 and 0..H - 1 of the height map. A position or result that is not
// a number leaves the point.
void displacePointTowardCentre(float& x, float& y, const SxPoint& centre, const FloatPlane& heights,
                               float amount) noexcept;

// Writes the destination's pixels inside rect (inclusive, truncated, clipped
// to the destination) from the source, sampled bilinearly at each pixel's
// position displaced around centre with amount larger destination side / 1024
// x the material's textureDisplacement.
void perspectiveDisplaceBand(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const FloatPlane& heights,
                             const SxMaterial& material, const SxPoint& centre, const SxRect& rect);

// The whole image displaced around centre from a private copy of it, its
// rows split over HeightDisplaceThread workers by the logical CPU count (see
// workerRowBands). The result does not depend on the split.
//
// This and displaceImageByHeight answer false, the image as it was, when the
// image or the height map has no values or there is no memory for the copy;
// the reason is the thread's operation error (core/SxOperationError.h).
bool perspectiveDisplace(SxImageRgbaBytes& image, const FloatPlane& heights, const SxMaterial& material,
                         const SxPoint& centre);

// The whole image displaced around the height map's own centre with amount
// the material's scale x textureDisplacement (displacePointByHeight), from a
// private copy, on the calling thread.
bool displaceImageByHeight(SxImageRgbaBytes& image, const FloatPlane& heights, const SxMaterial& material);
