// Palette files: where a typed name lands, what the ".kvl" and the swatch
// hold, that a failed save keeps the old pair, and bounded reading.
#include "ui/kit/SxColorPaletteFile.h"
#include "core/SxApplicationFolder.h"
#include "ui/kit/SxPackedColour.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Builds the shared sample list. Channels stay within a byte for every i up to 26: red ends at
// 234, green at 16 and blue at 104, so the casts lose nothing. Entry 12, for example, is opaque
// 108, 142, 48. Two entries are then overwritten to cover the special cases.
SxColourList historyOf27()
{
    SxColourList list;
    for (int i = 0; i < 27; ++i)
        list.add(sxPackColour(255, (juce::uint8) (i * 9), (juce::uint8) (250 - i * 9), (juce::uint8) (i * 4)));
    list.set(26, 0u);                               // an empty slot
    list.set(3, sxPackColour(128, 200, 100, 50)); // half transparent
    return list;
}

// Gives each test its own home and a fixed product name, since both are parts of the path that the
// palette code builds. The source is cleared again in the destructor so that the name does not
// outlast the test.
class PaletteFileTest : public ::testing::Test
{
protected:
    PaletteFileTest() { setProductNameSource([] { return juce::String("Tessaryn Art"); }); }
    ~PaletteFileTest() override { setProductNameSource({}); }

