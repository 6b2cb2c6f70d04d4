/*
 * Tests the sprite record and the list that saves sprites into a property set as one base64 text.
 * A block starts with a version and the list's own fields, followed by a count and, for each
 * sprite, its class name and record. The version decides which fields a record holds, and the
 * class name decides which type is created. Some blocks are written by hand, field by field, to
 * reach old versions and false counts that saving would not produce, so their order of writes must
 * match what loading expects.
 */
#include "SpriteTestSupport.h"

#include "gpu/sprites/SxSpriteList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Compares stored fields only. colour3 and the aux point's weight are left out because they do
    // not survive saving, and the round-trip test checks them separately.
    void expectSameRecord(const Sprite& a, const Sprite& b)
    {
        EXPECT_EQ(a.getClassName(), b.getClassName());
        for (auto field : { &Sprite::pivotOffset, &Sprite::position, &Sprite::quadOrigin, &Sprite::size })
        {
            EXPECT_EQ((a.*field).x, (b.*field).x);
            EXPECT_EQ((a.*field).y, (b.*field).y);
        }
        EXPECT_EQ(a.rotation, b.rotation);
        EXPECT_EQ(a.colour1, b.colour1);
        EXPECT_EQ(a.colour2, b.colour2);
        EXPECT_EQ(a.opacity, b.opacity);
        EXPECT_EQ(a.canvasStrength, b.canvasStrength);
        EXPECT_EQ(a.auxPoint.x, b.auxPoint.x);
        EXPECT_EQ(a.auxPoint.y, b.auxPoint.y);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a.options[i], b.options[i]);
        EXPECT_EQ(a.sheetIndex, b.sheetIndex);
        EXPECT_EQ(a.frameIndex, b.frameIndex);
    }

    // Gives fields values unlike the constructed ones, so a field lost in saving shows up. Base 1
    // gives pivot offset 2, 3 and position 4, 5, while base 2 gives 3, 4 and 5, 6, so two sprites
    // that were mixed up differ as well. The indices are set directly, which needs no sheet.
    void fillSprite(Sprite& s, float base)
    {
        s.setPivotOffset(base + 1, base + 2);
        s.setPosition(base + 3, base + 4);
        s.setRotation(0.25f);
        s.setQuadOrigin(-base, -2 * base);
        s.setSize(base * 10, base * 5);
        s.setOpacity(0.5f);
        s.setCanvasStrength(0.75f);
        s.setAuxPoint(SxPoint(7, 8, 0.5f));
        s.setOptions(0.1f, 0.2f, 0.3f);
        s.colour1 = 0x11223344u;
        s.colour2 = 0x55667788u;
        s.colour3 = 0x99aabbccu;
        s.sheetIndex = 2;
        s.frameIndex = 4;
    }

    // A block as saving writes one, of any version, for a single sprite.
    juce::String handWrittenBlock(int version, int storedCount, const std::function<void(juce::MemoryOutputStream&)>& record)
    {
        juce::MemoryOutputStream out;
        out.writeInt(version);
        out.writeString("old");
        out.writeFloat(1.0f);
        out.writeFloat(2.0f);
        out.writeFloat(3.0f);
        out.writeInt(1);
        // Stored apart from the real number of records, which is always one here, so that a test
        // can make the two disagree.
        out.writeInt(storedCount);
        out.writeString("Sprite");
        record(out);
        return out.getMemoryBlock().toBase64Encoding();
    }

    // The record fields every version holds, with colour1 red 10, green 20, blue 30, alpha 40.
    void writeCommonStart(juce::MemoryOutputStream& out)
    {
        // The floats run from 0 to 8, so a field's value tells its place in the record: size.y
        // comes back as 8 and is thus the last of the nine.
        for (int i = 0; i < 9; ++i)
            out.writeFloat((float) i);
        for (int v : { 10, 20, 30, 40 })
            out.writeInt(v);
    }

    void writeCommonEnd(juce::MemoryOutputStream& out)
    {
        // Split from the start because colour2, where a version has it, sits between the two
        // halves.
        for (int i = 0; i < 7; ++i)
            out.writeFloat(0.5f);
    }

    struct CountedSprite : Sprite
    {
        // Keeps a reference to the counter, so the counter must outlive the sprite.
        explicit CountedSprite(int& counter) : deleted(counter) {}
        ~CountedSprite() override { ++deleted; }
        int& deleted;
    };
}

