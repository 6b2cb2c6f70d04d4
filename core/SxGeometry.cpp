/*
 * Does rectangle, point and vector arithmetic on floats, and turns bounds into the whole-pixel
 * ranges that raster loops walk. Rectangles have inclusive edges, and two values count as null:
 * all zeros and emptyStart. extendToPoint() and unionDirtyRect() grow a bound from emptyStart, and
 * clipRectToImage() can turn such a bound into integer limits for one image. No state is kept
 * between calls.
 */
#include "SxGeometry.h"

#include "SxSegment.h"

#include <algorithm>
#include <cmath>

const SxRect SxRect::emptyStart { 50000.0f, 50000.0f, -50000.0f, -50000.0f };

SxRect SxRect::forImage(int width, int height)
{
    return { 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) };
}

bool SxRect::isNull() const noexcept
{
    const bool allZero = left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f;
    return allZero || *this == emptyStart;
}

bool SxRect::operator==(const SxRect& o) const noexcept
{
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}

bool SxRect::intersect(const SxRect& other) noexcept
{
    if (isNull())
    {
        *this = other;
        return true;
    }

    // Each edge is held between other's two edges, so a miss collapses instead of inverting:
    // 10..20 against 0..5 gives left = min(max(10, 0), 5) = 5 and right = max(min(20, 5), 0) = 5.
    left = std::min(std::max(left, other.left), other.right);
    right = std::max(std::min(right, other.right), other.left);
    top = std::min(std::max(top, other.top), other.bottom);
    bottom = std::max(std::min(bottom, other.bottom), other.top);
    return false;
}

void SxRect::extendToPoint(const SxPoint& p) noexcept
{
    // The first point replaces the start value outright. Going through min and max would keep
    // 50000 as the left edge for a first point at x = 60000.
    if (*this == emptyStart)
    {
        *this = { p.x, p.y, p.x, p.y };
        return;
    }

    left = std::min(p.x, left);
    right = std::max(p.x, right);
    top = std::min(p.y, top);
    bottom = std::max(p.y, bottom);
}