    // Only builds the path and creates nothing, so tests can use it to ask whether a save has made
    // the folder yet.
    juce::File folder() const
    {
        return home.getConfigFolder().getChildFile("Tessaryn Art").getChildFile("ColorPalettes");
    }
    juce::StringArray folderNames() const
    {
        juce::StringArray names;
        // Lists directories and hidden files too, so a temporary file left over from a save shows
        // up in the comparison.
        for (const auto& f : folder().findChildFiles(juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add(f.getFileName());
        // Directory order is not defined; sorting lets the result be compared with a fixed list.
        names.sort(false);
        return names;
    }

    TemporaryHome home;
};
}

TEST_F(PaletteFileTest, TypedNamesLandInThePalettesFolder)
{
    struct Case
    {
        const char* typed;
        const char* palette; // nullptr: refused
    };
    // What follows the last dot gives way to ".kvl", so "Warm.old" and "Warm.kvl" mean the same
    // palette. Blank names, path separators, control characters, a leading dot and a double dot
    // anywhere in the name are refused.
    const Case cases[] = {
        { "Sunset", "Sunset.kvl" }, { "Warm.old", "Warm.kvl" }, { "Warm.kvl", "Warm.kvl" }, { "My Palette", "My Palette.kvl" },
        { "", nullptr },            { "   ", nullptr },          { "a/b", nullptr },         { "a\\b", nullptr },
        { "..", nullptr },          { "x..y", nullptr },         { ".hidden", nullptr },     { "tab\there", nullptr },
        { "line\nbreak", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto file = SxColorPaletteFile::paletteFileFor(c.typed);
        if (c.palette == nullptr)
        {
            // A refused name comes back as an empty File, and write must fail on the same names
            // rather than choose a place of its own.
            EXPECT_EQ(file, juce::File()) << c.typed;
            EXPECT_FALSE(SxColorPaletteFile::write(c.typed, historyOf27())) << c.typed;
            continue;
        }
        EXPECT_EQ(file, folder().getChildFile(c.palette)) << c.typed;
        // The swatch path is derived from the palette path, so the two share a stem: "Warm.old"
        // gives "Warm.kvl" and "Warm.jpg".
        EXPECT_EQ(SxColorPaletteFile::swatchFileFor(file).getFileName(),
                  file.getFileNameWithoutExtension() + ".jpg");
    }
    // Delete is a control character above the printable ASCII range, so a test for codes below the
    // space would let it through.
    EXPECT_EQ(SxColorPaletteFile::paletteFileFor(juce::String::charToString(0x7f)), juce::File());
    EXPECT_FALSE(folder().getParentDirectory().getChildFile("a").exists());
}

TEST_F(PaletteFileTest, SavingWritesThePlistAndTheSwatchAndReplacesThem)
{
    // The folder must be missing here, which makes the next line prove that write creates it.
    ASSERT_FALSE(folder().exists());
    ASSERT_TRUE(SxColorPaletteFile::write("Sunset", historyOf27()));
    EXPECT_EQ(folderNames(), juce::StringArray({ "Sunset.jpg", "Sunset.kvl" }));

    const auto text = folder().getChildFile("Sunset.kvl").loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(text.contains("DOCTYPE"));
    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "plist");
    ASSERT_EQ(xml->getNumChildElements(), 1);
    const auto* dict = xml->getChildElement(0);
    EXPECT_EQ(dict->getTagName(), "dict");
    // Every value takes two elements, a key and a string. One total plus four channels for each of
    // 27 colours is 109 pairs, or 218 elements.
    ASSERT_EQ(dict->getNumChildElements(), 2 * (1 + 27 * 4));
    juce::StringArray keys;
    // Keys sit at even positions and their values right after them, so the value of keys[n] is
    // child 2n + 1.
    for (int i = 0; i < dict->getNumChildElements(); i += 2)
    {
        EXPECT_EQ(dict->getChildElement(i)->getTagName(), "key");
        EXPECT_EQ(dict->getChildElement(i + 1)->getTagName(), "string");
        keys.add(dict->getChildElement(i)->getAllSubText());
    }
    EXPECT_EQ(keys[0], "totalColors");
    EXPECT_EQ(dict->getChildElement(1)->getAllSubText(), "27");
    EXPECT_EQ(keys[1], "ColorRed0");
    EXPECT_EQ(keys[2], "ColorGreen0");
    EXPECT_EQ(keys[3], "ColorBlue0");
    EXPECT_EQ(keys[4], "ColorAlpha0");
    // Channels follow the total in the order red, green, blue, alpha, so the alpha of entry 26 is
    // at 1 + 26 * 4 + 3 = 108.
    EXPECT_EQ(keys[108], "ColorAlpha26");
    EXPECT_EQ(dict->getChildElement(2 * 108 + 1)->getAllSubText(), "0") << "an empty slot is written as 0";

    // The round trip must be exact, including the empty slot and the half transparent entry, whose
    // channels may not be stored premultiplied.
    EXPECT_EQ(SxColorPaletteFile::read(folder().getChildFile("Sunset.kvl")), historyOf27());

    // Saving again replaces both, and leaves no temporary files behind.
    SxColourList other;
    // One colour instead of 27, so any remains of the longer list would make the comparison below
    // fail.
    other.add(sxPackColour(255, 1, 2, 3));
    ASSERT_TRUE(SxColorPaletteFile::write("Sunset", other));
    EXPECT_EQ(folderNames(), juce::StringArray({ "Sunset.jpg", "Sunset.kvl" }));
    EXPECT_EQ(SxColorPaletteFile::read(folder().getChildFile("Sunset.kvl")), other);

    ASSERT_TRUE(SxColorPaletteFile::write("Warm.old", other));
    EXPECT_TRUE(folder().getChildFile("Warm.kvl").existsAsFile());
    EXPECT_TRUE(folder().getChildFile("Warm.jpg").existsAsFile());
    EXPECT_FALSE(folder().getChildFile("Warm.old.jpg").exists());
}

TEST_F(PaletteFileTest, SwatchLaysTheColoursOutInAGridOnBlack)
{
    const auto colours = historyOf27();
    const auto swatch = SxColorPaletteFile::drawSwatch(colours);
    ASSERT_EQ(swatch.getWidth(), 200);
    ASSERT_EQ(swatch.getHeight(), 200);
    // Five columns of 40 pixels and rows of 33. Entry 26 falls in column 1 of row 5, with its
    // centre at (60, 181).
    const auto cellCentre = [](int i) { return juce::Point<int>((i % 5) * 40 + 20, (i / 5) * 33 + 16); };
    for (int i = 0; i < 27; ++i)
    {
        // A colour drawn over black ends up as its premultiplied channels. Entry 3, with alpha 128
        // and 200, 100, 50, becomes about 100, 50, 25, and the empty slot becomes black.
        const auto expectedPremultiplied = sxUnpackColour(colours[i]).getPixelARGB();
        const auto at = cellCentre(i);
        const auto pixel = swatch.getPixelAt(at.x, at.y);
        EXPECT_EQ(pixel.getRed(), expectedPremultiplied.getRed()) << i;
        EXPECT_EQ(pixel.getGreen(), expectedPremultiplied.getGreen()) << i;
        EXPECT_EQ(pixel.getBlue(), expectedPremultiplied.getBlue()) << i;
    }
    // Six rows of 33 end at 198, so the last two pixel rows lie outside the grid and keep the
    // background.
    EXPECT_EQ(swatch.getPixelAt(100, 198), juce::Colours::black);
    EXPECT_EQ(swatch.getPixelAt(199, 199), juce::Colours::black);
    EXPECT_EQ(swatch.getPixelAt(120, 180), juce::Colours::black) << "the sixth row holds entries 25 and 26 only";

    // The JPEG file holds the same picture within compression's tolerance.
    ASSERT_TRUE(SxColorPaletteFile::write("Grid", colours));
    const auto decoded = juce::ImageFileFormat::loadFrom(folder().getChildFile("Grid.jpg"));
    ASSERT_EQ(decoded.getWidth(), 200);
    // JPEG blurs colours near cell borders, so only centres are compared. Entry 3 is among them
    // because a JPEG has no alpha and must hold the already blended colour.
    for (const int i : { 0, 3, 12, 25 })
    {
        const auto at = cellCentre(i);
        const auto want = swatch.getPixelAt(at.x, at.y);
        const auto got = decoded.getPixelAt(at.x, at.y);
        EXPECT_NEAR(got.getRed(), want.getRed(), 12) << i;
        EXPECT_NEAR(got.getGreen(), want.getGreen(), 12) << i;
        EXPECT_NEAR(got.getBlue(), want.getBlue(), 12) << i;
    }

    // An empty list and 27 empty slots must look the same. A step of 7 is smaller than a cell in
    // both directions, so each cell is sampled.
    for (const int count : { 0, 27 })
    {
        SxColourList empty;
        empty.insertMultiple(0, 0u, count);
        const auto black = SxColorPaletteFile::drawSwatch(empty);
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 200; x += 7)
                ASSERT_EQ(black.getPixelAt(x, y), juce::Colours::black) << count << ": " << x << ", " << y;
    }
    // Saving an empty list succeeds and must write the zero total, because a file without a total
    // reads back as 27 entries.
    ASSERT_TRUE(SxColorPaletteFile::write("Nothing", {}));
    EXPECT_TRUE(folder().getChildFile("Nothing.kvl").loadFileAsString().contains("<string>0</string>"));
}

