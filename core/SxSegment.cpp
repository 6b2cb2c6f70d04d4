/*
 * Stores a two-point segment, measures distances to it, stretches it to a rectangle's border and
 * finds crossings. updateDirection derives the direction and length fields from the end points;
 * loadFromPropertySet and extendToRect move the ends without refreshing them. Distances are worked
 * out in float, while intersect uses whole numbers in 64 bits, and segmentDistance combines the
 * two.
 */
#include "SxSegment.h"

#include "SxPropertySet.h"
#include "SxStoredNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Only the x and y of both ends are stored, in a nested set under key; weights and further values
// are not.
void SxSegment::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    SxPropertySet values;
    values.setFloat("mPt1.x", finiteOrZero(mPt1.x));
    values.setFloat("mPt1.y", finiteOrZero(mPt1.y));
    values.setFloat("mPt2.x", finiteOrZero(mPt2.x));
    values.setFloat("mPt2.y", finiteOrZero(mPt2.y));
    set.setPropertySetValue(key, values);
}

// A missing key or a value that is not XML leaves the segment as it was. Otherwise all four
// coordinates are replaced, so the names must match those in saveToPropertySet.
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
    // Equal coordinates are nudged apart, which moves mPt2 itself: (5, 0) to (5, 10) becomes (5,
    // 0) to (5.01, 10). Coincident ends would otherwise give length 0 and divisions by zero below.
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

// Projects p onto the line, with t running from 0 at mPt1 to 1 at mPt2, and measures to the nearer
// end outside that range. For (0, 0) to (10, 0), the point (3, 4) gives t = 0.3 and distance 4;
// (13, 4) gives t = 1.3 and distance 5 to mPt2.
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
    // Length of the probe cast from the midpoint each way; a border farther off is not reached and
    // that end stays put.
    constexpr float segmentChordReach = 5000.0f;

    // The crossing taken as a new end: its position, weight and first
    // further value; the other further values cleared.
    SxPoint chordEnd(const SxPoint& crossing) noexcept
    {
        SxPoint end(crossing.x, crossing.y, crossing.weight);
        end.extra1 = crossing.extra1;
        return end;
    }

    // The nearest side of rect to a point inside it (ties: top, bottom, left,
    // right), as the point on that side.
    SxPoint nearestBorderPoint(const SxPoint& p, const SxRect& rect) noexcept
    {
        const float distances[] = { std::fabs(p.y - rect.top), std::fabs(p.y - rect.bottom),
                                    std::fabs(p.x - rect.left), std::fabs(p.x - rect.right) };
        const SxPoint sides[] = { { p.x, rect.top }, { p.x, rect.bottom }, { rect.left, p.y }, { rect.right, p.y } };
        int nearest = 0;
        for (int i = 1; i < 4; ++i)
            if (distances[i] < distances[nearest])
                nearest = i;
        return SxPoint(sides[nearest].x, sides[nearest].y, 1.0f);
    }
}

// Casts from the midpoint both ways, so an end can move outwards or inwards while the direction is
// kept. In a rectangle from 0 to 100, (40, 50) to (60, 50) becomes (0, 50) to (100, 50).
void SxSegment::extendToRect(const SxRect& rect) noexcept
{
    const SxPoint d(mPt2.x - mPt1.x, mPt2.y - mPt1.y);
    const float e = std::sqrt(d.x * d.x + d.y * d.y);
    // The negated comparison also turns away a NaN length.
    if (! (e > 0.0f) || rect.isNull())
        return;

    const SxPoint mid((mPt1.x + mPt2.x) * 0.5f, (mPt1.y + mPt2.y) * 0.5f);
    if (! (rect.left <= mid.x && mid.x <= rect.right && rect.top <= mid.y && mid.y <= rect.bottom))
        return;

    const SxPoint f(d.x / e * segmentChordReach, d.y / e * segmentChordReach);
    SxPoint crossing;
    if (rect.intersectSegment(SxSegment(mid, SxPoint(mid.x - f.x, mid.y - f.y)), crossing))
        mPt1 = chordEnd(crossing);
    // Starts afresh so that nothing from the first crossing carries over into the second end.
    crossing = SxPoint();
    if (rect.intersectSegment(SxSegment(mid, SxPoint(mid.x + f.x, mid.y + f.y)), crossing))
        mPt2 = chordEnd(crossing);
}

