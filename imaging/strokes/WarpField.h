#pragma once

#include "imaging/strokes/WarpStroke.h"

#include <vector>

class SxBrush;
class SxImageRgbaBytes;
struct SxPoint;
struct SxRect;

// A per-pixel displacement field: width x height cells of two floats
// (dx, dy), rows packed. Cell (x, y) holds the offset from pixel (x, y) to
// the place in the source that it shows. The owner allocates, sizes, zeroes
// and frees the cells; a field of zeros is no warp.
struct WarpField
{
    float* displacements = nullptr;
    int width = 0;
    int height = 0;

    // applyStroke for each stroke, in order.
    void applyStrokes(const std::vector<WarpStroke>& strokes);

    // Builds a fully soft brush of the stroke's diameter (truncated) and
    // strength and lays dabs along the points, resampled at a fifth of the
    // stamp's width; each dab steps from the point before it. A single
    // point is one dab that has not moved. Points that are not finite are
    // left out; diameters below 1 and modes outside WarpMode do nothing.
    void applyStroke(const WarpStroke& stroke);

    // Updates the cells under one dab of the brush's stamp (at scale 1),
    // centred on the current point, blending each toward the mode's target
    // by stamp value / 255. The weight w of the amount x is 1 - x / 2
    // (restore), x / 2 (push), 1 - 0.1 x (bloat), 1 + 0.1 x (pinch) or x
    // (the twirls). Cells outside the field are skipped; so is the whole dab
    // for a mode outside WarpMode or a point or amount that is not finite.
    void applyDab(const SxPoint& current, const SxPoint& previous, float amount, SxBrush& brush, WarpMode mode);
};

// Renders the source through the field into the destination: pixel (i, j)
// shows the source sampled bilinearly at (i, j) + scale x the cell's
// displacement. A target outside the destination, a cell outside the field
// and a displacement that is not finite show the source's own pixel there
// (transparent black outside the source). Only the rectangle's rows and
// columns are written, edges inclusive and clamped to the image; no
// rectangle, a null one (all zeros or SxRect::emptyStart) means the whole
// image. The source may be the destination. False, the destination as it
// was, for a destination without pixels, a rectangle that is not finite, or
// no memory for the copy an in-place warp reads; the reason is the thread's
// operation error (core/SxOperationError.h).
bool applyWarpField(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const WarpField& field,
                    float scale, const SxRect* rect = nullptr);
