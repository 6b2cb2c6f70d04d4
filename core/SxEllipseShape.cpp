/*
 * Maps points between image pixels and the ellipse's own turned, unit-radius frame, and draws from
 * that mapping. Going into the frame gives the distance and falloff behind hit tests, masks and
 * fills; coming out of it gives outline points, box corners and handles. Both directions read
 * sines and reciprocals that updateCache derives from orientation and radii. The span form of
 * drawMask is const and leaves that refresh to its caller.
 */
#include "SxEllipseShape.h"

#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"
#include "SxPixelOps.h"
#include "SxPointList.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr uint32_t white = 0xffffffffu;
    constexpr uint32_t opaqueBlack = 0x000000ffu;

    // Takes 0..1 onto itself with zero slope at both ends, so the falloff starts and stops without
    // a visible edge; 0.25 becomes 0.0625 x 2.5 = 0.15625.
    double smoothStep(double t) noexcept { return t * t * (3.0 - 2.0 * t); }

    // Visits the outline polygon: each point at angle 0, step, 2 step, ...
    // below 2 pi joined to the one before it, starting from 2 pi - step.
    template <typename JoinFn>
    void walkOutline(const SxEllipseShape& e, double step, JoinFn&& join)
    {
        // Written as a negation so that NaN is turned away together with zero and negative steps.
        if (! (step > 0.0))
            return;
        step = std::max(step, twoPi / SxEllipseShape::maxOutlineSteps);
        // Starting one step short of a full turn closes the polygon. With step 0.5 it starts at
        // 5.78 and the last point lies at 6.0, so the ends overlap and leave no gap.
        SxPoint previous = e.pointAtAngle((float) (twoPi - step));
        // A zero diagonal can make step infinite; i * step is then NaN at i = 0 and the loop ends
        // without a join.
        for (int i = 0; i < SxEllipseShape::maxOutlineSteps && i * step < twoPi; ++i)
        {
            const SxPoint p = e.pointAtAngle((float) (i * step));
            join(previous, p);
            previous = p;
        }
    }

    double diagonalOf(const SxPoint& radii) noexcept
    {
        return std::sqrt((double) radii.x * radii.x + (double) radii.y * radii.y);
    }
}

void SxEllipseShape::updateCache() noexcept
{
    cosAngle = std::cos(orientation);
    sinAngle = std::sin(orientation);
    cosNegAngle = std::cos(-orientation);
    sinNegAngle = std::sin(-orientation);
    // A zero radius gives an infinite reciprocal here; falloffAt and the row bounds in drawMask
    // both allow for it.
    inverseRadiusX = 1.0 / radii.x;
    inverseRadiusY = 1.0 / radii.y;
}

void SxEllipseShape::offsetInEllipseAxes(const SxPoint& p, double& x, double& y) const noexcept
{
    x = (double) p.x - centre.x;
    y = (double) p.y - centre.y;
    if (orientation != 0.0)
    {
        // Turns by minus orientation. rx holds the new x because the next line still needs the old
        // one. At a quarter turn the offset (0, 1) becomes (1, 0).
        const double rx = x * cosAngle + y * sinAngle;
        y = y * cosAngle - x * sinAngle;
        x = rx;
    }
}

SxPoint SxEllipseShape::toUnitCoordinates(const SxPoint& p) const noexcept
{
    double x, y;
    offsetInEllipseAxes(p, x, y);
    return { (float) (x * inverseRadiusX), (float) (y * inverseRadiusY) };
}

SxPoint SxEllipseShape::fromUnitCoordinates(const SxPoint& unit) const noexcept
{
    double x = (double) unit.x * radii.x, y = (double) unit.y * radii.y;
    if (orientation != 0.0)
    {
        const double rx = x * cosAngle - y * sinAngle;
        y = x * sinAngle + y * cosAngle;
        x = rx;
    }
    return { (float) (x + centre.x), (float) (y + centre.y) };
}

double SxEllipseShape::normalizedDistance(const SxPoint& p) const noexcept
{
    double x, y;
    offsetInEllipseAxes(p, x, y);
    x *= inverseRadiusX;
    y *= inverseRadiusY;
    return std::sqrt(x * x + y * y);
}

double SxEllipseShape::falloffAt(const SxPoint& p) const noexcept
{
    // Stretches inner..1 onto 0..1: with inner 0.5, a distance of 0.75 gives 0.5. With inner 1 the
    // division by zero gives minus infinity inside and plus infinity outside, which the clamp
    // turns into 0 and 1.
    const double raw = (normalizedDistance(p) - inner) / (1.0 - inner);
    // std::clamp would hand NaN back unchanged, so it is caught first.
    if (std::isnan(raw))
        return 1.0;
    return std::clamp(raw, 0.0, 1.0);
}

