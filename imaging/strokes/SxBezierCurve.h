#pragma once

#include "core/SxPointList.h"

#include <juce_core/juce_core.h>

#include <vector>

class SxPropertySet;

// One anchor of a curve with its two handles: handle 1 is the Bezier control
// point on the side of the previous anchor, handle 2 on the side of the next.
// Only x and y of the handles take part in the geometry.
struct SxBezierControlPoint
{
    SxPoint anchor;
    SxPoint handle1;
    SxPoint handle2;
};

// One cubic segment: start anchor p0, its outgoing handle p1, the next
// incoming handle p2, end anchor p3, and the cubic's coefficients.
struct SxBezierSegment
{
    SxPoint p0, p1, p2, p3;
    double ax = 0.0, bx = 0.0, cx = 0.0;
    double ay = 0.0, by = 0.0, cy = 0.0;

    static SxBezierSegment fromControlPoints(const SxPoint& p0, const SxPoint& p1, const SxPoint& p2,
                                             const SxPoint& p3) noexcept;

    // x and y at parameter t, with the other values of valuesFrom.
    SxPoint pointAt(double t, const SxPoint& valuesFrom) const noexcept;
};

// A piecewise cubic Bezier path: control points in path order, a closed flag
// (a closed curve has a segment from its last anchor back to its first) and a
// positive-path flag (an outer outline rather than a hole; carried, not read).
//
// Every sampling operation takes steps as the parameter steps per segment or
// span: steps that are not above 0 (NaN included) count as 1, and more than
// maxSteps count as maxSteps. A curve without control points samples nothing.
class SxBezierCurve
{
public:
    static constexpr float maxSteps = 10000.0f;
    static constexpr int storedFormat = 258;

    SxBezierCurve() = default;
    SxBezierCurve(const SxBezierCurve&) = default;
    SxBezierCurve& operator=(const SxBezierCurve&) = default;
    ~SxBezierCurve() = default;

    // The block form's memory-block text under the key: int32 258, int32
    // closed, int32 positivePath, int32 count, then per control point the
    // float32 anchor x, y, handle 1 x, y, handle 2 x, y (little-endian).
    void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Clears the control points and reads the key: a nested plist set in the
    // keyed form ("Closed", "PositivePath", "PointCount", "<i>mAnchor.x" ...;
    // missing values 0) or the block form (its format number ignored). Counts
    // are held to what the block holds or to the number of keys of the set. An empty or unreadable value
    // leaves the curve empty with its flags as they were. Every point read has
    // weight 1 and further values 0.
    void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);

    // max(1, n - 1) segments when open, max(1, n) when closed.
    int getSegmentCount() const noexcept;
    // The built segment; an empty segment for an index outside the curve.
    SxBezierSegment getSegment(int index) const noexcept;

    // Appends steps + 1 samples of every segment (t = 0 to 1), each with the
    // weight and further values of the segment's end anchor. A closed curve
    // then gets a copy of the polyline's first point when its last point
    // differs from it in both x and y.
    void flatten(SxPointList& polyline, float steps) const;
    // Samples as flatten (with the start anchor's values) and appends a copy
    // of the run each time its length passes maxLength; consecutive sections
    // share their joint sample, and the run after the last cut is dropped.
    // Needs two control points on an open curve, one on a closed one.
    void flattenIntoSections(std::vector<SxPointList>& sections, float maxLength, float steps) const;
    // Appends steps + 1 samples of each span of a smooth path through the
    // anchors (handles ignored), from the first anchor to the last; samples
    // have weight 1 and further values 0. Open curves of two or more points only.
    void flattenThroughAnchors(SxPointList& polyline, float steps) const;

    // Centre of the box of the anchors and the inner handles; (0, 0) when empty.
    SxPoint getCentre() const noexcept;
    void translate(const SxPoint& offset) noexcept;
    // Turns (clockwise on screen for a positive angle, y pointing down) and
    // scales every anchor and handle about the centre; moved points get
    // weight 1 and further values 0.
    void rotateAndScale(double angle, const SxPoint& centre, float scale) noexcept;
    // Moves each inner point's handles toward the chord of its neighbours, by
    // amount (1 full, 0 none); the first and last points, and a point whose
    // neighbours coincide, stay.
    void smoothHandles(float amount) noexcept;
    // New open curves of anchor-to-anchor length just over maxLength each,
    // sharing their joint control points; the last ends with its final point twice.
    std::vector<SxBezierCurve> splitByLength(float maxLength) const;
    // Keeps the first control point, each one at least minDistance from the
    // last kept anchor, and always the last.
    void removeCloseAnchors(float minDistance);

    std::vector<SxBezierControlPoint> controlPoints;
    bool closed = false;
    bool positivePath = true;

private:
    void readKeyedForm(const juce::XmlElement& xml);
    void readBlockForm(const juce::String& text);
};
