/*
 * Tests the binary form of a mask stroke: a 12-byte header of version, erase flag and point count,
 * then 20 bytes per point. Strokes are written to a block or its text form and read back, and
 * hand-made blocks with odd headers check that reading trusts the bytes present over the stored
 * count.
 */
#include "gpu/sprites/SxMaskStroke.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock strokeBlock(int version, int erase, int count, std::initializer_list<float> values)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream output(block, false);
        output.writeInt(version);
        output.writeInt(erase);
        output.writeInt(count);
        for (float v : values)
            output.writeFloat(v);
        // Trims the block to the bytes written. The stream may have grown it further, and the
        // block is returned before the stream's destructor would trim it.
        output.flush();
        return block;
    }
}

TEST(SxMaskStroke, BlockIsLittleEndianHeaderAndFiveFloatsPerPoint)
{
    SxMaskStroke stroke;
    stroke.erase = true;
    stroke.points.push_back({ 10.0f, 20.0f, 7.5f, 0.25f, 1.0f });
    stroke.points.push_back({ -5.0f, 0.5f, 3.0f, -1.0f, 0.5f });

    juce::MemoryBlock block;
    stroke.writeToBlock(block);
    ASSERT_EQ(block.getSize(), 12u + 2u * 20u);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x01); // 256
    EXPECT_EQ(bytes[4], 0x01); // erase
    EXPECT_EQ(bytes[8], 0x02); // point count
    float firstX = 0.0f;
    // Copied out instead of read through a float pointer, which would break the aliasing rules.
    std::memcpy(&firstX, bytes + 12, sizeof(float));
    EXPECT_EQ(firstX, 10.0f);

    const auto back = SxMaskStroke::fromBlockText(stroke.toBlockText());
    EXPECT_TRUE(back.erase);
    ASSERT_EQ(back.points.size(), 2u);
    EXPECT_EQ(back.points[1].x, -5.0f);
    EXPECT_EQ(back.points[1].y, 0.5f);
    EXPECT_EQ(back.points[1].size, 3.0f);
    EXPECT_EQ(back.points[1].angle, -1.0f);
    EXPECT_EQ(back.points[1].opacity, 0.5f);
    EXPECT_EQ(back.toBlockText(), stroke.toBlockText());

    stroke.points.pop_back();
    // A fixed text pins the stored format down; the round trip above would still pass if writing
    // and reading changed together.
    EXPECT_EQ(stroke.toBlockText(), "32..D...D....P........HAA..fFD...OP...f9....9C");
}

TEST(SxMaskStroke, ReadingBoundsThePointCountByTheBlock)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        bool erase;
        size_t points;
    };
    // Points read are the smaller of the stored count and the whole points present, and never
    // below 0. Seven floats are 28 bytes, so a count of 1000000 still gives 28 / 20 = 1 point, and
    // the two floats left over are ignored.
    const Case cases[] = {
        { "as written", strokeBlock(256, 0, 1, { 1, 2, 3, 4, 5 }), false, 1 },
        // Any other version word reads the same way; any non-zero erase is true.
        { "other version", strokeBlock(7, 9, 1, { 1, 2, 3, 4, 5 }), true, 1 },
        { "count past the bytes", strokeBlock(256, 1, 1000000, { 1, 2, 3, 4, 5, 6, 7 }), true, 1 },
        { "negative count", strokeBlock(256, 0, -3, { 1, 2, 3, 4, 5 }), false, 0 },
        { "count below the bytes", strokeBlock(256, 0, 1, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }), false, 1 },
        { "header only", strokeBlock(256, 1, 0, {}), true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto stroke = SxMaskStroke::fromBlock(c.block);
        EXPECT_EQ(stroke.erase, c.erase);
        ASSERT_EQ(stroke.points.size(), c.points);
        if (c.points > 0)
        {
            EXPECT_EQ(stroke.points[0].x, 1.0f);
            EXPECT_EQ(stroke.points[0].opacity, 5.0f);
        }
    }

    // Three bytes do not even fill the 12-byte header, so nothing can be read from them.
    juce::MemoryBlock shortBlock("\x01\x02\x03", 3);
    EXPECT_TRUE(SxMaskStroke::fromBlock(shortBlock).points.empty());
}

TEST(SxMaskStroke, EmptyOrBrokenTextReadsAStrokeWithoutPoints)
{
    // Two of these have the size, dot and data shape of a block text, one with a negative size and
    // one claiming far more bytes than its two characters hold.
    for (const char* text : { "", "not a block", "-5.AAAA", "99999.ab" })
    {
        SCOPED_TRACE(text);
        const auto stroke = SxMaskStroke::fromBlockText(text);
        EXPECT_FALSE(stroke.erase);
        EXPECT_TRUE(stroke.points.empty());
    }
}