bool SxEllipseShape::containsPoint(const SxPoint& p) const noexcept
{
    // A point exactly on the outline has falloff 1 and so counts as outside.
    return 1.0 - falloffAt(p) > 0.0;
}

float SxEllipseShape::radiusAtAngle(float angle) const noexcept
{
    // The angle is the ellipse's parameter before the radii stretch it, not a direction on screen:
    // radii 4 and 2 at 45 degrees give sqrt(8 + 2) = 3.16. Orientation is left out because turning
    // does not change a length.
    const float x = std::cos(angle) * radii.x, y = std::sin(angle) * radii.y;
    return std::sqrt(x * x + y * y);
}

SxPoint SxEllipseShape::pointAtAngle(float angle) const noexcept
{
    return fromUnitCoordinates({ std::cos(angle), std::sin(angle) });
}

SxPoint SxEllipseShape::getCornerPoint(int i) const noexcept
{
    static constexpr float unitCorners[4][2] = { { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
    if (i < 0 || i > 3)
        return {};
    return fromUnitCoordinates({ unitCorners[i][0], unitCorners[i][1] });
}

SxPoint SxEllipseShape::getHandlePoint(int i) const noexcept
{
    // Pairs of box corners whose mean is each edge's midpoint.
    static constexpr int edgeCorners[4][2] = { { 0, 1 }, { 1, 3 }, { 2, 3 }, { 0, 2 } };
    if (i < 0 || i > 3)
        return {};
    // Averaging turned corners keeps the handles on the turned box without further trigonometry;
    // handle 1 averages (1, -1) and (1, 1), which is unit (1, 0).
    return midPoint(getCornerPoint(edgeCorners[i][0]), getCornerPoint(edgeCorners[i][1]));
}

SxRect SxEllipseShape::getBoundingRect() const noexcept
{
    float left = 50000.0f, top = 50000.0f, right = 0.0f, bottom = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const SxPoint c = getCornerPoint(i);
        left = std::min(left, c.x);
        top = std::min(top, c.y);
        right = std::max(right, c.x);
        bottom = std::max(bottom, c.y);
    }
    // This bounds the turned box, which is wider than the ellipse itself. A circle of radius 10 at
    // (50, 50) turned by 45 degrees has corners 14.14 away, so left is 35 and right is
    // trunc(63.14) = 63.
    return { std::trunc(left), std::trunc(top), std::trunc(right - 1.0f), std::trunc(bottom - 1.0f) };
}

void SxEllipseShape::rescale(const SxPoint& newSize, const SxPoint& oldSize, SxFitMode mode) noexcept
{
    // The cached reciprocals still belong to the old radii after this, so updateCache must run
    // before the next mapping.
    mapPointBetweenSizes(centre, newSize, oldSize, mode);
    mapPointBetweenSizes(radii, newSize, oldSize, mode == SxFitMode::fitCentre ? SxFitMode::fit : mode);
}

void SxEllipseShape::drawMask(SxImageAlphaByte& mask, bool invert, bool boundedOnly)
{
    updateCache();
    if (! mask.isValid())
        return;
    SxRect area = boundedOnly ? getBoundingRect() : SxRect::forImage(mask.width, mask.height);
    // An all-zero box is the one pixel at the origin here, not the whole mask.
    const SxPixelSpan span = area.isNull() ? SxPixelSpan { 0, 0, 0, 0 }
                                           : clipRectToImage(area, mask.width, mask.height);
    drawMask(mask, invert, span, juce::Random::getSystemRandom());
}

void SxEllipseShape::drawMask(SxImageAlphaByte& mask, bool invert, SxPixelSpan span, juce::Random& random) const
{
    if (! mask.isValid())
        return;
    span.left = std::max(span.left, 0);
    span.top = std::max(span.top, 0);
    span.right = std::min(span.right, mask.width - 1);
    span.bottom = std::min(span.bottom, mask.height - 1);
    if (span.isEmpty())
        return;

    // Off the ellipse the falloff is 1 whatever the distance, so each row
    // computes it only between the ellipse's crossings of the row (widened by
    // a margin for rounding); the noise is drawn for every pixel all the same.
    // D^2 = A dx^2 + B dx + C0 for dx = x - centre.x on the row.
    const double ia2 = inverseRadiusX * inverseRadiusX, ib2 = inverseRadiusY * inverseRadiusY;
    const double c = orientation != 0.0 ? cosAngle : 1.0, sn = orientation != 0.0 ? sinAngle : 0.0;
    // Finite, positive reciprocals keep a above zero for the divisions below, and inner below 1 is
    // what makes the falloff 1 everywhere beyond the ellipse. When a condition fails, the row is
    // computed in full.
    const bool rowBounds = std::isfinite(ia2) && std::isfinite(ib2) && ia2 > 0.0 && ib2 > 0.0 && inner < 1.0;
    const double a = ia2 * c * c + ib2 * sn * sn;
    const double outside = invert ? 0.0 : 1.0;
    constexpr int margin = 2;

    for (int y = span.top; y <= span.bottom; ++y)
    {
        int first = span.left, last = span.right;
        if (rowBounds)
        {
            const double dy = (double) (float) y - centre.y;
            const double b = 2.0 * dy * c * sn * (ia2 - ib2);
            // The -1 puts the roots where the distance is 1. For radii 10 and 5 at (50, 50),
            // unturned, row 53 has a = 0.01, b = 0 and c0 = -0.64, so root = 0.16 and the
            // crossings are 42 and 58, widened to 40 and 60.
            const double c0 = dy * dy * (ia2 * sn * sn + ib2 * c * c) - 1.0;
            const double disc = b * b - 4.0 * a * c0;
            if (disc < 0.0)
            {
                // The row misses the ellipse; a first column beyond the span leaves every pixel at
                // the outside value.
                first = span.right + 1;
            }
            else
            {
                const double root = std::sqrt(disc);
                first = std::max(span.left, (int) std::floor(centre.x + (-b - root) / (2.0 * a)) - margin);
                last = std::min(span.right, (int) std::ceil(centre.x + (-b + root) / (2.0 * a)) + margin);
            }
        }

        uint8_t* row = mask.getRowPointer(y);
        for (int x = span.left; x <= span.right; ++x)
        {
            double f = outside;
            if (x >= first && x <= last)
            {
                const double s = smoothStep(falloffAt(SxPoint((float) x, (float) y)));
                f = invert ? 1.0 - s : s;
            }
            // The noise runs from -1.5 to just under 1.5, so a full 255 can come out as 253 to 255
            // and a 0 as 0 or 1. The clamp stops the byte from wrapping.
            const double value = (random.nextFloat() - 0.5) * 3.0 + f * 255.0;
            row[x] = (uint8_t) std::clamp((int) value, 0, 255);
        }
    }
}

void SxEllipseShape::drawFilled(SxImageRgbaBytes& image, uint32_t colour, bool invert)
{
    updateCache();
    if (! image.isValid())
        return;

    // Alpha is the lowest byte and the others follow upwards: 0x11223344 gives 0x33, 0x22, 0x11
    // with alpha 0x44.
    const uint8_t rgb[3] = { (uint8_t) (colour >> 8), (uint8_t) (colour >> 16), (uint8_t) (colour >> 24) };
    const double colourAlpha = (double) (colour & 0xffu);
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* pixel = image.getRow(y);
        for (int x = 0; x < image.width; ++x, pixel += 4)
        {
            const double s = smoothStep(falloffAt(SxPoint((float) x, (float) y)));
            // The falloff is 1 outside, so the plain form colours the surroundings and leaves the
            // middle clear; invert colours the ellipse.
            const int alpha = (int) (colourAlpha * (invert ? 1.0 - s : s));
            SxOverRule::blend(pixel, rgb, alpha);
        }
    }
}

