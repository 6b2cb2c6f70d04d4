/*
 * Checks how SelectMaskData stores its strokes and curves in a property set, reads them back and
 * rescales them. A record is saved as one nested set, kept as XML text under a single key, with a
 * count and a numbered key for each kind of item. Loading replaces the old contents. Several tests
 * therefore load into a record that is already filled, and then feed in missing, unparsable or
 * oversized values to see what remains.
 */
#include "imaging/strokes/SelectMaskData.h"

#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

namespace selectMaskDataTest
{
    // The two strokes differ in points, colour, style and diameter, and the second curve is empty,
    // so items that are swapped or dropped on loading show up in the checks.
    SelectMaskData filledRecord()
    {
        SelectMaskData record;
        SxStroke keep(SxPointList { SxPoint(100, 50, 0.5f), SxPoint(300, 150) }, 0x80402010u, 0.75f);
        keep.setDiameter(40.0f);
        SxStroke remove(SxPointList { SxPoint(10, 20) }, SxStroke::opaqueWhite, 1.0f);
        remove.strokeStyle = 1;
        record.strokes = { keep, remove };
        SxBezierCurve curve;
        curve.controlPoints.push_back({ SxPoint(200, 100), SxPoint(180, 90), SxPoint(220, 110) });
        curve.closed = true;
        curve.positivePath = false;
        record.curves = { curve, SxBezierCurve() };
        return record;
    }

    // Text that does not parse yields an empty set. The reads that follow then return their
    // fallback, so a test fails on an expectation instead of on a null pointer.
    SxPropertySet childOf(const SxPropertySet& set, const char* key)
    {
        SxPropertySet child;
        const auto xml = SxPropertySet::parseXmlText(set.getValue(key));
        if (xml != nullptr)
            child.fromPlistXml(*xml);
        return child;
    }

    TEST(SelectMaskData, SavesAndLoadsBackReplacingWhatWasThere)
    {
        SxPropertySet set;
        SelectMaskData().saveToPropertySet(set, "mask");
        const SxPropertySet emptyChild = childOf(set, "mask");
        // The fallback of -1 tells a stored count of 0 apart from a count that was not written.
        EXPECT_EQ(emptyChild.readInt("StrokeCount", -1), 0);
        EXPECT_EQ(emptyChild.readInt("CurveCount", -1), 0);
        // Loading starts from a filled record, so the empty result shows that old items were
        // removed.
        SelectMaskData loaded = filledRecord();
        loaded.loadFromPropertySet(set, "mask");
        EXPECT_TRUE(loaded.strokes.empty());
        EXPECT_TRUE(loaded.curves.empty());

        filledRecord().saveToPropertySet(set, "mask");
        const SxPropertySet child = childOf(set, "mask");
        EXPECT_EQ(child.readInt("StrokeCount", -1), 2);
        EXPECT_EQ(child.readInt("CurveCount", -1), 2);
        // A stroke is itself a property set turned into XML text, nested inside the text of the
        // record.
        EXPECT_TRUE(child.getValue("Stroke1").startsWith("<?xml"));

        // Grows the list to five so that loading two strokes has to shrink it. Overwriting items
        // in place would leave three extra.
        loaded.strokes.resize(5);
        loaded.loadFromPropertySet(set, "mask");
        ASSERT_EQ(loaded.strokes.size(), 2u);
        ASSERT_EQ(loaded.curves.size(), 2u);
        EXPECT_EQ(loaded.strokes[0].points[0].weight, 0.5f);
        EXPECT_EQ(loaded.strokes[0].getColour(), 0x80402010u);
        EXPECT_EQ(loaded.strokes[0].getDiameter(), 40.0f);
        EXPECT_EQ(loaded.strokes[1].strokeStyle, 1);
        EXPECT_TRUE(loaded.curves[0].closed);
        EXPECT_FALSE(loaded.curves[0].positivePath);
        EXPECT_EQ(loaded.curves[0].controlPoints[0].handle1.x, 180.0f);
        EXPECT_TRUE(loaded.curves[1].controlPoints.empty());
    }

    TEST(SelectMaskData, StrokesWithMissingValuesTakeTheDefaults)
    {
        SxPropertySet strokeKeys;
        strokeKeys.setInt("mColor.red", 10);
        SxPropertySet child;
        // The count of 3 equals the number of keys this set ends up with: the count, Stroke0 and
        // Stroke1. A limit by number of keys therefore does not cut off the absent third stroke.
        child.setInt("StrokeCount", 3);
        child.setPropertySetValue("Stroke0", strokeKeys);
        child.setString("Stroke1", "not xml");
        // "Stroke2" is missing.
        SxPropertySet set;
        set.setPropertySetValue("mask", child);

        SelectMaskData loaded;
        loaded.loadFromPropertySet(set, "mask");
        ASSERT_EQ(loaded.strokes.size(), 3u);
        const SxStroke& read = loaded.strokes[0];
        EXPECT_EQ(read.getColour() & 0xffu, 255u);
        // Red lies in bits 8 to 15 and keeps its stored 10, while the component in the low byte
        // was not stored and comes back as 255.
        EXPECT_EQ((read.getColour() >> 8) & 0xffu, 10u);
        // A stroke whose set is readable but has no diameter gets 50. A stroke with no readable
        // set, as in the loop below, keeps the 10 of a fresh stroke. The two defaults must not be
        // merged.
        EXPECT_EQ(read.getDiameter(), 50.0f);
        for (size_t i : { 1u, 2u })
        {
            const SxStroke& fresh = loaded.strokes[i];
            EXPECT_EQ(fresh.getDiameter(), 10.0f) << i;
            EXPECT_EQ(fresh.getColour(), SxStroke::opaqueWhite) << i;
            EXPECT_EQ(fresh.strokeStyle, 0) << i;
            EXPECT_TRUE(fresh.points.empty()) << i;
        }
        EXPECT_TRUE(loaded.curves.empty());
    }

