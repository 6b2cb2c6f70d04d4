// The stored forms of the selective mask's records: a key's value read as a
// curve block, a point list (tagged block, older block, older child set), a
// selective-mask record and a hand-tint stroke, then written back.
#include "fuzz/FuzzTarget.h"

#include "core/SxPointList.h"
#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"
#include "imaging/strokes/SelectMaskData.h"
#include "imaging/strokes/SxBezierCurve.h"
#include "imaging/strokes/SxHandTintStroke.h"

SX_FUZZ_TARGET(traced_curves)
{
    SxFuzz::initialiseOnce();
    SxPropertySet set;
    set.setString("value", SxUntrustedText::fromBytes(data, size));

    SxBezierCurve curve;
    curve.loadFromPropertySet(set, "value");
    curve.saveToPropertySet(set, "curve");

    SxPointList points;
    readPointList(points, set, "value");
    writePointList(points, set, "points");

    SelectMaskData record;
    record.loadFromPropertySet(set, "value");
    record.rescale(SxPoint(50.0f, 200.0f), SxPoint(100.0f, 100.0f));
    record.saveToPropertySet(set, "record");

    SxHandTintStroke stroke;
    stroke.readFromPropertySet(set, "value");
    stroke.rescale(SxPoint(300.0f, 100.0f), SxPoint(100.0f, 100.0f));
    stroke.writeToPropertySet(set, "stroke");
    return 0;
}
