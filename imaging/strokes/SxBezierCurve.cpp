/*
 * Stores and reloads a cubic Bezier outline, samples it into polylines and edits its control
 * points. A segment runs from one anchor to the next, shaped by the first point's handle2 and the
 * second point's handle1; a closed curve adds a segment back to its first anchor. Two of the
 * flatten methods evaluate the polynomial from getSegment at evenly spaced parameters, while
 * flattenThroughAnchors ignores the handles and works from anchors alone. Saving writes a compact
 * block; loading also accepts an XML form with one key per coordinate.
 */
#include "SxBezierCurve.h"

#include "core/SxGeometry.h"
#include "core/SxPropertySet.h"
#include "core/SxResampling.h"
#include "core/SxStoredNumber.h"
#include "core/SxUntrustedText.h"
#include "imaging/strokes/SxStoredCount.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int64_t bytesPerStoredControlPoint = 6 * 4;

    struct CurveCoordinateKey
    {
        const char* suffix;
        float SxPoint::*coordinate;
        SxPoint SxBezierControlPoint::*point;
    };

    // Each entry ties a key suffix to the two member pointers that reach its coordinate, so
    // readKeyedForm fills a point in one loop. For point 0 the first key is "0mAnchor.x".
    constexpr CurveCoordinateKey curveCoordinateKeys[] = {
        { "mAnchor.x", &SxPoint::x, &SxBezierControlPoint::anchor },
        { "mAnchor.y", &SxPoint::y, &SxBezierControlPoint::anchor },
        { "mHandle1.x", &SxPoint::x, &SxBezierControlPoint::handle1 },
        { "mHandle1.y", &SxPoint::y, &SxBezierControlPoint::handle1 },
        { "mHandle2.x", &SxPoint::x, &SxBezierControlPoint::handle2 },
        { "mHandle2.y", &SxPoint::y, &SxBezierControlPoint::handle2 },
    };

    float usableCurveSteps(float steps) noexcept
    {
        // The negated test also catches NaN, so NaN, zero and negative counts all become 1 and the
        // divisions by this result never meet zero.
        if (! (steps > 0.0f))
            return 1.0f;
        return std::min(steps, SxBezierCurve::maxSteps);
    }

    // The parameters 0, step, 2 step, ... up to a little past 1, accumulated
    // by repeated addition in double.
    template <typename Visit>
    void forEachSegmentParameter(float steps, Visit&& visit)
    {
        const double step = 1.0 / (double) usableCurveSteps(steps);
        // The extra tenth of a step keeps the end sample when repeated addition lands slightly
        // above 1, yet is too small to admit another: 4 steps give 0, 0.25, 0.5, 0.75 and 1, and
        // 1.25 exceeds the limit of 1.025.
        const double limit = 1.0 + 0.1 * step;
        for (double t = 0.0; t <= limit; t += step)
            visit(t);
    }

    template <typename Each>
    void forEachCurvePoint(std::vector<SxBezierControlPoint>& points, Each&& each)
    {
        for (SxBezierControlPoint& c : points)
        {
            each(c.anchor);
            each(c.handle1);
            each(c.handle2);
        }
    }

    SxPoint curvePointAtXY(float x, float y) noexcept { return SxPoint(x, y); }

    SxBezierControlPoint storedControlPoint(float ax, float ay, float h1x, float h1y, float h2x, float h2y) noexcept
    {
        return { curvePointAtXY(ax, ay), curvePointAtXY(h1x, h1y), curvePointAtXY(h2x, h2y) };
    }
}

// Turns the four points into coefficients so that x(t) = ax t^3 + bx t^2 + cx t + p0.x, and y
// likewise. The order c, b, a matters, as each uses the ones before it. For x values 0, 1, 2, 3
// the result is cx 3, bx 0, ax 0, an even run from 0 to 3.
SxBezierSegment SxBezierSegment::fromControlPoints(const SxPoint& p0, const SxPoint& p1, const SxPoint& p2,
                                                   const SxPoint& p3) noexcept
{
    SxBezierSegment s;
    s.p0 = p0;
    s.p1 = p1;
    s.p2 = p2;
    s.p3 = p3;
    s.cx = 3.0f * (p1.x - p0.x);
    s.bx = (double) (3.0f * (p2.x - p1.x)) - s.cx;
    s.ax = (double) (p3.x - p0.x) - s.bx - s.cx;
    s.cy = 3.0f * (p1.y - p0.y);
    s.by = (double) (3.0f * (p2.y - p1.y)) - s.cy;
    s.ay = (double) (p3.y - p0.y) - s.by - s.cy;
    return s;
}

