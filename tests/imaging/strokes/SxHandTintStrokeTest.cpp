/*
 * Checks that a hand tint stroke keeps its colours, hue variance and per-point diameters through
 * saving, loading, copying and rescaling. Most checks start from the filled stroke of
 * tintedStroke(), write it to a property set under a key and read it back into another stroke. Two
 * helpers work on the saved form directly: one unpacks the diameter block from the nested set, the
 * other builds blocks whose count disagrees with their contents. Targets that already hold values
 * are used on purpose, so that a read which appends or skips a field shows up.
 */
#include "imaging/strokes/SxHandTintStroke.h"

#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

namespace handTintStrokeTest
{
    SxHandTintStroke tintedStroke()
    {
        SxHandTintStroke stroke;
        stroke.points = { SxPoint(100, 50, 0.5f), SxPoint(200, 250), SxPoint(300, 400, 0.25f) };
        // Only the middle point gets this value, so a dropped or shifted extra2 fails the round
        // trip.
        stroke.points[1].extra2 = 7.0f;
        stroke.setColour(0x80402010u);
        stroke.setOpacity(0.5f);
        stroke.setDiameter(30.0f);
        stroke.setSoftness(0.25f);
        stroke.strokeStyle = 2;
        stroke.colourMaskColours = { 0x11223344u, 0xff000080u };
        stroke.hueVariance = 0.3f;
        stroke.pointDiameters = { 12.0f, 30.0f, 45.5f };
        return stroke;
    }

    // The value under key is the XML text of a nested set, and the block is base64 text inside
    // that. The key must already hold a written stroke, since the parsed XML is dereferenced at
    // once.
    juce::MemoryBlock diameterBlockOf(const SxPropertySet& set, const char* key)
    {
        SxPropertySet child;
        child.fromPlistXml(*SxPropertySet::parseXmlText(set.getValue(key)));
        juce::MemoryBlock block;
        block.fromBase64Encoding(child.getValue("brushDiameterList"));
        return block;
    }

    // Packs the ints first and then the floats, 4 bytes each, which is the layout of a diameter
    // block: { 3 } with three floats gives 16 bytes.
    juce::String blockText(std::initializer_list<int> ints, std::initializer_list<float> floats)
    {
        juce::MemoryOutputStream out;
        for (int i : ints)
            out.writeInt(i);
        for (float f : floats)
            out.writeFloat(f);
        return out.getMemoryBlock().toBase64Encoding();
    }

    TEST(SxHandTintStroke, WritesAndReadsBackEverything)
    {
        const SxHandTintStroke saved = tintedStroke();
        SxPropertySet set;
        saved.writeToPropertySet(set, "stroke");

        SxHandTintStroke loaded;
        // Saving through the base reference must reach the derived writer. Otherwise the tint
        // fields would be lost whenever a caller holds a plain SxStroke.
        const SxStroke& asStroke = saved;
        asStroke.saveToPropertySet(set, "throughBase");
        EXPECT_EQ(set.getValue("throughBase"), set.getValue("stroke"));
        loaded.readFromPropertySet(set, "stroke");

        ASSERT_EQ(loaded.points.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(loaded.points[i].x, saved.points[i].x);
            EXPECT_EQ(loaded.points[i].weight, saved.points[i].weight);
            EXPECT_EQ(loaded.points[i].extra2, saved.points[i].extra2);
        }
        EXPECT_EQ(loaded.getColour(), saved.getColour());
        EXPECT_EQ(loaded.getOpacity(), 0.5f);
        EXPECT_EQ(loaded.getDiameter(), 30.0f);
        EXPECT_EQ(loaded.getSoftness(), 0.25f);
        EXPECT_EQ(loaded.strokeStyle, 2);
        EXPECT_EQ(loaded.colourMaskColours, saved.colourMaskColours);
        // 0.3f has no short exact decimal form, so the exact comparison needs saved text with
        // enough digits to give back the same float.
        EXPECT_EQ(loaded.hueVariance, 0.3f);
        EXPECT_EQ(loaded.pointDiameters, saved.pointDiameters);

        const SxHandTintStroke copy(loaded);
        EXPECT_EQ(copy.pointDiameters, saved.pointDiameters);
        EXPECT_EQ(copy.colourMaskColours, saved.colourMaskColours);
    }

    TEST(SxHandTintStroke, TheDiameterBlockIsPaddedWithZeros)
    {
        SxPropertySet set;
        tintedStroke().writeToPropertySet(set, "stroke");
        const juce::MemoryBlock block = diameterBlockOf(set, "stroke");
        // A 4 byte count, then 8 bytes for each of the 3 points, 28 in all, though the diameters
        // themselves need only 4 bytes each.
        ASSERT_EQ(block.getSize(), 4u + 8u * 3u);
        juce::MemoryInputStream in(block, false);
        EXPECT_EQ(in.readInt(), 3);
        EXPECT_EQ(in.readFloat(), 12.0f);
        // The diameters end at 4 + 3 * 4 = 16, and the 12 bytes from there to the end are the
        // padding.
        in.setPosition(16);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(in.readByte(), 0) << i;

        SxHandTintStroke().writeToPropertySet(set, "empty");
        EXPECT_EQ(diameterBlockOf(set, "empty").getSize(), 4u);
        // The target starts with three diameters and two colours, so reading an empty stroke has
        // to clear both lists.
        SxHandTintStroke loaded = tintedStroke();
        loaded.readFromPropertySet(set, "empty");
        EXPECT_TRUE(loaded.pointDiameters.empty());
        EXPECT_TRUE(loaded.colourMaskColours.empty());
    }

