#pragma once

#include "core/SxGeometry.h"
#include "core/SxPointList.h"

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Region work on 8-bit masks: scanline flood fills that label or grade the
// 4-connected area above a threshold around a seed, a soft colour selection
// grown from a seed pixel, region counting with bounding rectangles and an
// even-odd polygon fill.
//
// The fills keep their pending seeds on an explicit stack (one seed per run
// in the neighbouring rows), so no region is too large for them. When two
// rasters take part, only their overlap is read or written. Bounds are
// inclusive pixel rectangles.

// Labels of a mask, row-major, 0 meaning unlabelled; zero-filled.
struct RegionLabelMap
{
    RegionLabelMap(int width, int height);

    int16_t& at(int x, int y) noexcept { return labels[(size_t) y * (size_t) width + (size_t) x]; }
    int16_t at(int x, int y) const noexcept { return labels[(size_t) y * (size_t) width + (size_t) x]; }
    void clear() noexcept;

    std::vector<int16_t> labels;
    int width = 0;
    int height = 0;
};

// findRegions stops adding rectangles at this many.
constexpr int regionSearchLimit = 1000;

// Writes label into the map over the 4-connected region of bytes >= threshold
// with label 0 that holds the seed; bounds become the region's rectangle (the
// seed's own pixel when nothing qualifies). A seed outside the mask fills
// nothing.
void fillRegionLabel(const SxImageAlphaByte& mask, RegionLabelMap& labels, int threshold, SxRect& bounds,
                     int seedX, int seedY, int16_t label);

// The same region (with destination bytes of 0 instead of label 0) written
// into destination as graded values: a byte v becomes
// trunc((v - t) / (255 - t) x 255) + 1, or 255 where that is 255, so every
// filled pixel is at least 1. A byte of 255 always writes 255.
void fillRegionGraded(SxImageAlphaByte& destination, const SxImageAlphaByte& mask, int threshold, SxRect& bounds,
                      int seedX, int seedY);

// Regions of bytes >= threshold inside area (null: the whole mask). With
// separateRegions each 4-connected region gets the next label (1, 2, ...) in
// labels (or in a temporary map when labels is null), its rectangle in
// regions and its first pixel in seeds; otherwise one rectangle holds them
// all (its pixels marked 1 in labels). regions and seeds are replaced, and a
// given label map is cleared first. Returns false when the search stopped at
// regionSearchLimit regions.
bool findRegions(const SxImageAlphaByte& mask, RegionLabelMap* labels, std::vector<SxRect>& regions,
                 std::vector<SxPoint>& seeds, int threshold, bool separateRegions, const SxRect* area = nullptr);

// Reduces a shape mask to at most maximumRegions regions. A copy is made
// black and white at 128 (inverted when it is white everywhere, so that the
// shape is white on black) and its regions above 199 are counted; with more
// than maximumRegions the copy is median filtered (radius 5 per 1024 pixels of
// the longer side) and counted again. With 1..maximumRegions regions the mask
// takes the copy and the result is true; otherwise the mask is unchanged.
bool simplifyToRegions(SxImageAlphaByte& mask, int maximumRegions);

// Grows a soft selection in selection from the seed pixel of image. A pixel's
// value is trunc(255 - sqrt(s) x 255), s the sum over A, R, G, B of
// ((channel - seed channel) / tolerance)^2 (a tolerance of 0 counting as
// 0.0001); the fill spreads through pixels whose value is above their mask
// byte and writes the value there. Tolerances that are negative or not finite
// are refused: nothing is written and the result is false.
bool floodFillSelection(SxImageAlphaByte& selection, const SxImageRgbaBytes& image, const SxPoint& seed,
                        float redTolerance, float greenTolerance, float blueTolerance, float alphaTolerance);

// Even-odd fill of the polygon (closed by appending its first point when the
// last differs) through fillPolygonMask: the boundary columns stay unwritten.
// A value up to 1 writes trunc(value x 255), a larger one trunc(value),
// limited to 255. A negative or non-finite value is refused (false).
bool fillPolygon(SxImageAlphaByte& mask, SxPointList& points, float value);
