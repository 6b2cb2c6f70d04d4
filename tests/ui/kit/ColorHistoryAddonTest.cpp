// The colour history: order and capacity, its settings file, the palette of
// a property set with bounded reads, and the one listener it tells.
#include "ui/kit/ColorHistoryAddon.h"
#include "core/SxApplicationFolder.h"
#include "core/SxPropertySet.h"
#include "ui/kit/SxPackedColour.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
uint32_t opaque(int r, int g, int b) { return sxPackColour(255, (juce::uint8) r, (juce::uint8) g, (juce::uint8) b); }

// Entry i gets red i + 1, so no two entries are equal: entry 0 is (1, 0, 255) and entry 26 is (27,
// 52, 229). Alpha 255 keeps an entry from matching the empty slot 0u. Green is 2 * i, which leaves
// the byte range once i reaches 128.
SxColourList distinctColours(int count)
{
    SxColourList list;
    for (int i = 0; i < count; ++i)
        list.add(opaque(i + 1, 2 * i, 255 - i));
    return list;
}

// Both vectors grow by one per call, so the same index in each describes the same notification.
struct RecordingHistoryListener : ColorHistoryChangedCallback
{
    void colourHistoryChanged(SxColourList colours, bool userChange) override
    {
        lists.push_back(colours);
        userChanges.push_back(userChange);
    }
    std::vector<SxColourList> lists;
    std::vector<bool> userChanges;
};

class ColorHistoryAddonTest : public ::testing::Test
{
protected:
    // The name decides the folder that settingsFile() expects. It is set through a free function
    // and would outlast the fixture, so the destructor puts an empty source back.
    ColorHistoryAddonTest() { setProductNameSource([] { return juce::String("Tessaryn Art"); }); }
    ~ColorHistoryAddonTest() override { setProductNameSource({}); }

    // Spells the path out instead of asking the class under test, so a changed folder or file name
    // shows up as a failure. The folder has to equal the product name set in the constructor.
    juce::File settingsFile() const
    {
        return home.getConfigFolder().getChildFile("Tessaryn Art").getChildFile("Color History.plist");
    }
    // Null when the file is absent or does not parse, so callers assert on it before they
    // dereference it.
    std::unique_ptr<juce::XmlElement> settingsXml() const { return juce::parseXML(settingsFile()); }
    static juce::String valueOf(const juce::XmlElement& xml, const juce::String& key)
    {
        for (auto* value : xml.getChildWithTagNameIterator("VALUE"))
            if (value->getStringAttribute("name") == key)
                return value->getStringAttribute("val");
        return "(missing)";
    }

    // Declared first, so the temporary home is in place before history is constructed and goes
    // away after it.
    TemporaryHome home;
    ColorHistoryAddon history;
    RecordingHistoryListener listener;
};
}

TEST_F(ColorHistoryAddonTest, AddPutsNewColoursFirstKeepsKnownOnesAndDropsTheOldest)
{
    history.setChangedCallback(&listener);
    history.loadColours();
    ASSERT_EQ(history.getColours().size(), ColorHistoryAddon::capacity);

    history.setColours(distinctColours(27));
    const auto before = history.getColours();
    history.addColour(before[5]);
    EXPECT_EQ(history.getColours(), before) << "a listed colour is not moved";
    EXPECT_TRUE(listener.lists.empty()) << "setColours and a refused add tell nobody";

    const auto newest = opaque(200, 10, 20);
    // The list is full here, so the new colour takes index 0, the others move down by one and
    // before[26] falls off the end.
    history.addColour(newest);
    ASSERT_EQ(history.getColours().size(), 27);
    EXPECT_EQ(history.getColours()[0], newest);
    EXPECT_EQ(history.getColours()[1], before[0]);
    EXPECT_FALSE(history.containsColour(before[26])) << "the oldest dropped off";
    ASSERT_EQ(listener.lists.size(), 1u);
    EXPECT_EQ(listener.lists[0], history.getColours());
    EXPECT_TRUE(listener.userChanges[0]);

    // Colours differing only in alpha are different colours.
    history.addColour(sxPackColour(128, 200, 10, 20));
    // The half-transparent twin went in at index 0 and pushed newest to 1. Had alpha been ignored,
    // the add would have been refused and newest would still be first.
    EXPECT_EQ(history.getColours()[1], newest);
}

