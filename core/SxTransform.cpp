/*
 * Keeps a rotated rectangle's corners and inverse mapping in step with its centre, size and
 * orientation, and answers coverage, hit and overlap questions from them. updateCorners carries
 * the three placement values over into the corners and the mapping; the queries read only those
 * derived values and see the old placement until it has run. Dragging a handle and rescaling
 * change the placement values alone, while remapBetween also refreshes the corners.
 */
#include "SxTransform.h"

#include "SxSegment.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

SxTransform::SxTransform(const SxPoint& centrePoint, double angle, const SxPoint& sizePoint)
    : centre(centrePoint), orientation(angle), size(sizePoint)
{
}

void SxTransform::updateCorners() noexcept
{
    // u runs from the centre to the middle of the right edge, h to the middle of the top edge. For
    // centre (100, 100), size 40 x 20 and orientation 0 they are (20, 0) and (0, -10), so corner 0
    // is (80, 90) and corner 3 is (120, 110). A positive orientation turns the item anticlockwise
    // on screen. Corners i and 3 - i are opposite, which dragHandle relies on.
    const float s = (float) std::sin(orientation), c = (float) std::cos(orientation);
    const float halfW = size.x / 2.0f, halfH = size.y / 2.0f;
    const SxPoint u(c * halfW, -s * halfW);
    const SxPoint h(-s * halfH, -c * halfH);

    auto corner = [this](float x, float y) { return SxPoint(centre.x + x, centre.y + y, centre.weight); };
    corners[0] = corner(h.x - u.x, h.y - u.y);
    corners[1] = corner(-h.x - u.x, -h.y - u.y);
    corners[2] = corner(h.x + u.x, h.y + u.y);
    corners[3] = corner(-h.x + u.x, -h.y + u.y);
    // Must come last, since the inverse mapping is built from the four corners just stored.
    mapping.setFromCorners(corners);
}

void SxTransform::rescale(const SxPoint& newSize, const SxPoint& oldSize, SxFitMode mode) noexcept
{
    mapPointBetweenSizes(centre, newSize, oldSize, mode);
    // A size is an extent, not a position: it never takes the centring offset.
    mapPointBetweenSizes(size, newSize, oldSize, mode == SxFitMode::fitCentre ? SxFitMode::fit : mode);
}

SxRect SxTransform::getBoundingRect() const noexcept
{
    // With corners from x 80.4 to 120.6 the result spans 80 to 119. A NaN coordinate fails both
    // comparisons and is passed over.
    float left = 50000.0f, top = 50000.0f, right = 0.0f, bottom = 0.0f;
    for (const SxPoint& c : corners)
    {
        left = std::min(left, c.x);
        top = std::min(top, c.y);
        right = std::max(right, c.x);
        bottom = std::max(bottom, c.y);
    }
    return { std::trunc(left), std::trunc(top), std::trunc(right) - 1.0f, std::trunc(bottom) - 1.0f };
}

SxPoint SxTransform::getHandlePoint(int i) const noexcept
{
    // Edge handles 4..7 as the corner pairs whose midpoint they are.
    static constexpr int edgeCorners[4][2] = { { 0, 2 }, { 1, 3 }, { 0, 1 }, { 2, 3 } };
    if (i >= 0 && i <= 3)
        return corners[i];
    if (i >= 4 && i <= 7)
        return midPoint(corners[edgeCorners[i - 4][0]], corners[edgeCorners[i - 4][1]]);
    return {};
}

SxPoint SxTransform::toUnitCoordinates(const SxPoint& p) const noexcept
{
    SxPoint unit;
    mapping.toUnit(p.x, p.y, unit.x, unit.y);
    return unit;
}

SxPoint SxTransform::fromUnitCoordinates(float u, float v) const noexcept
{
    // Works from the corners directly, the opposite way to toUnitCoordinates, which goes through
    // the inverse mapping.
    return SxUnitMapping::fromUnit(corners, u, v);
}

float SxTransform::coverageOfUnit(float u, float v, bool soft) const noexcept
{
    // The far edges are left out, so two items that share an edge do not both cover a pixel lying
    // on it.
    const bool inside = u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f;
    if (! soft)
        return inside ? 1.0f : 0.0f;
    if (u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)
        return 1.0f;

    // Turns the distance outside the unit range into pixels, capped at 1 so that a factor never
    // goes negative. At width 40, u = 1.0125 is half a pixel out and gives coverage 0.5; half a
    // pixel out on both axes gives 0.25.
    auto beyond = [](float t, float extent)
    {
        if (t < 0.0f)
            return std::min(-t * extent, 1.0f);
        if (t > 1.0f)
            return std::min((t - 1.0f) * extent, 1.0f);
        return 0.0f;
    };
    const float r = (1.0f - beyond(v, size.y)) * (1.0f - beyond(u, size.x));
    // NaN coordinates fail every comparison above and arrive with r = 1, which must count as not
    // covered.
    return r < 1.0f ? r : 0.0f;
}

