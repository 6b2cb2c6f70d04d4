/*
 * Maps points between a four-corner shape and a scaled unit square. The way out is computed
 * directly from the corners, while the way in uses the stored inverse mapping, which updateMapping
 * derives from the corners.
 */
#include "SxQuadTransform.h"

SxQuadTransform::SxQuadTransform(const SxPoint& c0, const SxPoint& c1, const SxPoint& c2, const SxPoint& c3)
    : corners { c0, c1, c2, c3 }
{
    SxQuadTransform::updateMapping();
}

void SxQuadTransform::updateMapping() noexcept { mapping.setFromCorners(corners); }

SxPoint SxQuadTransform::getCentre() const noexcept
{
    SxPoint c = corners[0];
    c.x = (corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4.0f;
    c.y = (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4.0f;
    return c;
}

SxPoint SxQuadTransform::getCorner(int i) const noexcept
{
    return i >= 0 && i <= 3 ? corners[i] : SxPoint();
}

// Changes the corner alone. Call updateMapping after the last change, since toUnitCoordinates
// keeps using the previous mapping until then.
void SxQuadTransform::setCorner(int i, const SxPoint& p) noexcept
{
    if (i >= 0 && i <= 3)
        corners[i] = p;
}

SxPoint SxQuadTransform::fromUnitCoordinates(float x, float y) const noexcept
{
    // The scales are divisors here, so neither may be zero.
    return SxUnitMapping::fromUnit(corners, x / unitScaleX, y / unitScaleY);
}

SxPoint SxQuadTransform::toUnitCoordinates(const SxPoint& p) const noexcept
{
    SxPoint unit;
    mapping.toUnit(p.x, p.y, unit.x, unit.y);
    unit.x *= unitScaleX;
    unit.y *= unitScaleY;
    return unit;
}

bool SxQuadTransform::containsPoint(const SxPoint& p) const noexcept
{
    return corners[0].x <= p.x && p.x <= corners[2].x && corners[0].y <= p.y && p.y <= corners[3].y;
}