TEST_F(ColorHistoryAddonTest, RemoveTakesEveryEqualEntryAndKeepsTheCount)
{
    history.setChangedCallback(&listener);
    const auto twice = opaque(9, 9, 9);
    // The equal entries sit next to each other, which catches a removal loop that steps past the
    // element sliding into the freed index.
    history.setColours({ opaque(1, 1, 1), twice, twice, opaque(2, 2, 2) });

    history.removeColour(opaque(7, 7, 7));
    EXPECT_TRUE(listener.lists.empty());

    history.removeColour(twice);
    // Two entries go and two empty ones are appended, so the size stays at the four given and is
    // not raised to the capacity.
    const SxColourList expected { opaque(1, 1, 1), opaque(2, 2, 2), 0u, 0u };
    EXPECT_EQ(history.getColours(), expected);
    ASSERT_EQ(listener.lists.size(), 1u);
    EXPECT_TRUE(listener.userChanges[0]);
}

TEST_F(ColorHistoryAddonTest, SettingsFileRoundTripAndTheClearedHistory)
{
    history.setColours(distinctColours(27));
    // Nothing calls saveColours() here: setColours has already written the file that a second
    // object now reads.
    ColorHistoryAddon reloaded;
    reloaded.loadColours();
    EXPECT_EQ(reloaded.getColours(), distinctColours(27));

    history.setChangedCallback(&listener);
    history.clearColours();
    EXPECT_EQ(history.getColours().size(), 27) << "cleared to the capacity, not one more";
    EXPECT_EQ(history.getColours().indexOf(opaque(1, 0, 255)), -1);
    ASSERT_EQ(listener.lists.size(), 1u);
    EXPECT_EQ(listener.lists[0].size(), 27);
    EXPECT_TRUE(listener.userChanges[0]);

    const auto xml = settingsXml();
    ASSERT_NE(xml, nullptr);
    // A cleared slot is written out as zeros instead of being left out. Index 26 is the last of 27
    // slots, so a key with 27 would mean one slot too many.
    EXPECT_EQ(valueOf(*xml, "red0"), "0");
    EXPECT_EQ(valueOf(*xml, "alpha26"), "0");
    EXPECT_EQ(valueOf(*xml, "alpha27"), "(missing)");

    // reloaded still holds the colours of its first load, so this shows that a load replaces the
    // list in memory.
    reloaded.loadColours();
    EXPECT_EQ(reloaded.getColours().size(), 27);
    EXPECT_EQ(reloaded.getColours().indexOf(opaque(1, 0, 255)), -1);
}

TEST_F(ColorHistoryAddonTest, MissingOrDamagedSettingsGiveEmptySlots)
{
    history.loadColours();
    SxColourList empty;
    empty.insertMultiple(0, 0u, 27);
    EXPECT_EQ(history.getColours(), empty);

    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE(settingsFile().replaceWithText("<PROPERTIES><VALUE name=\"red0\" val=\"999\"/>"
                                               "<VALUE name=\"alpha0\" val=\"-4\"/><VALUE name=\"green0\" val=\"x\"/>"
                                               "<VALUE name=\"blue0\" val=\"77\"/></PROPERTIES>"));
    history.loadColours();
    // Each channel is limited by itself: red 999 becomes 255, alpha -4 becomes 0, the text x reads
    // as 0 and blue 77 stays.
    EXPECT_EQ(history.getColours()[0], sxPackColour(0, 255, 0, 77));

    ASSERT_TRUE(settingsFile().replaceWithText("not xml at all"));
    history.loadColours();
    EXPECT_EQ(history.getColours().size(), 27);
    // Text that does not parse resets slot 0, which held blue 77 from the load before.
    EXPECT_EQ(history.getColours()[0], 0u);
}