void SxEllipseShape::drawOutlineMask(SxImageAlphaByte& mask, bool erase)
{
    updateCache();
    const uint8_t value = erase ? 0 : 255;
    // Joins span at most about 30 pixels, and the 0.5 cap keeps small ellipses round: radii 30 and
    // 40 have diagonal 50, so 0.6 is cut to 0.5 and 13 lines are drawn.
    walkOutline(*this, std::min(30.0 / diagonalOf(radii), 0.5),
                [&](const SxPoint& a, const SxPoint& b) { plotMaskLine(mask, a, b, value); });
}

void SxEllipseShape::drawOutline(SxImageRgbaBytes& image, bool erase)
{
    updateCache();
    const uint32_t colour = erase ? 0u : white;
    // Joins of about 5 pixels; a diagonal of 50 gives step 0.1 and 63 lines.
    walkOutline(*this, 5.0 / diagonalOf(radii),
                [&](const SxPoint& a, const SxPoint& b) { image.drawLine(a, b, colour); });
}

void SxEllipseShape::drawHandles(SxImageRgbaBytes& image, bool erase, float handleRadius, float crossSize,
                                 bool withCentre)
{
    updateCache();
    const uint32_t colour = erase ? 0u : white;
    const float cx = centre.x, cy = centre.y;

    if (crossSize > 0.0f)
    {
        image.drawLine({ cx, cy - crossSize }, { cx, cy + crossSize }, colour);
        image.drawLine({ cx - crossSize, cy }, { cx + crossSize, cy }, colour);
    }
    if (withCentre)
    {
        // The black disc goes first and is one pixel larger, so a dark rim remains around the
        // centre handle.
        image.fillCircle(centre, handleRadius + 1.0f, erase ? 0u : opaqueBlack);
        image.fillCircle(centre, handleRadius, colour);
    }
    for (int i = 0; i < 4; ++i)
        image.fillCircle(getHandlePoint(i), handleRadius, colour);
}