    TEST(SelectMaskData, UnreadableValuesAndCountsLeaveItEmptyOrShort)
    {
        SxPropertySet set;
        set.setString("text", "not xml at all");
        // This value parses, but its counts are the word "many" and the text "-5", and both must
        // end up as no items.
        set.setString("wrongTypes", "<plist><dict><key>StrokeCount</key><string>many</string>"
                                    "<key>CurveCount</key><string>-5</string></dict></plist>");
        for (const char* key : { "text", "wrongTypes", "missing" })
        {
            SelectMaskData loaded = filledRecord();
            loaded.loadFromPropertySet(set, key);
            EXPECT_TRUE(loaded.strokes.empty()) << key;
            EXPECT_TRUE(loaded.curves.empty()) << key;
        }

        // Counts far past the keys read no more items than the set has keys.
        SxPropertySet child;
        child.setInt("StrokeCount", 0x7fffffff);
        child.setInt("CurveCount", 0x7fffffff);
        set.setPropertySetValue("huge", child);
        SelectMaskData loaded;
        loaded.loadFromPropertySet(set, "huge");
        // The nested set holds just the two counts, hence the limit of 2. Fewer items are accepted
        // as well.
        EXPECT_LE(loaded.strokes.size(), 2u);
        EXPECT_LE(loaded.curves.size(), 2u);
    }

    TEST(SelectMaskData, RescaleStretchesStrokesAndEveryCurvePoint)
    {
        SelectMaskData record = filledRecord();
        // The factor for each axis is the first size over the second: 500 / 1000 = 0.5 across and
        // 500 / 500 = 1 down. The point (300, 150) moves to (150, 150).
        record.rescale(SxPoint(500, 500), SxPoint(1000, 500));
        EXPECT_EQ(record.strokes[0].points[1].x, 150.0f);
        EXPECT_EQ(record.strokes[0].points[1].y, 150.0f);
        EXPECT_EQ(record.strokes[0].points[0].weight, 0.5f);
        // The diameter follows the 0.5 of the x axis, from 40 to 20. Averaging both factors would
        // give 30.
        EXPECT_EQ(record.strokes[0].getDiameter(), 20.0f);
        // No diameter was set on this stroke, so it is the initial 10 that is halved.
        EXPECT_EQ(record.strokes[1].getDiameter(), 5.0f);
        const SxBezierControlPoint& c = record.curves[0].controlPoints[0];
        EXPECT_EQ(c.anchor.x, 100.0f);
        EXPECT_EQ(c.anchor.y, 100.0f);
        EXPECT_EQ(c.handle1.x, 90.0f);
        EXPECT_EQ(c.handle1.y, 90.0f);
        EXPECT_EQ(c.handle2.x, 110.0f);
        EXPECT_EQ(c.handle2.y, 110.0f);

        record.clear();
        EXPECT_TRUE(record.strokes.empty());
        EXPECT_TRUE(record.curves.empty());
    }

    TEST(SelectMaskData, CountsPastTheStoredBytesReadOnlyWhatIsThere)
    {
        // Packs the integers as four bytes each and encodes them as JUCE's memory block text, the
        // form in which the points are stored.
        auto blockText = [](std::initializer_list<int> ints)
        {
            juce::MemoryOutputStream out;
            for (int i : ints)
                out.writeInt(i);
            return out.getMemoryBlock().toBase64Encoding();
        };
        struct Case
        {
            const char* name;
            juce::String line, curve;
        };
        // In the curve blocks the count is the fourth integer, after 258 and two flags. In the
        // last row the stroke block has no leading 258, and the curve block has four bytes after
        // its count, too few for the 24 that a point takes.
        const Case cases[] = {
            { "huge counts", blockText({ 258, 0x7fffffff }), blockText({ 258, 1, 1, 0x7fffffff }) },
            { "negative counts", blockText({ 258, -7 }), blockText({ 258, 1, 1, -7 }) },
            { "older block, huge count", blockText({ 0x7fffffff, 0 }), blockText({ 258, 0, 0, 0x7fffffff, 0 }) },
        };
        for (const Case& c : cases)
        {
            SxPropertySet stroke;
            stroke.setString("mLine", c.line);
            SxPropertySet child;
            child.setInt("StrokeCount", 1);
            // The stroke's block sits one level deeper, under mLine in a set of its own, while the
            // curve's block is stored directly under Curve0.
            child.setPropertySetValue("Stroke0", stroke);
            child.setInt("CurveCount", 1);
            child.setString("Curve0", c.curve);
            SxPropertySet set;
            set.setPropertySetValue("mask", child);

            SelectMaskData loaded;
            loaded.loadFromPropertySet(set, "mask");
            ASSERT_EQ(loaded.strokes.size(), 1u) << c.name;
            ASSERT_EQ(loaded.curves.size(), 1u) << c.name;
            EXPECT_TRUE(loaded.strokes[0].points.empty()) << c.name;
            // An empty list alone would not show that memory had been reserved from the bad count.
            // A capacity of 0 does.
            EXPECT_EQ(loaded.strokes[0].points.capacity(), 0u) << c.name;
            EXPECT_TRUE(loaded.curves[0].controlPoints.empty()) << c.name;
            EXPECT_EQ(loaded.curves[0].controlPoints.capacity(), 0u) << c.name;
        }
    }
}
