// The stored stroke records: a key's value as a point list, as a stroke's
// child set and as a Bezier curve (block or keyed form), then what their
// readers' callers do with them.
#include "fuzz/FuzzTarget.h"

#include "core/SxPointList.h"
#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"
#include "imaging/strokes/SxBezierCurve.h"
#include "imaging/strokes/SxStroke.h"

SX_FUZZ_TARGET(stroke_records)
{
    SxFuzz::initialiseOnce();
    SxPropertySet set;
    set.setString("value", SxUntrustedText::fromBytes(data, size));

    SxPointList points;
    readPointList(points, set, "value");
    writePointList(points, set, "written");

    SxStroke stroke;
    stroke.loadFromPropertySet(set, "value");
    stroke.rescale(SxPoint(200.0f, 100.0f), SxPoint(100.0f, 100.0f));
    stroke.saveToPropertySet(set, "stroke");

    SxBezierCurve curve;
    curve.loadFromPropertySet(set, "value");
    SxPointList samples;
    curve.flatten(samples, 2.0f);
    curve.flattenThroughAnchors(samples, 2.0f);
    curve.getCentre();
    curve.smoothHandles(1.0f);
    curve.saveToPropertySet(set, "curve");
    return 0;
}
