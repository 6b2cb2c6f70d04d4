#pragma once

#include "core/SxGeometry.h"

#include <cstdint>

class FloatPlane;
class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// Adds the brush's stamp (taken at the scale) into the mask, centred on the
// point: each covered byte d becomes d + q x (255 - d) / 255, where q is the
// stamp (times limit / 255 when a limit mask is given) scaled by the opacity
// and the point's weight. The opacity is clamped to 0..255 and the weight to
// 0..1; stamp or limit bytes of 0 leave their pixel alone. Stamping never
// lowers a byte. The dab is clipped to the mask (and to the limit mask).
void stampBrushDab(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& point, int opacity,
                   SxBrush& brush, float scale) noexcept;

// Takes the brush's stamp (scale 1) away from the mask around the point: each
// byte loses stamp x limit / 255 x strength x weight, clamped at 0. The
// point's weight is clamped to 0..1; a limit byte of 0 protects its pixel;
// limit may be null.
void eraseBrushDab(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& point, SxBrush& brush,
                   float strength) noexcept;

// The colour dabs follow the same placement as stampBrushDab: the stamp's
// top-left corner at the point less half the stamp's size, truncated, and
// every pixel clipped to the destination. A pixel is touched only where the
// stamp byte K and the limit byte L are both above 0, with the coverage
// m = round(K x L / 255); without a limit mask L is 255.

// Lays the packed colour (alpha in bits 0-7) over the destination through the
// dab at the scale, with coverage trunc(m x the point's weight) held to
// 0..255 (compositePixelOverCoverage). A limit mask of the destination's
// width is read pixel for pixel (pixels below its last row are skipped); one
// of another width is sampled bilinearly at (j x s, i x s), s = mask width /
// destination width.
void stampBrushDabRgba(SxImageRgbaBytes& destination, const SxImageAlphaByte* limit, const SxPoint& point,
                       uint32_t colour, SxBrush& brush, float scale) noexcept;

// Lowers the destination's alpha by m (stamp at scale 1), never below 0; red,
// green and blue stay, and neither the weight nor the brush's strength
// counts. Pixels outside the limit mask are skipped.
void eraseBrushDabRgba(SxImageRgbaBytes& destination, const SxImageAlphaByte* limit, const SxPoint& point,
                       SxBrush& brush) noexcept;

// As stampBrushDabRgba, each pixel's colour being the source's pixel at the
// same place (alpha included), inside the rectangle clipped to the
// destination (null: the whole destination). Pixels outside the source are
// skipped.
void stampBrushDabFromImage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                            const SxImageAlphaByte* limit, const SxPoint& point, SxBrush& brush, const SxRect* rect,
                            float scale) noexcept;

// Raises each plane value v toward 1: v + (m / 255 x opacity) x (1 - v), stamp
// at scale 1. Pixels outside the limit mask are skipped; an opacity that is
// not a number changes nothing.
void stampBrushDabFloat(FloatPlane& destination, const SxImageAlphaByte* limit, const SxPoint& point, float opacity,
                        SxBrush& brush) noexcept;