SxPoint SxBezierSegment::pointAt(double t, const SxPoint& valuesFrom) const noexcept
{
    const double t2 = t * t, t3 = t2 * t;
    // Starting from a copy carries over whatever valuesFrom holds besides x and y. flatten passes
    // the segment's end point, flattenIntoSections its start point.
    SxPoint p = valuesFrom;
    p.x = (float) (ax * t3 + bx * t2 + cx * t + p0.x);
    p.y = (float) (ay * t3 + by * t2 + cy * t + p0.y);
    return p;
}

// --- Storage -------------------------------------------------------------------

void SxBezierCurve::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    // The block is four ints, then six floats a point, so two points take 16 + 48 = 64 bytes.
    // readBlockForm relies on this order, and bytesPerStoredControlPoint on the size of a point.
    juce::MemoryOutputStream out;
    out.writeInt(storedFormat);
    out.writeInt(closed ? 1 : 0);
    out.writeInt(positivePath ? 1 : 0);
    out.writeInt((int) controlPoints.size());
    for (const SxBezierControlPoint& c : controlPoints)
        for (float v : { c.anchor.x, c.anchor.y, c.handle1.x, c.handle1.y, c.handle2.x, c.handle2.y })
            out.writeFloat(v);
    set.setString(key, out.getMemoryBlock().toBase64Encoding());
}

void SxBezierCurve::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    controlPoints.clear();
    const juce::String value = set.getValue(key);
    // XML is tried first, and other non-empty text is taken as the block. An empty value leaves
    // the curve without points and its two flags as they were.
    if (const auto xml = SxPropertySet::parseXmlText(value))
        readKeyedForm(*xml);
    else if (value.isNotEmpty())
        readBlockForm(value);
}

void SxBezierCurve::readKeyedForm(const juce::XmlElement& xml)
{
    SxPropertySet keyed;
    keyed.fromPlistXml(xml);
    closed = keyed.readInt("Closed", 0) != 0;
    positivePath = keyed.readInt("PositivePath", 0) != 0;
    const int64_t count = storedCountHeldToKeys(keyed, "PointCount");
    for (int64_t i = 0; i < count; ++i)
    {
        const juce::String prefix(i);
        SxBezierControlPoint c;
        for (const CurveCoordinateKey& k : curveCoordinateKeys)
            (c.*(k.point)).*(k.coordinate) = readStoredFloat(keyed, prefix + k.suffix);
        controlPoints.push_back(c);
    }
}

void SxBezierCurve::readBlockForm(const juce::String& text)
{
    juce::MemoryBlock block;
    if (! SxUntrustedText::readMemoryBlock(text, block))
        return;
    // The stream reads the block in place instead of copying it, so the block has to stay alive
    // and unchanged until the last point is read.
    juce::MemoryInputStream in(block, false);
    in.readInt();
    closed = in.readInt() != 0;
    positivePath = in.readInt() != 0;
    const int stored = in.readInt();
    // The count is limited to the whole points the remaining bytes can supply before it is used to
    // reserve memory: a stored 5 with 50 bytes left gives 2. Zero or less gives none.
    const int64_t count = stored <= 0 ? 0 : std::min<int64_t>(stored, in.getNumBytesRemaining() / bytesPerStoredControlPoint);
    controlPoints.reserve((size_t) count);
    for (int64_t i = 0; i < count; ++i)
    {
        float v[6];
        for (float& f : v)
            f = in.readFloat();
        controlPoints.push_back(storedControlPoint(v[0], v[1], v[2], v[3], v[4], v[5]));
    }
}

// --- Segments and sampling -------------------------------------------------------

int SxBezierCurve::getSegmentCount() const noexcept
{
    const int n = (int) controlPoints.size();
    // Four points make 3 segments when open and 4 when closed. The floor of 1 gives a lone point
    // its segment, but it also applies to an empty curve, so callers test for that themselves.
    return std::max(1, closed ? n : n - 1);
}

