/*
 * Empties, rescales, saves and reloads the strokes and curves of a selective mask. Saving gathers
 * both lists in a child property set, a count followed by numbered keys, and stores that set under
 * a single key. Loading walks the same keys in the same order, so the prefixes and the numbering
 * from 0 must match on both sides.
 */
#include "SelectMaskData.h"

#include "core/SxPropertySet.h"
#include "imaging/strokes/SxStoredCount.h"

#include <algorithm>

namespace selectMaskDataDetail
{
    const juce::String strokePrefix = "Stroke";
    const juce::String curvePrefix = "Curve";
}

void SelectMaskData::clear()
{
    strokes.clear();
    curves.clear();
}

void SelectMaskData::rescale(const SxPoint& newSize, const SxPoint& oldSize)
{
    for (SxStroke& stroke : strokes)
        stroke.rescale(newSize, oldSize);
    // A zero old width or height gives no ratio to map by, so the curves then keep their
    // coordinates.
    if (oldSize.x == 0.0f || oldSize.y == 0.0f)
        return;
    for (SxBezierCurve& curve : curves)
        for (SxBezierControlPoint& c : curve.controlPoints)
            for (SxPoint* p : { &c.anchor, &c.handle1, &c.handle2 })
                mapPointBetweenSizes(*p, newSize, oldSize, SxFitMode::stretch);
}

void SelectMaskData::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    using namespace selectMaskDataDetail;
    SxPropertySet child;
    child.setInt("StrokeCount", (int) strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i)
        strokes[i].saveToPropertySet(child, strokePrefix + juce::String((int64_t) i));
    child.setInt("CurveCount", (int) curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
        curves[i].saveToPropertySet(child, curvePrefix + juce::String((int64_t) i));
    set.setPropertySetValue(key, child);
}

void SelectMaskData::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    using namespace selectMaskDataDetail;
    // This call is virtual, so a derived class's own clearing runs here too, before anything is
    // read.
    clear();
    const auto xml = SxPropertySet::parseXmlText(set.getValue(key));
    if (xml == nullptr)
        return;
    SxPropertySet child;
    child.fromPlistXml(*xml);

    const int64_t strokeCount = storedCountHeldToKeys(child, "StrokeCount");
    for (int64_t i = 0; i < strokeCount; ++i)
    {
        // The entry is added before it is read, so list position i matches key number i.
        strokes.emplace_back();
        strokes.back().loadFromPropertySet(child, strokePrefix + juce::String(i));
    }
    const int64_t curveCount = storedCountHeldToKeys(child, "CurveCount");
    for (int64_t i = 0; i < curveCount; ++i)
    {
        curves.emplace_back();
        curves.back().loadFromPropertySet(child, curvePrefix + juce::String(i));
    }
}