TEST_F(ColorHistoryAddonTest, WithoutAProgramFolderNothingIsWrittenAndNothingBreaks)
{
    // Replaces the fixture's source with an empty one, so there is no product name to build a
    // folder from. The load still yields a full set of slots while the save reports failure.
    setProductNameSource({});
    history.setColours(distinctColours(3));
    EXPECT_FALSE(history.saveColours());
    history.loadColours();
    EXPECT_EQ(history.getColours().size(), 27);
    EXPECT_FALSE(settingsFile().exists());
}

TEST_F(ColorHistoryAddonTest, PaletteWriteAndRead)
{
    history.setColours(distinctColours(27));
    SxPropertySet palette;
    history.writePalette(palette);
    EXPECT_EQ(palette.getValue("totalColors", {}), "27");
    EXPECT_EQ(palette.getValue("ColorRed0", {}), "1");
    EXPECT_EQ(palette.getValue("ColorAlpha26", {}), "255");
    EXPECT_EQ(palette.getAllProperties().size(), 1 + 27 * 4);
    juce::StringArray expectedOrder { "totalColors" };
    for (int i = 0; i < 27; ++i)
        expectedOrder.addArray({ "ColorRed" + juce::String(i), "ColorGreen" + juce::String(i),
                                 "ColorBlue" + juce::String(i), "ColorAlpha" + juce::String(i) });
    EXPECT_EQ(palette.getAllProperties().getAllKeys(), expectedOrder);

    history.setChangedCallback(&listener);
    ColorHistoryAddon other;
    other.setChangedCallback(&listener);
    other.readPalette(palette);
    EXPECT_EQ(other.getColours(), distinctColours(27));
    ASSERT_EQ(listener.userChanges.size(), 1u);
    EXPECT_FALSE(listener.userChanges[0]) << "a palette read is not the user's change";
}

TEST_F(ColorHistoryAddonTest, PaletteReadsAreBounded)
{
    struct Case
    {
        const char* count;
        int keysPresent;
        int expectedSize;
    };
    const Case cases[] = {
        { nullptr, 0, 27 },     // no count: the capacity, missing channels empty
        { "3", 27, 3 },
        { "-5", 27, 0 },
        { "0", 27, 0 },
        { "2147483647", 30, 30 }, // stops at the first missing red key
        { "40", 27, 27 },
        { "99999999999999999999", 28, 28 },
    };
    // With a count given, reading ends at that count or at the first index without a red key,
    // whichever comes first: 40 with 27 keys gives 27. The capacity does not cut the result, as 30
    // keys give 30. A negative count gives an empty list, and one too large for an int still ends
    // at the keys.
    for (const auto& c : cases)
    {
        SxPropertySet palette;
        if (c.count != nullptr)
            palette.setString("totalColors", c.count);
        for (int i = 0; i < c.keysPresent; ++i)
        {
            palette.setInt("ColorRed" + juce::String(i), 10);
            palette.setInt("ColorAlpha" + juce::String(i), 255);
        }
        // history is not reset between cases, so each read has to replace the list the previous
        // case left.
        history.readPalette(palette);
        EXPECT_EQ(history.getColours().size(), c.expectedSize) << (c.count != nullptr ? c.count : "(none)");
    }

    SxPropertySet odd;
    odd.setString("totalColors", "1");
    odd.setString("ColorRed0", "300");
    odd.setString("ColorGreen0", "-20");
    odd.setString("ColorBlue0", "blue");
    odd.setString("ColorAlpha0", " 128");
    history.readPalette(odd);
    ASSERT_EQ(history.getColours().size(), 1);
    // 300 is limited to 255, -20 to 0, the word blue reads as 0 and the space before 128 is
    // skipped.
    EXPECT_EQ(history.getColours()[0], sxPackColour(128, 255, 0, 0));
}