SxBezierSegment SxBezierCurve::getSegment(int index) const noexcept
{
    const int n = (int) controlPoints.size();
    if (n == 0 || index < 0 || index >= getSegmentCount())
        return {};
    if (n == 1)
    {
        // A lone point yields a loop that leaves its anchor towards handle2 and returns to the
        // same anchor.
        const SxBezierControlPoint& only = controlPoints.front();
        return SxBezierSegment::fromControlPoints(only.anchor, only.handle2, only.anchor, only.anchor);
    }
    const SxBezierControlPoint& from = controlPoints[(size_t) index];
    const SxBezierControlPoint& to = controlPoints[(size_t) ((index + 1) % n)];
    return SxBezierSegment::fromControlPoints(from.anchor, from.handle2, to.handle1, to.anchor);
}

void SxBezierCurve::flatten(SxPointList& polyline, float steps) const
{
    if (controlPoints.empty())
        return;
    for (int i = 0; i < getSegmentCount(); ++i)
    {
        const SxBezierSegment segment = getSegment(i);
        // Both ends of each segment are sampled, so an anchor between two segments is added twice:
        // 3 open points at 4 steps give 10 samples.
        forEachSegmentParameter(steps, [&](double t) { polyline.push_back(segment.pointAt(t, segment.p3)); });
    }

    if (closed && ! polyline.empty())
    {
        const SxPoint first = polyline.front();
        const SxPoint& last = polyline.back();
        if (last.x != first.x && last.y != first.y)
            polyline.push_back(first);
    }
}

void SxBezierCurve::flattenIntoSections(std::vector<SxPointList>& sections, float maxLength, float steps) const
{
    if (controlPoints.empty() || (! closed && controlPoints.size() < 2))
        return;

    SxPoint previous = controlPoints.front().anchor;
    SxPointList run;
    float length = 0.0f;
    for (int i = 0; i < getSegmentCount(); ++i)
    {
        const SxBezierSegment segment = getSegment(i);
        forEachSegmentParameter(steps, [&](double t)
        {
            const SxPoint sample = segment.pointAt(t, segment.p0);
            run.push_back(sample);
            length += pointDistance(previous, sample);
            if (length > maxLength)
            {
                // A section ends only once it has passed maxLength. Its last sample also opens the
                // next run, so neighbouring sections meet without a gap, and the length carries on
                // across segment joins.
                sections.push_back(run);
                run.assign(1, sample);
                length = 0.0f;
            }
            previous = sample;
        });
    }
}

void SxBezierCurve::flattenThroughAnchors(SxPointList& polyline, float steps) const
{
    const int n = (int) controlPoints.size();
    if (closed || n < 2)
        return;

    const float u = 1.0f / usableCurveSteps(steps);
    auto anchor = [this](int i) -> const SxPoint& { return controlPoints[(size_t) i].anchor; };
    for (int j = 0; j <= n - 2; ++j)
    {
        // The span from b to c also needs the anchors on either side; at the ends of the curve the
        // end anchor stands in for the absent one. Three anchors give the index sets 0, 0, 1, 2
        // and 0, 1, 2, 2.
        const SxPoint& a = anchor(std::max(j - 1, 0));
        const SxPoint& b = anchor(j);
        const SxPoint& c = anchor(j + 1);
        const SxPoint& d = anchor(j < n - 2 ? j + 2 : j + 1);
        for (float t = 0.0f; t < 1.0f + u; t += u)
            polyline.emplace_back(interpolateFourPoints(t, a.x, b.x, c.x, d.x),
                                  interpolateFourPoints(t, a.y, b.y, c.y, d.y));
    }
}

// --- Geometry --------------------------------------------------------------------

SxPoint SxBezierCurve::getCentre() const noexcept
{
    if (controlPoints.empty())
        return SxPoint(0.0f, 0.0f);

    SxRect bound = SxRect::emptyStart;
    auto take = [&bound](const SxPoint& p) { unionDirtyRect(bound, SxRect(p.x, p.y, p.x, p.y)); };

    const size_t last = controlPoints.size() - 1;
    for (size_t i = 0; i <= last; ++i)
    {
        take(controlPoints[i].anchor);
        // The first handle1 and the last handle2 are left out, as an open curve draws with
        // neither. A lone point contributes just its anchor.
        if (i > 0)
            take(controlPoints[i].handle1);
        if (i < last)
            take(controlPoints[i].handle2);
    }
    return SxPoint((bound.left + bound.right) * 0.5f, (bound.top + bound.bottom) * 0.5f);
}