TEST(SpriteRecord, ConstructedValues)
{
    Sprite s;
    EXPECT_EQ(s.getClassName(), "Sprite");
    EXPECT_EQ(s.colour1, Sprite::opaqueBlack);
    EXPECT_EQ(s.colour3, Sprite::opaqueBlack);
    EXPECT_EQ(s.opacity, 1.0f);
    EXPECT_EQ(s.getCanvasStrength(), 0.0f);
    EXPECT_EQ(s.auxPoint.weight, 1.0f);
    for (float c : s.texCoords)
        EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(Sprite3Color().getClassName(), "Sprite3Color");
}

TEST(SpriteRecord, ScaleMovesPositionAndSizeOnly)
{
    Sprite s;
    s.setPosition(10, 20);
    s.setSize(4, 6);
    s.setPivotOffset(1, 2);
    s.setQuadOrigin(3, 4);
    s.scale(2.0f);
    EXPECT_EQ(s.position.x, 20.0f);
    EXPECT_EQ(s.position.y, 40.0f);
    EXPECT_EQ(s.size.x, 8.0f);
    EXPECT_EQ(s.size.y, 12.0f);
    EXPECT_EQ(s.pivotOffset.x, 1.0f);
    EXPECT_EQ(s.pivotOffset.y, 2.0f);
    EXPECT_EQ(s.quadOrigin.x, 3.0f);
    EXPECT_EQ(s.quadOrigin.y, 4.0f);
}

TEST(SpriteRecord, TinyRotationsAreDrawnWithoutARotation)
{
    struct Case
    {
        float rotation;
        bool rotated;
    };
    Sprite plain;
    plain.setPosition(20, 45);
    plain.setSize(40, 10);
    float unrotated[16];
    plain.getModelMatrix(SxPoint(3, 4), unrotated);
    // The cut-off lies between 0.000005 and 0.00002 and ignores the sign. Below it the matrix must
    // equal the unrotated one bit for bit, which the exact comparison checks; the copies of plain
    // differ in nothing but rotation.
    for (const Case& c : { Case { 0.000005f, false }, Case { -0.000005f, false }, Case { 0.00002f, true } })
    {
        SCOPED_TRACE(c.rotation);
        Sprite s = plain;
        s.setRotation(c.rotation);
        float model[16];
        s.getModelMatrix(SxPoint(3, 4), model);
        EXPECT_EQ(std::equal(model, model + 16, unrotated), ! c.rotated);
    }
}

TEST(SxSpriteList, SavedListsLoadBackEqual)
{
    SxSpriteList list;
    list.name = "strokes";
    list.flag = true;
    list.parameter1 = 1.5f;
    list.parameter2 = -2.0f;
    list.parameter3 = 1000.0f;
    list.sprites.push_back(std::make_unique<Sprite>());
    fillSprite(*list.sprites[0], 1.0f);
    auto twoColour = std::make_unique<Sprite3Color>();
    fillSprite(*twoColour, 2.0f);
    // These two exist on Sprite3Color alone, so they come back only if loading creates that class
    // again from the stored name.
    twoColour->setFadeFrame1(3);
    twoColour->setFadeFrame2(5);
    list.sprites.push_back(std::move(twoColour));

    SxPropertySet set;
    list.saveToPropertySet(set, "sprites");
    SxSpriteList loaded;
    loaded.loadFromPropertySet(set, "sprites");

    EXPECT_EQ(loaded.name, "strokes");
    EXPECT_TRUE(loaded.flag);
    EXPECT_EQ(loaded.parameter1, 1.5f);
    EXPECT_EQ(loaded.parameter2, -2.0f);
    EXPECT_EQ(loaded.parameter3, 1000.0f);
    ASSERT_EQ(loaded.sprites.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        expectSameRecord(*loaded.sprites[i], *list.sprites[i]);
        // fillSprite set colour3 to 0x99aabbcc and the weight to 0.5, so finding the constructed
        // values here proves that loading did not restore them.
        EXPECT_EQ(loaded.sprites[i]->colour3, Sprite::opaqueBlack) << "colour3 is not stored";
        EXPECT_EQ(loaded.sprites[i]->auxPoint.weight, 1.0f) << "nor the aux point's weight";
    }
    auto* fade = dynamic_cast<Sprite3Color*>(loaded.sprites[1].get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getFadeFrame1(), 3);
    EXPECT_EQ(fade->getFadeFrame2(), 5);
}