    TEST(SxHandTintStroke, APlainStrokeReadsWithItsDiameterAtEveryPoint)
    {
        SxStroke plain(SxPointList { SxPoint(1, 2), SxPoint(3, 4) }, SxStroke::opaqueWhite, 1.0f);
        plain.setDiameter(17.0f);
        SxPropertySet set;
        plain.saveToPropertySet(set, "stroke");
        // Starting from a filled stroke shows that the missing tint fields are reset: the hue
        // variance drops from 0.3 to 0, and the three old diameters give way to one per plain
        // point.
        SxHandTintStroke loaded = tintedStroke();
        loaded.readFromPropertySet(set, "stroke");
        EXPECT_EQ(loaded.pointDiameters, (std::vector<float> { 17.0f, 17.0f }));
        EXPECT_TRUE(loaded.colourMaskColours.empty());
        EXPECT_EQ(loaded.hueVariance, 0.0f);
    }

    TEST(SxHandTintStroke, RescaleScalesDiametersByTheWidthRatio)
    {
        struct Case
        {
            SxPoint to;
            float xScale, yScale, diameterScale;
        };
        // The new size comes first in the call and the old size, 1000 x 500, second. Going to 2000
        // x 500 doubles x and the diameters but leaves y alone, while 1000 x 1000 doubles y only.
        // The factors 1 and 2 are exact in floats, so the results can be compared with EXPECT_EQ.
        const Case cases[] = {
            { SxPoint(2000, 1000), 2.0f, 2.0f, 2.0f },
            { SxPoint(2000, 500), 2.0f, 1.0f, 2.0f },
            { SxPoint(1000, 1000), 1.0f, 2.0f, 1.0f },
        };
        for (const Case& c : cases)
        {
            SxHandTintStroke stroke = tintedStroke();
            const SxHandTintStroke before = stroke;
            SxStroke& asStroke = stroke;
            asStroke.rescale(c.to, SxPoint(1000, 500));
            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ(stroke.points[i].x, before.points[i].x * c.xScale);
                EXPECT_EQ(stroke.points[i].y, before.points[i].y * c.yScale);
                EXPECT_EQ(stroke.pointDiameters[i], before.pointDiameters[i] * c.diameterScale);
            }
            EXPECT_EQ(stroke.getDiameter(), before.getDiameter() * c.diameterScale);
        }
    }

    TEST(SxHandTintStroke, UnreadableAndCorruptValues)
    {
        SxPropertySet set;
        set.setString("text", "no xml here");
        // Neither text that is not XML nor a missing key may alter the stroke, so its filled lists
        // must survive both reads.
        SxHandTintStroke unchanged = tintedStroke();
        unchanged.readFromPropertySet(set, "text");
        unchanged.readFromPropertySet(set, "missing");
        EXPECT_EQ(unchanged.pointDiameters.size(), 3u);
        EXPECT_EQ(unchanged.colourMaskColours.size(), 2u);
        EXPECT_EQ(unchanged.hueVariance, 0.3f);

        // A huge colour count reads no more colours than the set has keys,
        // missing channels as 0; a diameter block shorter than its count
        // gives the diameters it holds.
        SxPropertySet child;
        child.setInt("count", 0x7fffffff);
        child.setInt("colorMaskColor0.red", 255);
        child.setString("brushDiameterList", blockText({ 0x7fffffff }, { 3.0f, 4.0f }));
        set.setPropertySetValue("corrupt", child);
        SxHandTintStroke loaded;
        loaded.readFromPropertySet(set, "corrupt");
        // The child set holds three keys, which is the upper limit here whatever the count claims.
        ASSERT_LE(loaded.colourMaskColours.size(), 3u);
        ASSERT_FALSE(loaded.colourMaskColours.empty());
        // Red alone lands in bits 8 to 15, and the three channels without a key stay 0.
        EXPECT_EQ(loaded.colourMaskColours[0], 0x0000ff00u);
        EXPECT_EQ(loaded.pointDiameters, (std::vector<float> { 3.0f, 4.0f }));
        // The capacity shows that memory was not reserved for the claimed 0x7fffffff entries.
        EXPECT_LE(loaded.pointDiameters.capacity(), 2u);

        // loaded still holds colours and two diameters from the read above, so a negative count
        // must empty the lists, not just add nothing.
        child.setInt("count", -3);
        child.setString("brushDiameterList", blockText({ -2 }, { 3.0f }));
        set.setPropertySetValue("negative", child);
        loaded.readFromPropertySet(set, "negative");
        EXPECT_TRUE(loaded.colourMaskColours.empty());
        EXPECT_TRUE(loaded.pointDiameters.empty());
    }
}