TEST_F(PaletteFileTest, AFailedSaveKeepsTheOldPair)
{
    ASSERT_TRUE(SxColorPaletteFile::write("Keep", historyOf27()));
    const auto oldText = folder().getChildFile("Keep.kvl").loadFileAsString();
    const auto oldSwatchSize = folder().getChildFile("Keep.jpg").getSize();

    // A folder where the swatch should go: the palette must not change either.
    ASSERT_TRUE(SxColorPaletteFile::write("Blocked", historyOf27()));
    ASSERT_TRUE(folder().getChildFile("Blocked.jpg").deleteFile());
    ASSERT_TRUE(folder().getChildFile("Blocked.jpg").createDirectory());
    const auto blockedText = folder().getChildFile("Blocked.kvl").loadFileAsString();
    // The list passed is empty, so a palette written before the swatch failed would show as
    // changed text.
    EXPECT_FALSE(SxColorPaletteFile::write("Blocked", {}));
    EXPECT_EQ(folder().getChildFile("Blocked.kvl").loadFileAsString(), blockedText);

    // A palettes folder that cannot be written (root may write anywhere, so
    // a file in the folder's place stands for it).
    const auto movedAway = folder().getSiblingFile("moved");
    ASSERT_TRUE(folder().moveFileTo(movedAway));
    ASSERT_TRUE(folder().replaceWithText("not a folder"));
    EXPECT_FALSE(SxColorPaletteFile::write("Keep", {}));
    EXPECT_EQ(folder().loadFileAsString(), "not a folder");
    ASSERT_TRUE(folder().deleteFile());
    ASSERT_TRUE(movedAway.moveFileTo(folder()));
    EXPECT_EQ(folder().getChildFile("Keep.kvl").loadFileAsString(), oldText);
    EXPECT_EQ(folder().getChildFile("Keep.jpg").getSize(), oldSwatchSize);
}

TEST_F(PaletteFileTest, ReadingIsBoundedAndForgiving)
{
    // No save runs in this test, so nothing else has made the folder the case files go into.
    folder().createDirectory();
    struct Case
    {
        const char* text;
        int expectedCount;
        uint32_t firstColour;
    };
    const auto white = sxPackColour(255, 255, 255, 255);
    // A missing total means 27, a negative one 0, and a huge one is cut to 27. Channels are
    // clamped: 900 becomes 255 and -1 becomes 0. Text that is not a number counts as 0, and a
    // missing channel, such as the alpha in the third case, as 255.
    const Case cases[] = {
        { "<plist><dict/></plist>", 27, white },
        { "<plist><dict><key>totalColors</key><string>-3</string></dict></plist>", 0, 0 },
        { "<plist><dict><key>totalColors</key><string>2</string><key>ColorRed0</key><string>900</string>"
          "<key>ColorGreen0</key><string>-1</string><key>ColorBlue0</key><string>zz</string></dict></plist>",
          2, sxPackColour(255, 255, 0, 0) },
        { "<plist><dict><key>totalColors</key><string>100000000</string></dict></plist>", 27, white },
        { "this is not XML", 0, 0 },
        { "", 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto file = folder().getChildFile("Case.kvl");
        ASSERT_TRUE(file.replaceWithText(c.text));
        const auto colours = SxColorPaletteFile::read(file);
        EXPECT_EQ(colours.size(), c.expectedCount) << c.text;
        // Cases that expect no colours have no first entry to compare, so their firstColour is
        // only a filler.
        if (! colours.isEmpty())
        {
            EXPECT_EQ(colours[0], c.firstColour) << c.text;
        }
    }
    EXPECT_TRUE(SxColorPaletteFile::read(folder().getChildFile("Missing.kvl")).isEmpty());
    // A directory in place of a file gives an empty list, just as a missing file does.
    EXPECT_TRUE(SxColorPaletteFile::read(folder()).isEmpty());
}