bool SxRect::containsPoint(const SxPoint& p) const noexcept
{
    if (isNull())
        return false;
    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

bool SxRect::overlaps(const SxRect& o) const noexcept
{
    // Written so that NaN compares as "no overlap".
    return left <= o.right && right >= o.left && top <= o.bottom && bottom >= o.top
        && left <= right && top <= bottom;
}

bool SxRect::intersectSegment(const SxSegment& segment, SxPoint& out) const noexcept
{
    const SxSegment edges[] = {
        { { left, top }, { right, top } },
        { { right, top }, { right, bottom } },
        { { right, bottom }, { left, bottom } },
        { { left, bottom }, { left, top } },
    };
    for (const SxSegment& edge : edges)
        if (edge.intersect(segment, out))
            return true;
    return false;
}

namespace
{
    // Raster loops visit columns from trunc(left) while not beyond right (rows
    // likewise); these give that range held to 0 .. size - 1 (empty when
    // last < first), whatever the size of the bounds.
    int firstPixelOf(float start, int size) noexcept
    {
        if (! (start > 0.0f))
            return 0;
        // The size test comes before the cast, since converting a float beyond the int range is
        // undefined. Returning size puts the start past the last pixel, which makes the span
        // empty.
        return start >= (float) size ? size : (int) start;
    }

    int lastPixelOf(float end, int size) noexcept
    {
        // A negative end must be caught here: the cast would truncate -0.5 to 0 and let in the
        // first pixel.
        if (! (end >= 0.0f))
            return -1;
        return end >= (float) (size - 1) ? size - 1 : (int) end;
    }
}

SxPixelSpan clipRectToImage(SxRect& rect, int width, int height) noexcept
{
    SxPixelSpan span;
    if (width <= 0 || height <= 0)
        return span;

    // The caller's rect is clipped in place as intersect() does (a null one
    // becomes the whole image); the pixels visited are those the original
    // rect names inside the image, so a rect that misses the image visits none.
    const SxRect original = rect.isNull() ? SxRect::forImage(width, height) : rect;
    rect.intersect(SxRect::forImage(width, height));

    // The pixel helpers would turn a NaN left into 0, so a rectangle with a NaN edge is refused
    // here and visits no pixels.
    if (std::isnan(original.left) || std::isnan(original.top) || std::isnan(original.right) || std::isnan(original.bottom))
        return span;

    span.left = firstPixelOf(original.left, width);
    span.right = lastPixelOf(original.right, width);
    span.top = firstPixelOf(original.top, height);
    span.bottom = lastPixelOf(original.bottom, height);
    if (span.isEmpty())
        return SxPixelSpan();
    return span;
}

void unionDirtyRect(SxRect& rect, const SxRect& other) noexcept
{
    // Only emptyStart is replaced; an all-zero rect is grown as a real area at the origin, unlike
    // in intersect().
    if (rect == SxRect::emptyStart)
    {
        rect = other;
        return;
    }
    rect.left = std::min(rect.left, other.left);
    rect.top = std::min(rect.top, other.top);
    rect.right = std::max(rect.right, other.right);
    rect.bottom = std::max(rect.bottom, other.bottom);
}

void clampPointToRect(SxPoint& p, const SxRect& rect) noexcept
{
    p.x = std::min(std::max(rect.left, p.x), rect.right);
    p.y = std::min(std::max(rect.top, p.y), rect.bottom);
}

void aspectFitRect(SxRect& rect, const SxRect& box) noexcept
{
    const int w = (int) (rect.right - rect.left);
    if (w == 0)
        return;
    const int h = (int) (rect.bottom - rect.top);
    if (h == 0)
        return;
    const int boxW = (int) (box.right - box.left);
    const int boxH = (int) (box.bottom - box.top);

    // 64-bit products: a 50000-wide box times a 50000-high photo overflows 32 bits.
    const long long fitH = (long long) boxW * h / w;
    // Full box width is tried first, then full height if that comes out too tall. A 400 x 200 rect
    // in a 100 x 100 box gets fitH = 50 and becomes (0, 25, 100, 75).
    long long newW = boxW, newH = fitH;
    if (fitH > boxH)
    {
        newW = (long long) boxH * w / h;
        newH = boxH;
    }

    const long long l = (boxW - newW) / 2;
    const long long t = (boxH - newH) / 2;
    rect = { (float) l, (float) t, (float) (l + newW), (float) (t + newH) };
}

void aspectFillRect(SxRect& rect, const SxRect& target) noexcept
{
    // Sizes here count pixels of inclusive bounds, hence the + 1, undone by the - 1.0 in the
    // result.
    const int sw = (int) (rect.right - rect.left + 1);
    if (sw == 0)
        return;
    const int sh = (int) (rect.bottom - rect.top + 1);
    if (sh == 0)
        return;
    const int tw = (int) (target.right - target.left + 1);
    const int th = (int) (target.bottom - target.top + 1);

    const double ratio = (double) sw / (double) sh;
    const double heightAtWidth = tw / ratio;
    double newW = tw, newH = heightAtWidth;
    if (th > heightAtWidth)
    {
        newW = ratio * th;
        newH = th;
    }

    // The overhang is split evenly between both sides. Source (0, 0, 399, 199) over target (0, 0,
    // 99, 99) has ratio 2, so it grows to 200 x 100 and becomes (-50, 0, 149, 99).
    const double l = target.left - (newW - tw) * 0.5;
    const double t = target.top - (newH - th) * 0.5;
    rect = { (float) l, (float) t, (float) (l + newW - 1.0), (float) (t + newH - 1.0) };
}

float squareFloat(float x) noexcept { return x * x; }

bool isZeroVector(const SxPoint& p) noexcept { return p.x == 0.0f && p.y == 0.0f; }

float pointDistanceSquared(const SxPoint& a, const SxPoint& b) noexcept
{
    return squareFloat(a.x - b.x) + squareFloat(a.y - b.y);
}

float pointDistance(const SxPoint& a, const SxPoint& b) noexcept
{
    return std::sqrt(pointDistanceSquared(a, b));
}

float vectorLength(const SxPoint& v) noexcept { return std::sqrt(v.x * v.x + v.y * v.y); }

SxPoint midPoint(const SxPoint& a, const SxPoint& b) noexcept
{
    return { (a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f };
}

float distanceToLine(const SxPoint& p, const SxPoint& a, const SxPoint& b) noexcept
{
    // The cross product is the area of the parallelogram on a to b, so dividing by that base
    // leaves the height. The distance is to the endless line, not the segment, and a and b must
    // differ.
    const float cross = (p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x);
    return std::fabs(cross) / pointDistance(a, b);
}

SxPoint perpendicularVector(const SxPoint& v, bool clockwise) noexcept
{
    return clockwise ? SxPoint(v.y, -v.x) : SxPoint(-v.y, v.x);
}

void rotateVector(SxPoint& v, float angle) noexcept
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Both results are computed before either is stored, because y still needs the old x. The
    // angle is in radians.
    const float x = v.x * c - v.y * s;
    const float y = v.y * c + v.x * s;
    v.x = x;
    v.y = y;
}

void rotatePointAround(SxPoint& p, float angle, const SxPoint& centre) noexcept
{
    SxPoint d(p.x - centre.x, p.y - centre.y);
    rotateVector(d, angle);
    p.x = d.x + centre.x;
    p.y = d.y + centre.y;
}

float normalizeVector3(float* v) noexcept
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
    return length;
}

void mapPointBetweenSizes(SxPoint& p, const SxPoint& newSize, const SxPoint& oldSize, SxFitMode mode) noexcept
{
    // oldSize must be non-zero on both axes, as it divides here.
    const float rx = newSize.x / oldSize.x;
    const float ry = newSize.y / oldSize.y;

    switch (mode)
    {
        case SxFitMode::stretch:
            p.x = p.x * newSize.x / oldSize.x;
            p.y = p.y * newSize.y / oldSize.y;
            break;
        case SxFitMode::fill:
        {
            const float s = std::max(rx, ry);
            p.x *= s;
            p.y *= s;
            break;
        }
        case SxFitMode::fit:
        {
            const float s = std::min(rx, ry);
            p.x *= s;
            p.y *= s;
            break;
        }
        case SxFitMode::fitCentre:
        {
            const float s = std::min(rx, ry);
            // Adds half the leftover space on each axis. From 100 x 50 to 200 x 200, s = min(2, 4)
            // = 2 and the y offset is (200 - 100) x 0.5 = 50, so (50, 25) lands on (100, 100).
            p.x = p.x * s + (newSize.x - oldSize.x * s) * 0.5f;
            p.y = p.y * s + (newSize.y - oldSize.y * s) * 0.5f;
            break;
        }
        default:
            break;
    }
}