TEST_F(ColorHistoryAddonTest, AShortPaletteEmptiesTheLaterSettingsSlots)
{
    history.setColours(distinctColours(27));
    history.setChangedCallback(&listener);
    SxPropertySet palette;
    history.setColoursQuietly(distinctColours(3));
    history.writePalette(palette);
    // Puts 27 real colours back in the list and the file right before the short read, so slots 3
    // to 26 hold something that the read has to clear. Neither this call nor the quiet one
    // notifies, which leaves the single entry checked below.
    history.setColours(distinctColours(27));
    history.readPalette(palette);
    EXPECT_EQ(history.getColours(), distinctColours(3));
    ASSERT_EQ(listener.userChanges.size(), 1u);
    EXPECT_FALSE(listener.userChanges[0]);

    // Nothing older comes back at the next start.
    ColorHistoryAddon reloaded;
    reloaded.loadColours();
    ASSERT_EQ(reloaded.getColours().size(), 27);
    EXPECT_EQ(reloaded.getColours()[2], distinctColours(3)[2]);
    for (int i = 3; i < 27; ++i)
        EXPECT_EQ(reloaded.getColours()[i], 0u) << i;
}

TEST_F(ColorHistoryAddonTest, EveryChangeLeavesExactlyTheCapacityOfSlotsInTheFile)
{
    SxPropertySet shortPalette;
    shortPalette.setInt("totalColors", 3);
    struct Step
    {
        const char* what;
        std::function<void(ColorHistoryAddon&)> run;
    };
    // The steps share one history and run in this order, each on the list the one before left.
    // After addColour has pushed a colour in front, entry 4 of the first list is at index 5, so
    // removeColour finds it and really takes something out.
    const Step steps[] = {
        { "setColours", [](ColorHistoryAddon& h) { h.setColours(distinctColours(27)); } },
        { "addColour", [](ColorHistoryAddon& h) { h.addColour(opaque(250, 1, 1)); } },
        { "removeColour", [](ColorHistoryAddon& h) { h.removeColour(distinctColours(27)[4]); } },
        { "readPalette", [&](ColorHistoryAddon& h) { h.readPalette(shortPalette); } },
        { "setColours short", [](ColorHistoryAddon& h) { h.setColours(distinctColours(5)); } },
        { "clearColours", [](ColorHistoryAddon& h) { h.clearColours(); } },
    };
    history.loadColours();
    for (const auto& step : steps)
    {
        step.run(history);
        const auto xml = settingsXml();
        ASSERT_NE(xml, nullptr) << step.what;
        juce::StringArray names, expected;
        for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
            names.add(value->getStringAttribute("name"));
        for (int i = 0; i < 27; ++i)
            for (const char* channel : { "red", "green", "blue", "alpha" })
                expected.add(channel + juce::String(i));
        // Sorted, because the order of the keys in the file is not under test. Comparing whole
        // lists also catches extra and duplicate keys: exactly 27 * 4 = 108 names may be there.
        names.sort(false);
        expected.sort(false);
        EXPECT_EQ(names, expected) << step.what;

        // A restart reads the same list, empty slots filling it to the capacity.
        auto padded = history.getColours();
        // The list in memory may be shorter than the file: after the step with 5 colours, 22 empty
        // slots are added before comparing.
        while (padded.size() < 27)
            padded.add(0u);
        ColorHistoryAddon reloaded;
        reloaded.loadColours();
        EXPECT_EQ(reloaded.getColours(), padded) << step.what;
    }
}

TEST_F(ColorHistoryAddonTest, ClearingTheListenerOnlyRemovesTheRegisteredOne)
{
    RecordingHistoryListener other;
    history.setChangedCallback(&listener);
    // The callback is cleared only if the pointer passed is the one registered, so a former
    // listener cannot unhook its successor.
    history.clearChangedCallback(&other);
    EXPECT_EQ(history.getChangedCallback(), &listener);
    history.clearChangedCallback(&listener);
    EXPECT_EQ(history.getChangedCallback(), nullptr);
    history.addColour(opaque(1, 2, 3));
    EXPECT_TRUE(listener.lists.empty());
}
