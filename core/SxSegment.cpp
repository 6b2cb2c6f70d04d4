#include "SxSegment.h"

#include "SxPropertySet.h"
#include "SxStoredNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void SxSegment::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    SxPropertySet values;
    values.setFloat("mPt1.x", finiteOrZero(mPt1.x));
    values.setFloat("mPt1.y", finiteOrZero(mPt1.y));
    values.setFloat("mPt2.x", finiteOrZero(mPt2.x));
    values.setFloat("mPt2.y", finiteOrZero(mPt2.y));
    set.setPropertySetValue(key, values);
}

void SxSegment::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    if (! set.containsKey(key) || SxPropertySet::parseXmlText(set.getValue(key)) == nullptr)
        return;

    const SxPropertySet values = set.getPropertySetValue(key);
    mPt1.x = readStoredFloat(values, "mPt1.x");
    mPt1.y = readStoredFloat(values, "mPt1.y");
    mPt2.x = readStoredFloat(values, "mPt2.x");
    mPt2.y = readStoredFloat(values, "mPt2.y");
}

void SxSegment::updateDirection() noexcept
{
    if (mPt2.x == mPt1.x)
        mPt2.x += 0.01f;
    if (mPt2.y == mPt1.y)
        mPt2.y += 0.01f;

    dx = (double) mPt2.x - (double) mPt1.x;
    dy = (double) mPt2.y - (double) mPt1.y;
    length = std::sqrt(dx * dx + dy * dy);
    unitX = dx / length;
    unitY = dy / length;
    inverseLength = 1.0 / length;
}

float SxSegment::distanceToPoint(const SxPoint& p) const noexcept
{
    const SxPoint e(mPt2.x - mPt1.x, mPt2.y - mPt1.y);
    if (isZeroVector(e))
        return pointDistance(p, mPt1);

    const float t = ((p.x - mPt1.x) * e.x + (p.y - mPt1.y) * e.y) / (e.x * e.x + e.y * e.y);
    if (t < 0.0f)
        return pointDistance(p, mPt1);
    if (t > 1.0f)
        return pointDistance(p, mPt2);
    return pointDistance(p, SxPoint(mPt1.x + t * e.x, mPt1.y + t * e.y));
}

namespace
{
    bool isUsableCoordinate(float v) noexcept
    {
        return std::fabs(v) <= SxSegment::coordinateLimit;   // false for NaN
    }

    bool hasUsableEnds(const SxSegment& s) noexcept
    {
        return isUsableCoordinate(s.mPt1.x) && isUsableCoordinate(s.mPt1.y)
            && isUsableCoordinate(s.mPt2.x) && isUsableCoordinate(s.mPt2.y);
    }

    // Both non-zero and of one sign, judged on the whole 64-bit values.
    bool strictlySameSide(int64_t r1, int64_t r2) noexcept
    {
        return r1 != 0 && r2 != 0 && (r1 > 0) == (r2 > 0);
    }

    int64_t divideRounded(int64_t numerator, int64_t denominator) noexcept
    {
        const int64_t offset = (denominator < 0 ? -denominator : denominator) / 2;
        return (numerator < 0 ? numerator - offset : numerator + offset) / denominator;
    }
}

bool SxSegment::intersect(const SxSegment& other, SxPoint& out) const noexcept
{
    if (! hasUsableEnds(*this) || ! hasUsableEnds(other))
        return false;

    const int64_t x1 = (int64_t) mPt1.x, y1 = (int64_t) mPt1.y;
    const int64_t x2 = (int64_t) mPt2.x, y2 = (int64_t) mPt2.y;
    const int64_t x3 = (int64_t) other.mPt1.x, y3 = (int64_t) other.mPt1.y;
    const int64_t x4 = (int64_t) other.mPt2.x, y4 = (int64_t) other.mPt2.y;

    const int64_t a1 = y2 - y1, b1 = x1 - x2, c1 = x2 * y1 - x1 * y2;
    if (strictlySameSide(a1 * x3 + b1 * y3 + c1, a1 * x4 + b1 * y4 + c1))
        return false;

    const int64_t a2 = y4 - y3, b2 = x3 - x4, c2 = x4 * y3 - x3 * y4;
    if (strictlySameSide(a2 * x1 + b2 * y1 + c2, a2 * x2 + b2 * y2 + c2))
        return false;

    const int64_t denominator = a1 * b2 - a2 * b1;
    if (denominator == 0)
        return false;

    out.x = (float) divideRounded(b1 * c2 - b2 * c1, denominator);
    out.y = (float) divideRounded(a2 * c1 - a1 * c2, denominator);
    return true;
}

float segmentDistance(const SxSegment& a, const SxSegment& b) noexcept
{
    SxPoint crossing;
    if (a.intersect(b, crossing))
        return 0.0f;

    float nearest = 65535.0f;
    for (float d : { a.distanceToPoint(b.mPt1), a.distanceToPoint(b.mPt2),
                     b.distanceToPoint(a.mPt1), b.distanceToPoint(a.mPt2) })
        nearest = std::min(nearest, d);
    return nearest;
}
