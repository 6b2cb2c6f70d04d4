#pragma once

#include "imaging/strokes/SxBezierCurve.h"
#include "imaging/strokes/SxStroke.h"

#include <vector>

class SxPropertySet;

// The record of a selective mask: the strokes painted to mark what to keep
// (style 0) and what to remove, and the outlines traced from the result.
class SelectMaskData
{
public:
    SelectMaskData() = default;
    SelectMaskData(const SelectMaskData&) = default;
    SelectMaskData& operator=(const SelectMaskData&) = default;
    virtual ~SelectMaskData() = default;

    virtual void clear();
    // Stretches strokes and curves from oldSize to newSize (x and y hold a
    // width and a height); stroke diameters follow the width ratio.
    virtual void rescale(const SxPoint& newSize, const SxPoint& oldSize);
    // A child set stored as plist XML under the key: "StrokeCount", "Stroke<i>"
    // (each stroke's own form), "CurveCount", "Curve<i>" (each curve's block).
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Empties both lists, then reads them back when the key holds XML. A
    // stroke key that is missing or holds no XML still gives a new stroke.
    // Counts are held to the number of keys the child set holds.
    virtual void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);

    SxStrokeList strokes;
    std::vector<SxBezierCurve> curves;
};