float SxTransform::coverageAt(float x, float y, bool soft) const noexcept
{
    float u, v;
    mapping.toUnit(x, y, u, v);
    return coverageOfUnit(u, v, soft);
}

bool SxTransform::containsPoint(const SxPoint& p) const noexcept
{
    return coverageAt(p.x, p.y, true) != 0.0f;
}

bool SxTransform::intersectsRect(const SxRect& rect) const noexcept
{
    if (! rect.isNull())
        for (const SxPoint& c : corners)
            if (rect.containsPoint(c))
                return true;

    const SxPoint topLeft(rect.left, rect.top), topRight(rect.right, rect.top);
    const SxPoint bottomLeft(rect.left, rect.bottom), bottomRight(rect.right, rect.bottom);
    // Catches a rectangle lying wholly inside the item, where no item corner is in the rectangle
    // and no edges cross.
    if (containsPoint(topLeft) && containsPoint(topRight) && containsPoint(bottomLeft) && containsPoint(bottomRight))
        return true;

    // Any crossing of an item edge with a rectangle edge means they overlap.
    const SxSegment itemEdges[] = { { corners[0], corners[1] }, { corners[1], corners[3] },
                                    { corners[3], corners[2] }, { corners[2], corners[0] } };
    const SxSegment rectEdges[] = { { topLeft, bottomLeft }, { bottomLeft, bottomRight },
                                    { bottomRight, topRight }, { topRight, topLeft } };
    SxPoint crossing;
    for (const SxSegment& itemEdge : itemEdges)
        for (const SxSegment& rectEdge : rectEdges)
            if (itemEdge.intersect(rectEdge, crossing))
                return true;
    return false;
}

namespace
{
    float signOf(float v) noexcept { return v >= 0.0f ? 1.0f : -1.0f; }
    float dot(const SxPoint& a, const SxPoint& b) noexcept { return a.x * b.x + a.y * b.y; }

    void moveBy(SxPoint& p, const SxPoint& axis, float amount) noexcept
    {
        p.x += axis.x * amount;
        p.y += axis.y * amount;
    }
}

void SxTransform::dragHandle(int handle, const SxPoint& point, bool constrain, bool aboutCentre,
                             const SxPoint& minSize) noexcept
{
    const float s = (float) std::sin(orientation), c = (float) std::cos(orientation);
    // Unit vectors along the item's width (left to right) and height (top to bottom). Projecting
    // onto them gives extents in the item's own frame at any orientation.
    const SxPoint widthAxis(c, -s), heightAxis(s, c);
    const float w = size.x, h = size.y;

    if (handle >= 0 && handle <= 3)
    {
        // The anchor comes from the stored corners, so updateCorners must have run since the last
        // change, including between two drags.
        const SxPoint& anchor = corners[3 - handle];
        const SxPoint d(point.x - anchor.x, point.y - anchor.y);
        // The signs make the extents positive when the pointer is on the handle's own side of the
        // anchor: corners 0 and 1 are on the left, 0 and 2 at the top.
        const float sx = handle <= 1 ? -1.0f : 1.0f;
        const float sy = handle == 0 || handle == 2 ? -1.0f : 1.0f;
        float newW = std::max(dot(d, widthAxis) * sx, minSize.x);
        float newH = std::max(dot(d, heightAxis) * sy, minSize.y);
        if (constrain)
        {
            // The extent that is too small for the old aspect ratio is enlarged, never the other
            // one reduced. A 40 x 20 item dragged to 60 x 20 becomes 60 x 30.
            const float aspect = w / h;
            if (std::fabs(newW) <= std::fabs(newH * aspect))
                newW = signOf(newW) * std::fabs(newH * aspect);
            else
                newH = signOf(newH) * std::fabs(newW / aspect);
        }
        size.x = newW;
        size.y = newH;
        // Moving the centre by half the growth keeps the anchor in place. A 40 x 20 item at (100,
        // 100) with corner 3 dragged to (140, 120) becomes 60 x 30 at (110, 105), and corner 0
        // stays at (80, 90).
        if (! aboutCentre)
        {
            moveBy(centre, widthAxis, sx * (newW - w) / 2.0f);
            moveBy(centre, heightAxis, sy * (newH - h) / 2.0f);
        }
        return;
    }

    if (handle < 4 || handle > 7)
        return;

    // 4 top, 5 bottom (the height), 6 left, 7 right (the width); toward is
    // the direction from the centre to the dragged edge.
    const bool alongHeight = handle <= 5;
    const SxPoint& axis = alongHeight ? heightAxis : widthAxis;
    const float toward = handle == 4 || handle == 6 ? -1.0f : 1.0f;
    const float oldExtent = alongHeight ? h : w;
    SxPoint anchor = centre;
    // The anchor is the middle of the opposite edge, found from the centre and not from the stored
    // corners.
    moveBy(anchor, axis, -toward * oldExtent / 2.0f);

    const SxPoint d(point.x - anchor.x, point.y - anchor.y);
    float extent = std::max(dot(d, axis) * toward, alongHeight ? minSize.y : minSize.x);
    // The extent was measured from the opposite edge, so growth about the centre counts twice: an
    // old extent of 40 with the pointer 60 away gives 80. Otherwise the extent becomes 60 and the
    // centre moves by 10.
    if (constrain)
        extent = 2.0f * extent - oldExtent;
    else
        moveBy(centre, axis, toward * (extent - oldExtent) / 2.0f);
    (alongHeight ? size.y : size.x) = extent;
}

