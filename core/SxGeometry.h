#pragma once

// Rectangles, points and the fit modes by which a point or size is carried
// from one image size to another.

#include <cmath>

class SxSegment;

struct SxPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float weight = 1.0f;
    float extra1 = 0.0f;
    float extra2 = 0.0f;
    float extra3 = 0.0f;

    SxPoint() = default;
    SxPoint(float px, float py) : x(px), y(py) {}
    SxPoint(float px, float py, float w) : x(px), y(py), weight(w) {}

    bool isFinite() const noexcept { return std::isfinite(x) && std::isfinite(y); }
};

// Inclusive pixel bounds: a whole w x h image is (0, 0, w - 1, h - 1).
struct SxRect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    SxRect() = default;
    SxRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    bool isFinite() const noexcept
    {
        return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
    }

    // The start value of a bound grown point by point.
    static const SxRect emptyStart;

    // The whole of a width x height image.
    static SxRect forImage(int width, int height);

    bool isNull() const noexcept;
    bool operator==(const SxRect& other) const noexcept;
    bool operator!=(const SxRect& other) const noexcept { return !(*this == other); }

    // Clips in place. Answers true only when a null rectangle took other whole.
    // A rectangle wholly outside collapses onto other's nearest edge.
    bool intersect(const SxRect& other) noexcept;

    void extendToPoint(const SxPoint& p) noexcept;
    bool containsPoint(const SxPoint& p) const noexcept;

    // True when this (already clipped or not) rectangle shares at least one
    // pixel with other. Raster loops use it to skip rectangles that
    // intersect() would collapse onto an edge.
    bool overlaps(const SxRect& other) const noexcept;

    // The first crossing of the segment with the edges top, right, bottom,
    // left (each walked clockwise) written to out; false when none crosses.
    bool intersectSegment(const SxSegment& segment, SxPoint& out) const noexcept;
};

// Integer pixel span of a rectangle clipped to an image, ready for loops.
struct SxPixelSpan
{
    int left = 0, top = 0, right = -1, bottom = -1;

    bool isEmpty() const noexcept { return right < left || bottom < top; }
    int width() const noexcept { return isEmpty() ? 0 : right - left + 1; }
    int height() const noexcept { return isEmpty() ? 0 : bottom - top + 1; }
};

// Clips rect in place to a width x height image (a null rect becomes the whole
// image) and gives the pixels to visit; empty when rect lies wholly outside
// the image or is inverted, or when the image is empty.
SxPixelSpan clipRectToImage(SxRect& rect, int width, int height) noexcept;

// Grows rect by other. A rect that still holds the empty start value
// (SxRect::emptyStart) takes other whole.
void unionDirtyRect(SxRect& rect, const SxRect& other) noexcept;

void clampPointToRect(SxPoint& p, const SxRect& rect) noexcept;
void aspectFitRect(SxRect& rect, const SxRect& box) noexcept;
void aspectFillRect(SxRect& rect, const SxRect& target) noexcept;

// How a point moves when the area it lives in changes size. The numbers are
// the ones callers have always passed.
enum class SxFitMode
{
    stretch = 1,
    fill = 2,
    fit = 3,
    fitCentre = 4
};

float squareFloat(float x) noexcept;
bool isZeroVector(const SxPoint& p) noexcept;
float pointDistance(const SxPoint& a, const SxPoint& b) noexcept;
float pointDistanceSquared(const SxPoint& a, const SxPoint& b) noexcept;
float vectorLength(const SxPoint& v) noexcept;
SxPoint midPoint(const SxPoint& a, const SxPoint& b) noexcept;
float distanceToLine(const SxPoint& p, const SxPoint& a, const SxPoint& b) noexcept;
SxPoint perpendicularVector(const SxPoint& v, bool clockwise) noexcept;
void rotateVector(SxPoint& v, float angle) noexcept;
void rotatePointAround(SxPoint& p, float angle, const SxPoint& centre) noexcept;
// Normalises x, y, z in place and answers the old length; a zero vector stays zero.
float normalizeVector3(float* v) noexcept;
void mapPointBetweenSizes(SxPoint& p, const SxPoint& newSize, const SxPoint& oldSize, SxFitMode mode) noexcept;
