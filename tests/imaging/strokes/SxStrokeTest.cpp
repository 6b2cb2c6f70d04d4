/*
 * Checks the stroke record itself and the functions that work on whole stroke lists. Strokes are
 * saved into a named child of a property set and loaded back, and loading is also tried with
 * absent keys, a missing child and text that isn't XML. Further tests cover rescaling to a new
 * image size, seeded shuffling and picking colours from an image. Helpers build strokes whose
 * fields differ from one another, so a swapped or forgotten field shows up.
 */
#include "imaging/strokes/SxStroke.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace strokeRecordTest
{
    // Values such as 0.25 and 0.75 are exact in binary, so they can survive being written as text
    // and still compare equal. The four colour bytes all differ, which exposes swapped channels.
    SxStroke threePointStroke()
    {
        SxPointList points;
        for (float w : { 0.25f, 1.0f, 0.75f })
        {
            SxPoint p(w * 40.0f, 100.0f - w, w);
            p.extra1 = w * 2.0f;
            p.extra2 = -w;
            p.extra3 = 3.0f + w;
            points.push_back(p);
        }
        SxStroke stroke(points, 0x80402010u, 0.5f);
        stroke.setDiameter(12.5f);
        stroke.setSoftness(0.25f);
        stroke.strokeStyle = 1;
        return stroke;
    }

    void expectSameStroke(const SxStroke& a, const SxStroke& b)
    {
        // A different point count leaves this helper before the loop can index past the shorter
        // list.
        ASSERT_EQ(a.points.size(), b.points.size());
        for (size_t i = 0; i < a.points.size(); ++i)
        {
            EXPECT_EQ(a.points[i].x, b.points[i].x);
            EXPECT_EQ(a.points[i].y, b.points[i].y);
            EXPECT_EQ(a.points[i].weight, b.points[i].weight);
            EXPECT_EQ(a.points[i].extra1, b.points[i].extra1);
            EXPECT_EQ(a.points[i].extra2, b.points[i].extra2);
            EXPECT_EQ(a.points[i].extra3, b.points[i].extra3);
        }
        EXPECT_EQ(a.getColour(), b.getColour());
        EXPECT_EQ(a.getOpacity(), b.getOpacity());
        EXPECT_EQ(a.getDiameter(), b.getDiameter());
        EXPECT_EQ(a.getSoftness(), b.getSoftness());
        EXPECT_EQ(a.strokeStyle, b.strokeStyle);
    }

    // A list of strokes told apart by their opacity.
    SxStrokeList numberedStrokes(int count)
    {
        // Opacity serves as an identity tag here: stroke 3 has opacity 3, and getOpacity must
        // return it without limiting it to 1.
        SxStrokeList strokes;
        for (int i = 0; i < count; ++i)
            strokes.emplace_back(SxPointList { SxPoint((float) i, 0.0f) }, SxStroke::opaqueWhite, (float) i);
        return strokes;
    }

    std::vector<float> orderOf(const SxStrokeList& strokes)
    {
        std::vector<float> order;
        for (const SxStroke& s : strokes)
            order.push_back(s.getOpacity());
        return order;
    }

    TEST(SxStroke, SavesAndLoadsBackEqual)
    {
        const SxStroke saved = threePointStroke();
        SxPropertySet set;
        saved.saveToPropertySet(set, "Stroke0");

        const SxPropertySet child = set.getPropertySetValue("Stroke0");
        for (const char* key : { "mLine", "mColor.red", "mColor.green", "mColor.blue", "mColor.alpha", "mOpacity",
                                 "mDiameter", "mSoftness", "strokeStyle" })
            EXPECT_TRUE(child.containsKey(key)) << key;
        // The channels are stored as decimal text: 0x80402010 holds alpha 0x10 = 16 in its low
        // byte, then red 0x20 = 32, green, and blue 0x80 = 128 at the top.
        EXPECT_EQ(child.getValue("mColor.alpha"), "16");
        EXPECT_EQ(child.getValue("mColor.red"), "32");
        EXPECT_EQ(child.getValue("mColor.blue"), "128");

        // Starts from defaults, so each field that matches afterwards must have come from the set.
        SxStroke loaded;
        loaded.loadFromPropertySet(set, "Stroke0");
        expectSameStroke(loaded, saved);

        SxStroke copy;
        copy = saved;
        expectSameStroke(copy, saved);
    }

    TEST(SxStroke, LoadingUsesTheReadingDefaultsAndLeavesTheStrokeWithoutXml)
    {
        const SxStroke empty;
        // A newly made stroke has diameter 10, but a stored one without that key loads as 50, so
        // the two defaults must not be merged.
        EXPECT_EQ(empty.getDiameter(), 10.0f);
        EXPECT_EQ(empty.getColour(), 0xffffffffu);

        SxPropertySet set;
        SxPropertySet child;
        // The child exists but holds no stroke key. Loading then resets every field to its reading
        // default instead of keeping the old values.
        child.setString("unrelated", "1");
        set.setPropertySetValue("bare", child);
        SxStroke loaded = threePointStroke();
        loaded.loadFromPropertySet(set, "bare");
        EXPECT_TRUE(loaded.points.empty());
        EXPECT_EQ(loaded.getColour(), 0xffffffffu);
        EXPECT_EQ(loaded.getOpacity(), 1.0f);
        EXPECT_EQ(loaded.getDiameter(), 50.0f);
        EXPECT_EQ(loaded.getSoftness(), 1.0f);
        EXPECT_EQ(loaded.strokeStyle, 0);

        set.setString("notXml", "12.AAAA");
        for (const char* key : { "missing", "notXml" })
        {
            // Without a readable child nothing may be changed, not even reset, unlike the bare
            // child above. A fresh stroke per key keeps the two cases independent.
            SxStroke kept = threePointStroke();
            kept.loadFromPropertySet(set, key);
            expectSameStroke(kept, threePointStroke());
        }
    }

    TEST(SxStroke, ColourChannelsKeepTheLowEightBits)
    {
        SxPropertySet child;
        // 513 is 2 * 256 + 1 and keeps 1; 300 is 256 + 44 and keeps 44. Clamping would give 255
        // for both. Alpha and blue aren't set and fall back to 255.
        child.setInt("mColor.green", 513);
        child.setInt("mColor.red", 300);
        SxPropertySet set;
        set.setPropertySetValue("s", child);
        SxStroke loaded;
        loaded.loadFromPropertySet(set, "s");
        uint8_t bytes[4];
        unpackColour(loaded.getColour(), bytes);
        EXPECT_EQ(bytes[0], 255);  // alpha
        EXPECT_EQ(bytes[1], 44);   // red
        EXPECT_EQ(bytes[2], 1);    // green
        EXPECT_EQ(bytes[3], 255);  // blue
    }

    TEST(SxStroke, RescaleStretchesPointsAndScalesTheDiameterByWidth)
    {
        SxStroke stroke(SxPointList { SxPoint(10.0f, 5.0f, 0.5f), SxPoint(-3.0f, 12.0f) }, SxStroke::opaqueWhite, 1.0f);
        stroke.setDiameter(7.0f);
        // The new size comes first, then the old one: x grows by 200 / 100 = 2 and y by 200 / 50 =
        // 4. The diameter follows the width alone, 7 * 2 = 14, and is also the return value.
        EXPECT_EQ(stroke.rescale(SxPoint(200.0f, 200.0f), SxPoint(100.0f, 50.0f)), 14.0f);
        EXPECT_EQ(stroke.points[0].x, 20.0f);
        EXPECT_EQ(stroke.points[0].y, 20.0f);
        // Weight is relative to the brush, so it isn't stretched with the position.
        EXPECT_EQ(stroke.points[0].weight, 0.5f);
        EXPECT_EQ(stroke.points[1].x, -6.0f);
        EXPECT_EQ(stroke.points[1].y, 48.0f);
        EXPECT_EQ(stroke.getDiameter(), 14.0f);

        // An old size with a zero side has no usable ratio. Neither axis may then change, even the
        // one whose side is not zero, and the present diameter is returned.
        for (const SxPoint& zeroSided : { SxPoint(0.0f, 50.0f), SxPoint(100.0f, 0.0f) })
        {
            SxStroke kept = stroke;
            EXPECT_EQ(kept.rescale(SxPoint(200.0f, 200.0f), zeroSided), 14.0f);
            EXPECT_EQ(kept.points[1].x, -6.0f);
            EXPECT_EQ(kept.points[1].y, 48.0f);
        }
    }

    TEST(SxStroke, ShuffleKeepsShortListsAndTheLastStrokeAndRepeatsForOneSeed)
    {
        // Since the last stroke keeps its place, a list of two has just one movable stroke and
        // can't change.
        for (int count : { 0, 1, 2 })
        {
            SxStrokeList strokes = numberedStrokes(count);
            shuffleStrokes(strokes, 7);
            EXPECT_EQ(orderOf(strokes), orderOf(numberedStrokes(count))) << count;
        }

        SxStrokeList first = numberedStrokes(5);
        EXPECT_EQ(shuffleStrokes(first, 1234), 4);
        EXPECT_EQ(first.back().getOpacity(), 4.0f);
        // The second list must be built anew: shuffling the first one again would start from
        // another order.
        SxStrokeList again = numberedStrokes(5);
        shuffleStrokes(again, 1234);
        EXPECT_EQ(orderOf(again), orderOf(first));

        // Some seed reorders the list: the shuffle is not the identity.
        bool reordered = false;
        // A single seed may happen to leave the order as it was, so up to 20 are tried until one
        // changes it. The last stroke is checked for each seed tried.
        for (int seed = 0; seed < 20 && ! reordered; ++seed)
        {
            SxStrokeList s = numberedStrokes(5);
            shuffleStrokes(s, seed);
            reordered = orderOf(s) != orderOf(numberedStrokes(5));
            EXPECT_EQ(s.back().getOpacity(), 4.0f);
        }
        EXPECT_TRUE(reordered);
    }

    TEST(SxStroke, PickedColoursComeFromTheMiddlePointClampedIntoTheImage)
    {
        // Alpha and the third byte tell the column, the second and fourth the row, so each pixel
        // has its own colour and a wrong position can't pass.
        SxImageRgbaBytes image(4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
            {
                uint8_t* p = image.getRow(y) + x * 4;
                p[0] = (uint8_t) (10 + x);
                p[1] = (uint8_t) (20 * y);
                p[2] = (uint8_t) x;
                p[3] = (uint8_t) y;
            }

        SxStrokeList strokes;
        // Clamping takes -3.7 to column 0 and the huge y to the last row, 2. It has to happen
        // before any conversion to int that could overflow.
        strokes.emplace_back(SxPointList { SxPoint(-3.7f, 1.0e6f) }, 0x01020304u, 1.0f);
        // Three points: the middle one, index 1, is read.
        strokes.emplace_back(SxPointList { SxPoint(0, 0), SxPoint(2.9f, 1.2f), SxPoint(0, 0) }, 0x01020304u, 1.0f);
        // An empty stroke has no middle point and the next one has a NaN position, so both keep
        // the colour they were given.
        strokes.emplace_back(SxPointList {}, 0x01020304u, 1.0f);
        strokes.emplace_back(SxPointList { SxPoint(std::nanf(""), 1.0f) }, 0x01020304u, 1.0f);
        pickStrokeColoursFromImage(image, strokes);

        EXPECT_EQ(strokes[0].getColour(), image.getPixel(0, 2));
        // The point (2.9, 1.2) is truncated to pixel (2, 1); rounding would read column 3.
        EXPECT_EQ(strokes[1].getColour(), image.getPixel(2, 1));
        EXPECT_EQ(strokes[2].getColour(), 0x01020304u);
        EXPECT_EQ(strokes[3].getColour(), 0x01020304u);
        uint8_t bytes[4];
        unpackColour(strokes[0].getColour(), bytes);
        EXPECT_EQ(bytes[0], 10);  // alpha comes along

        SxStrokeList untouched = numberedStrokes(2);
        // An image without pixels offers nothing to clamp to, so the call must return with the
        // colours as they were.
        pickStrokeColoursFromImage(SxImageRgbaBytes(), untouched);
        EXPECT_EQ(untouched[0].getColour(), SxStroke::opaqueWhite);
    }
}