// Each corner is expressed in source's unit square and placed at the same spot in target's. Both
// frames need current corners, and source a current mapping, before the call.
void SxTransform::remapBetween(SxTransform target, SxTransform source) noexcept
{
    SxPoint q[4];
    for (int i = 0; i < 4; ++i)
    {
        const SxPoint unit = source.toUnitCoordinates(corners[i]);
        q[i] = target.fromUnitCoordinates(unit.x, unit.y);
    }

    // The mapped corners may form a slanted quadrilateral, so a rectangle is fitted to it: the
    // distances between opposite edges give the size, the middle of a diagonal the centre.
    const float height = segmentDistance({ q[1], q[3] }, { q[0], q[2] });
    const float width = segmentDistance({ q[1], q[0] }, { q[3], q[2] });
    size = SxPoint(width, height);
    centre = midPoint(q[0], q[3]);

    // The angle is taken along the longer extent, where a small error in a corner turns it least.
    // The width direction at orientation 0 points right, for which atan2 gives a quarter turn,
    // hence the subtraction; the height direction needs none.
    if (height < width)
    {
        const SxPoint leftMid = midPoint(q[0], q[1]);
        orientation = std::atan2(centre.x - leftMid.x, centre.y - leftMid.y) - 1.5707964f;
    }
    else
    {
        const SxPoint topMid = midPoint(q[0], q[2]);
        orientation = std::atan2(centre.x - topMid.x, centre.y - topMid.y);
    }
    updateCorners();
}

namespace
{
    // The polygon clipper works in integers: 1/1024 pixel units.
    constexpr double clipperScale = 1024.0;
    // Scaled up, the largest accepted coordinate is 51,200,000, which also fits 32 bits.
    constexpr float overlapCoordinateLimit = 50000.0f;

    // Corners 0, 1, 3, 2 and 0 again; false when a corner is unusable.
    bool toClipperPath(const SxPoint* corners, ClipperLib::Path& path)
    {
        static constexpr int order[5] = { 0, 1, 3, 2, 0 };
        path.clear();
        for (int i : order)
        {
            const SxPoint& p = corners[i];
            // Written as a negated test so that NaN, which fails every comparison, is rejected
            // too.
            if (! (std::fabs(p.x) <= overlapCoordinateLimit && std::fabs(p.y) <= overlapCoordinateLimit))
                return false;
            path.emplace_back((ClipperLib::cInt) std::llround(p.x * clipperScale),
                              (ClipperLib::cInt) std::llround(p.y * clipperScale));
        }
        return true;
    }
}

SxRect SxTransform::overlapWith(const SxTransform& other) const noexcept
{
    SxRect bounds = SxRect::emptyStart;
    // The function is noexcept, so an exception from the clipper or from an allocation would end
    // the program if it left here.
    try
    {
        ClipperLib::Path subject, clip;
        if (! toClipperPath(corners, subject) || ! toClipperPath(other.corners, clip))
            return bounds;

        ClipperLib::Clipper clipper;
        clipper.AddPath(subject, ClipperLib::ptSubject, true);
        clipper.AddPath(clip, ClipperLib::ptClip, true);
        ClipperLib::Paths solution;
        // With the non-zero rule an outline counts as filled whichever way round it runs.
        if (! clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero)
            || solution.empty())
            return bounds;

        // Two rectangles overlap in a single convex piece, so the first contour is the whole
        // intersection. Dividing by the scale brings it back to pixels with the fractions kept.
        for (const ClipperLib::IntPoint& p : solution.front())
            bounds.extendToPoint(SxPoint((float) (p.X / clipperScale), (float) (p.Y / clipperScale)));
    }
    catch (const std::exception&)
    {
        return SxRect::emptyStart;
    }
    catch (...)
    {
        return SxRect::emptyStart;
    }
    return bounds;
}

bool overlapsTransform(const SxTransform& a, const SxTransform& b) noexcept
{
    auto holdsAllCorners = [](const SxTransform& outer, const SxTransform& inner)
    {
        return std::all_of(std::begin(inner.corners), std::end(inner.corners),
                           [&outer](const SxPoint& c) { return outer.containsPoint(c); });
    };
    // The corner tests allow the soft pixel of containsPoint, so an item just outside another's
    // edge can still count as held. The clipper runs only when neither item holds the other.
    return holdsAllCorners(a, b) || holdsAllCorners(b, a) || ! a.overlapWith(b).isNull();
}
