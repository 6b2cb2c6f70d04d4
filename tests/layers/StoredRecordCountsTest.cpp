// Every stored record with a count field, each claiming two billion entries
// in a few bytes: read as far as its bytes (or keys) go, with no storage
// reserved for what is not there.
#include "core/SxPointList.h"
#include "core/SxPropertySet.h"
#include "gpu/sprites/BrushMaskGenerator.h"
#include "gpu/sprites/SxMaskStroke.h"
#include "gpu/sprites/SxSpriteList.h"
#include "imaging/strokes/SxBezierCurve.h"
#include "ui/kit/ColorHistoryAddon.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int claimed = 2000000000;

// What a read gave: the entries read and the room kept for them.
struct CountRead
{
    size_t entries = 0;
    size_t reserved = 0;
};

struct CountCase
{
    const char* record;
    size_t heldEntries;   // what the bytes or keys of the record hold
    std::function<CountRead()> read;
};

juce::String blockText(std::initializer_list<int> ints, int floatCount)
{
    juce::MemoryOutputStream out;
    for (int v : ints)
        out.writeInt(v);
    for (int i = 0; i < floatCount; ++i)
        out.writeFloat(0.5f);
    return out.getMemoryBlock().toBase64Encoding();
}

CountRead readPoints(const juce::String& value)
{
    SxPropertySet set;
    set.setString("points", value);
    SxPointList points;
    readPointList(points, set, "points");
    return { points.size(), points.capacity() };
}

const CountCase countCases[] = {
    { "tagged point list", 1, [] { return readPoints(blockText({ 258, claimed }, 6)); } },
    { "older point list", 1, [] { return readPoints(blockText({ claimed }, 2)); } },
    { "older point child set", 1,
      [] {
          return readPoints("<plist><dict><key>Count</key><string>2000000000</string><key>Item=0ValueX</key>"
                            "<string>1</string><key>Item=0ValueY</key><string>2</string></dict></plist>");
      } },
    { "Bezier curve block", 1,
      [] {
          SxPropertySet set;
          set.setString("curve", blockText({ SxBezierCurve::storedFormat, 0, 1, claimed }, 6));
          SxBezierCurve curve;
          curve.loadFromPropertySet(set, "curve");
          return CountRead { (size_t) curve.getSegmentCount(), 0 };
      } },
    { "mask stroke block", 2,
      [] {
          juce::MemoryBlock block;
          juce::MemoryOutputStream out(block, false);
          for (int v : { 258, 0, claimed })
              out.writeInt(v);
          for (int i = 0; i < 10; ++i)
              out.writeFloat(1.0f);
          out.flush();
          const auto stroke = SxMaskStroke::fromBlock(block);
          return CountRead { stroke.points.size(), stroke.points.capacity() };
      } },
    { "brush mask stroke set", 1,
      [] {
          SxPropertySet set;
          set.setInt("StrokeCount", claimed);
          set.setString("Stroke0", blockText({ 258, 0, 0 }, 0));
          BrushMaskGenerator generator(nullptr);
          generator.loadFromPropertySet(set, {});
          return CountRead { generator.getStrokes().size(), generator.getStrokes().capacity() };
      } },
    { "sprite list block", 0,
      [] {
          juce::MemoryOutputStream out;
          out.writeInt(SxSpriteList::blockVersion);
          out.writeString("list");
          for (int i = 0; i < 3; ++i)
              out.writeFloat(1.0f);
          out.writeInt(0);
          out.writeInt(claimed);
          out.writeString("Sprite");
          SxPropertySet set;
          set.setString("sprites", out.getMemoryBlock().toBase64Encoding());
          SxSpriteList list;
          list.loadFromPropertySet(set, "sprites");
          return CountRead { list.sprites.size(), list.sprites.capacity() };
      } },
    { "property stream", 1,
      [] {
          juce::MemoryOutputStream out;
          out.writeInt(claimed);
          out.writeString("key");
          out.writeString("value");
          juce::MemoryInputStream in(out.getMemoryBlock(), true);
          SxPropertySet set;
          set.readFromStream(in);
          return CountRead { (size_t) set.getAllProperties().size(), 0 };
      } },
    // A palette always has room for its capacity; past it only as far as
    // its red keys go.
    { "palette entries", (size_t) ColorHistoryAddon::capacity,
      [] {
          juce::StringPairArray pairs;
          pairs.set(SxPaletteKeys::totalColors, juce::String(claimed));
          pairs.set(SxPaletteKeys::red(0), "10");
          return CountRead { (size_t) SxPaletteKeys::entryCount(pairs, ColorHistoryAddon::capacity), 0 };
      } },
};
} // namespace

TEST(StoredRecordCounts, AHugeClaimedCountReadsOnlyWhatTheRecordHolds)
{
    for (const auto& c : countCases)
    {
        const auto read = c.read();
        EXPECT_LE(read.entries, c.heldEntries) << c.record;
        // Room for a few entries more is the container's own rounding.
        EXPECT_LE(read.reserved, c.heldEntries + 16) << c.record;
    }
}