void SxBezierCurve::translate(const SxPoint& offset) noexcept
{
    // Handles hold absolute positions, so they must shift together with their anchors or the curve
    // would change shape.
    forEachCurvePoint(controlPoints, [&offset](SxPoint& p)
    {
        p.x += offset.x;
        p.y += offset.y;
    });
}

void SxBezierCurve::rotateAndScale(double angle, const SxPoint& centre, float scale) noexcept
{
    const float c = (float) std::cos(angle), s = (float) std::sin(angle);
    forEachCurvePoint(controlPoints, [&](SxPoint& p)
    {
        // Both offsets are taken before p is overwritten, since each new coordinate needs the old
        // x and y. A quarter turn takes the offset (1, 0) to about (0, 1).
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        p = SxPoint(centre.x + scale * (dx * c - dy * s), centre.y + scale * (dy * c + dx * s));
    });
}

void SxBezierCurve::smoothHandles(float amount) noexcept
{
    const size_t n = controlPoints.size();
    if (n < 3)
        return;
    // Smoothing needs a neighbour on each side, so the first and last points keep their handles,
    // even on a closed curve. Anchors stay put, so one point's result does not affect the next.
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const SxPoint& before = controlPoints[i - 1].anchor;
        const SxPoint& after = controlPoints[i + 1].anchor;
        SxBezierControlPoint& c = controlPoints[i];
        const float dx = after.x - before.x, dy = after.y - before.y;
        const float chord = std::sqrt(dx * dx + dy * dy);
        // Neighbours that coincide give no direction to smooth along.
        if (! (chord > 0.0f))
            continue;
        const float ux = dx / chord, uy = dy / chord;
        const float hp = 0.5f * pointDistance(c.anchor, before);
        const float hn = 0.5f * pointDistance(after, c.anchor);
        // An amount of 0 keeps the old handles and 1 replaces them, with values between blending.
        // For anchors at x 0, 4 and 10 on a level line, hp is 2 and hn is 3, so amount 1 puts the
        // middle handles at 2 and 7.
        const float keep = 1.0f - amount;
        c.handle1.x = (c.anchor.x - hp * ux) * amount + c.handle1.x * keep;
        c.handle1.y = (c.anchor.y - hp * uy) * amount + c.handle1.y * keep;
        c.handle2.x = (c.anchor.x + hn * ux) * amount + c.handle2.x * keep;
        c.handle2.y = (c.anchor.y + hn * uy) * amount + c.handle2.y * keep;
    }
}

std::vector<SxBezierCurve> SxBezierCurve::splitByLength(float maxLength) const
{
    std::vector<SxBezierCurve> sections;
    if (controlPoints.empty())
        return sections;

    SxBezierCurve current;
    current.controlPoints.push_back(controlPoints.front());
    SxPoint previous = controlPoints.front().anchor;
    float sum = 0.0f;
    for (size_t i = 1; i < controlPoints.size(); ++i)
    {
        sum += pointDistance(controlPoints[i].anchor, previous);
        current.controlPoints.push_back(controlPoints[i]);
        // Length is measured straight from anchor to anchor, not along the curve. With anchors at
        // 0, 6, 12 and 18 and a limit of 10, the first section ends at 12, and that point is
        // repeated as the start of the next.
        if (sum > maxLength)
        {
            sections.push_back(current);
            current = SxBezierCurve();
            current.controlPoints.push_back(controlPoints[i]);
            sum = 0.0f;
        }
        previous = controlPoints[i].anchor;
    }
    if (sum != 0.0f)
    {
        current.controlPoints.push_back(controlPoints.back());
        sections.push_back(current);
    }
    return sections;
}

void SxBezierCurve::removeCloseAnchors(float minDistance)
{
    if (controlPoints.empty())
        return;
    std::vector<SxBezierControlPoint> kept { controlPoints.front() };
    const size_t last = controlPoints.size() - 1;
    // Distance is taken from the last anchor kept, not the previous one, and the final point stays
    // however close it is. With x at 0, 3, 6, 7 and a minimum of 5, the points 0, 6 and 7 remain.
    for (size_t i = 1; i <= last; ++i)
        if (i == last || pointDistance(controlPoints[i].anchor, kept.back().anchor) >= minDistance)
            kept.push_back(controlPoints[i]);
    controlPoints.swap(kept);
}
