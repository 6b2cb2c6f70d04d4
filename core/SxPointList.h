#pragma once

#include "SxGeometry.h"

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxPropertySet;
namespace juce { class String; }

// Strokes, brush lines and traced outlines as lists of points. Operations
// that build a new list return it; "in place" ones change the list given.
// Empty and one-point lists come back unchanged from every list operation.
using SxPointList = std::vector<SxPoint>;

// Lists built by subdividing or resampling never hold more points than this;
// a request beyond it answers a copy of its input.
constexpr int64_t maxBuiltPointCount = int64_t(1) << 24;

// The stored point-list value under a key: memory-block text of int32 258,
// int32 count, then x, y, weight and the three further values of each point
// (float32, little-endian).
void writePointList(const SxPointList& list, SxPropertySet& set, const juce::String& key);
// Clears the list and reads the value under the key in any of its forms: the
// tagged block above, an older block of int32 count then x, y pairs, or an
// older child set ("Count", "Item=<i>ValueX", "Item=<i>ValueY"). Points of the
// older forms get weight 1 and further values 0. Counts are held to the
// points the block or the set can hold; anything unreadable gives no points.
void readPointList(SxPointList& list, const SxPropertySet& set, const juce::String& key);

// Sets out.x and out.y to the four-point interpolation of the coordinates at t;
// the other values of out stay.
void interpolatePoint(SxPoint& out, const SxPoint& p0, const SxPoint& p1, const SxPoint& p2, const SxPoint& p3,
                      float t) noexcept;

// A random point on one side of the rectangle, relative to its own origin.
SxPoint randomPointOnRectBorder(const SxRect& rect) noexcept;

void offsetPointList(SxPointList& list, const SxPoint& d) noexcept;
void copyPointList(SxPointList& destination, const SxPointList& source);
// Keeps the first point, every point at least minDistance from the last kept
// one, and the last point; in place.
void thinPointList(SxPointList& list, float minDistance) noexcept;
// Thins the list in place by the spacing, then answers points spaced evenly
// along each leg, each leg measured from the last point emitted. A spacing
// that is not positive answers a copy.
SxPointList resamplePointsBySpacing(SxPointList& list, float spacing);
// n points along each leg (the first point of the source not among them);
// n <= 1 answers a copy.
SxPointList subdividePointList(const SxPointList& source, int n);
// Each inner point moves toward the mean of its neighbours by w, in order.
void smoothPointList(SxPointList& list, float w) noexcept;
// Removes sharp turns (smoothing the points around them) and points closer
// than 4 to the one before; answers the final loop index.
int simplifyPointList(SxPointList& list);
// Replaces the list by 20 samples a leg of a curve through its points,
// ending on the last point.
void splinePointList(SxPointList& list);

// Separating-axis test of two convex polygons.
bool convexPolygonsOverlap(const SxPointList& a, const SxPointList& b) noexcept;

// Closes the list (a copy of the first point is appended when the last
// differs) and fills the polygon by scanlines into the mask, each corner
// taken in the pixel that holds it (rounded down, also below zero).
void fillPolygonMask(SxPointList& list, SxImageAlphaByte& mask, uint8_t value);

// The list thinned by 1 drawn as a polyline: white into an RGBA image, 255
// into a mask (with plotMaskLine).
void drawPointListLines(const SxPointList& list, SxImageRgbaBytes& image);
void drawPointListMask(const SxPointList& list, SxImageAlphaByte& mask);

// The integer line between two points truncated to pixels: one pixel when
// both fall on it, else one pixel per step along the longer axis; pixels
// outside the mask are skipped. Non-finite ends draw nothing.
void plotMaskLine(SxImageAlphaByte& mask, const SxPoint& from, const SxPoint& to, uint8_t value) noexcept;