// Walks from mPt1 in steps, finds the border point nearest to each sample and returns the one that
// lay farthest from its sample. If no sample is off the border, or the input is unusable, the
// result is mPt1.
SxPoint SxSegment::farthestBorderPoint(const SxRect& rect, float step) const noexcept
{
    SxPoint result = mPt1;
    const float total = pointDistance(mPt1, mPt2);
    if (! (total > 0.0f) || ! (step > 0.0f) || ! std::isfinite(total))
        return result;

    const SxPoint stepVector((mPt2.x - mPt1.x) / total * step, (mPt2.y - mPt1.y) / total * step);
    SxPoint p = mPt1;
    float best = 0.0f;
    // Counted in whole steps: a walked length summed in floats can stall
    // below total when step is tiny beside it.
    const double stepCount = std::ceil((double) total / (double) step);
    // A total of 10 with step 3 gives four samples, at 0, 3, 6 and 9; mPt2 itself is not sampled.
    for (double i = 0.0; i < stepCount; i += 1.0)
    {
        SxPoint inside = p;
        clampPointToRect(inside, rect);
        const SxPoint border = nearestBorderPoint(inside, rect);
        const float distance = pointDistance(border, p);
        if (distance > best)
        {
            result = border;
            best = distance;
        }
        p.x += stepVector.x;
        p.y += stepVector.y;
    }
    return result;
}

namespace
{
    bool isUsableCoordinate(float v) noexcept
    {
        return std::fabs(v) <= SxSegment::coordinateLimit;   // false for NaN
    }

    // intersect converts the ends to integers and multiplies them, so this check has to come
    // first.
    bool hasUsableEnds(const SxSegment& s) noexcept
    {
        return isUsableCoordinate(s.mPt1.x) && isUsableCoordinate(s.mPt1.y)
            && isUsableCoordinate(s.mPt2.x) && isUsableCoordinate(s.mPt2.y);
    }

    // Both non-zero and of one sign, judged on the whole 64-bit values.
    bool strictlySameSide(int64_t r1, int64_t r2) noexcept
    {
        // A zero means an end lies on the other line, which must still count as meeting.
        return r1 != 0 && r2 != 0 && (r1 > 0) == (r2 > 0);
    }

    // Rounds halves away from zero: 7 / 2 becomes (7 + 1) / 2 = 4, and -7 / 2 becomes -4. The
    // denominator must not be 0.
    int64_t divideRounded(int64_t numerator, int64_t denominator) noexcept
    {
        const int64_t offset = (denominator < 0 ? -denominator : denominator) / 2;
        return (numerator < 0 ? numerator - offset : numerator + offset) / denominator;
    }
}

// Writes each segment's line as a*x + b*y + c = 0 and rejects the pair if both ends of one lie
// strictly on one side of the other. For (0, 0) to (10, 10) and (0, 10) to (10, 0) the denominator
// is -200 and both numerators are -1000, giving (5, 5). On false, out is untouched.
bool SxSegment::intersect(const SxSegment& other, SxPoint& out) const noexcept
{
    if (! hasUsableEnds(*this) || ! hasUsableEnds(other))
        return false;

    // The casts drop fractions towards zero, so 2.9 counts as 2 and the crossing is a whole-number
    // point.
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
    // Parallel lines, including overlapping segments on one line, report no crossing;
    // segmentDistance then relies on the end points.
    if (denominator == 0)
        return false;

    out.x = (float) divideRounded(b1 * c2 - b2 * c1, denominator);
    out.y = (float) divideRounded(a2 * c1 - a1 * c2, denominator);
    return true;
}

// When two segments do not cross, their shortest gap involves an end of one of them, so four end
// distances are enough. The result never exceeds 65535, and a NaN distance is passed over by
// std::min.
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