TEST(SxSpriteList, OldBlocksLeaveTheFieldsTheyLackAsConstructed)
{
    struct Case
    {
        const char* name;
        int version;
        bool holdsColour2, holdsSheetIndex, holdsFrameIndex;
    };
    // Versions build on one another: 256 adds colour2, 257 the sheet index and 258 the frame
    // index. As colour2 lies in the middle of the record, reading it from a 255 block would shift
    // the fields behind it, which the checks on options and the indices would reveal.
    for (const Case& c : { Case { "255", 255, false, false, false }, Case { "256", 256, true, false, false },
                           Case { "257", 257, true, true, false }, Case { "258", 258, true, true, true } })
    {
        SCOPED_TRACE(c.name);
        SxPropertySet set;
        set.setString("list", handWrittenBlock(c.version, 1, [&](juce::MemoryOutputStream& out) {
                          writeCommonStart(out);
                          if (c.holdsColour2)
                              for (int v : { 1, 2, 3, 0x1ff })
                                  out.writeInt(v);
                          writeCommonEnd(out);
                          if (c.holdsSheetIndex)
                              out.writeInt(6);
                          if (c.holdsFrameIndex)
                              out.writeInt(9);
                      }));
        SxSpriteList list;
        list.loadFromPropertySet(set, "list");
        EXPECT_EQ(list.name, "old");
        ASSERT_EQ(list.sprites.size(), 1u);
        const Sprite& s = *list.sprites[0];
        // Channels are stored as separate ints in the order red, green, blue, alpha and packed
        // with alpha lowest: 30, 20, 10, 40 is 1e, 14, 0a, 28. For colour2 the alpha 0x1ff keeps
        // just its low byte, 0xff.
        EXPECT_EQ(s.colour1, 0x1e140a28u) << "red 10, green 20, blue 30, alpha 40";
        EXPECT_EQ(s.colour2, c.holdsColour2 ? 0x030201ffu : Sprite::opaqueBlack) << "values cut to their low byte";
        EXPECT_EQ(s.size.y, 8.0f);
        EXPECT_EQ(s.options[2], 0.5f);
        EXPECT_EQ(s.sheetIndex, c.holdsSheetIndex ? 6 : 0);
        EXPECT_EQ(s.frameIndex, c.holdsFrameIndex ? 9 : 0);
    }
}

TEST(SxSpriteList, AnyOtherClassNameReadsAPlainSprite)
{
    juce::MemoryOutputStream out;
    out.writeInt(258);
    out.writeString("");
    for (int i = 0; i < 3; ++i)
        out.writeFloat(0.0f);
    out.writeInt(0);
    out.writeInt(1);
    // The record that follows is a Sprite3Color's, but the type is chosen by this name. Being the
    // last record in the block, it can leave bytes unread without shifting another one.
    out.writeString("SpriteSomethingElse");
    Sprite3Color().writeToStream(out, 258);
    SxPropertySet set;
    set.setString("list", out.getMemoryBlock().toBase64Encoding());

    SxSpriteList list;
    list.loadFromPropertySet(set, "list");
    ASSERT_EQ(list.sprites.size(), 1u);
    EXPECT_EQ(list.sprites[0]->getClassName(), "Sprite");
}

TEST(SxSpriteList, AbsentOrBrokenKeysLeaveTheListEmptyAndTheFieldsAsTheyWere)
{
    // The cast gives the list one element type; a plain nullptr beside string literals would not
    // compile here.
    for (const char* text : { (const char*) nullptr, "", "not a memory block", "99999999.abc" })
    {
        SCOPED_TRACE(text == nullptr ? "absent" : text);
        SxPropertySet set;
        if (text != nullptr)
            set.setString("list", text);
        // Declared before the list, whose sprite writes to it when deleted. Loading clears the
        // sprites before it knows whether the key can be read, while name, parameters and flag
        // change only when a block is read.
        int deleted = 0;
        SxSpriteList list;
        list.name = "kept";
        list.parameter2 = 4.0f;
        list.flag = true;
        list.sprites.push_back(std::make_unique<CountedSprite>(deleted));
        list.loadFromPropertySet(set, "list");
        EXPECT_TRUE(list.sprites.empty());
        EXPECT_EQ(deleted, 1) << "the previous sprites are deleted";
        EXPECT_EQ(list.name, "kept");
        EXPECT_EQ(list.parameter2, 4.0f);
        EXPECT_TRUE(list.flag);
    }
}

TEST(SxSpriteList, AStoredCountIsHeldToTheRecordsTheBlockCanHold)
{
    // One record is present, so at most one sprite may come out, whether the count claims two
    // billion or is negative. Taken at face value, the first would ask for far more records than
    // the block has bytes.
    for (int stored : { 2000000000, -5 })
    {
        SCOPED_TRACE(stored);
        SxPropertySet set;
        set.setString("list", handWrittenBlock(258, stored, [](juce::MemoryOutputStream& out) {
                          Sprite().writeToStream(out, 258);
                      }));
        SxSpriteList list;
        list.loadFromPropertySet(set, "list");
        EXPECT_LE(list.sprites.size(), 1u);
    }
}
