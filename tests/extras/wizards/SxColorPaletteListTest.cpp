// The palette chooser over real palette files: what it lists and shows, the
// grid, a choice, Close, and deleting a palette.
#include "extras/wizards/SxColorPaletteList.h"

#include "ui/kit/SxColorPaletteFile.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxScroller.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

namespace
{
// Keeps its own copies of what it is told, since the panel deletes itself after a choice. Entry i
// of both members belongs to the same call.
struct RecordingPaletteOwner : SxColorPaletteListCallback
{
    void paletteChosen(juce::String name, SxColourList colours) override
    {
        names.add(name);
        lists.push_back(colours);
    }
    juce::StringArray names;
    std::vector<SxColourList> lists;
};

// Makes palettes that can be told apart: red marks the palette and green the position, so
// coloursOf(3, 10) has red 10 and greens 0, 1 and 2.
SxColourList coloursOf(int count, juce::uint8 red)
{
    SxColourList list;
    for (int i = 0; i < count; ++i)
        list.add(sxPackColour(255, red, (juce::uint8) i, 7));
    return list;
}

struct PaletteListTest : ::testing::Test
{
    PaletteListTest()
    {
        window.setSize(900, 700);
        folder().createDirectory();
    }
    // A panel that has closed has deleted itself and the safe pointer reads null. One that is
    // still open is deleted here, while the frame it sits in still exists.
    ~PaletteListTest() override
    {
        if (auto* open = list.getComponent())
            delete open;
    }

    juce::File folder() const
    {
        return home.getConfigFolder().getChildFile("Tessaryn Art").getChildFile("ColorPalettes");
    }
    // Opens a panel and returns it once it has settled. The panel is a plain new because it
    // deletes itself after closing; the safe pointer follows it without owning it. The checks are
    // EXPECTs because a gtest ASSERT cannot be used in a function that returns a value.
    SxColorPaletteList& show()
    {
        auto* created = new SxColorPaletteList();
        list = created;
        created->showPaletteList(&owner);
        EXPECT_EQ(created->getX(), created->getWidth()) << "it starts just off the right edge";
        EXPECT_EQ(created->getCalls().slideIn.getDelayMs(), 100);
        EXPECT_EQ(created->getParentComponent(), frame.getEffectControlComponent());
        // The slide's frames round their edges apart, so x can read 0 a frame
        // before the end with the width one off: wait for the settled bounds.
        auto* controls = frame.getEffectControlComponent();
        EXPECT_TRUE(testloop::runUntil([created, controls] {
            return created->getBounds() == controls->getLocalBounds();
        }));
        return *created;
    }
    // Writes one palette of each kind: complete (Alpine, Zinc), without colours but with a swatch
    // (Blank), with a dot in its name (Warm.old, listed as Warm), and with colours but no swatch
    // (NoSwatch). Each write stores a .kvl and a .jpg, so Alpine has to come before Blank, which
    // borrows its swatch.
    void writeFixtures()
    {
        ASSERT_TRUE(SxColorPaletteFile::write("Alpine", coloursOf(3, 10)));
        ASSERT_TRUE(folder().getChildFile("Blank.kvl").replaceWithText("<plist><dict/></plist>"));
        ASSERT_TRUE(SxColorPaletteFile::write("Warm.old", coloursOf(27, 200)));
        ASSERT_TRUE(folder().getChildFile("Alpine.jpg").copyFileTo(folder().getChildFile("Blank.jpg")));
        ASSERT_TRUE(SxColorPaletteFile::write("NoSwatch", coloursOf(2, 99)));
        ASSERT_TRUE(folder().getChildFile("NoSwatch.jpg").deleteFile());
        ASSERT_TRUE(SxColorPaletteFile::write("Zinc", coloursOf(5, 50)));
    }

    TemporaryHome home;
    TestFrame frame;
    TestMainWindow window { frame };
    TestPeerMouse mouse { window };
    RecordingPaletteOwner owner;
    juce::Component::SafePointer<SxColorPaletteList> list;
};
}

TEST_F(PaletteListTest, ListsEveryPaletteAndShowsThoseWithASwatch)
{
    writeFixtures();
    auto& shown = show();
    EXPECT_EQ(shown.getPaletteNames(), juce::StringArray({ "Alpine", "Blank", "NoSwatch", "Warm", "Zinc" }));
    ASSERT_EQ(shown.getPaletteColours().size(), 5);
    EXPECT_EQ(shown.getPaletteColours()[0], coloursOf(3, 10));
    SxColourList white;
    white.insertMultiple(0, sxPackColour(255, 255, 255, 255), 27);
    EXPECT_EQ(shown.getPaletteColours()[1], white) << "an empty dict: 27 opaque white colours";
    // A palette without a swatch still has its colours loaded and keeps its place in the list.
    EXPECT_EQ(shown.getPaletteColours()[2], coloursOf(2, 99));

    juce::StringArray buttonNames;
    for (auto* button : shown.getSwatchButtons())
        buttonNames.add(button->getName());
    EXPECT_EQ(buttonNames, juce::StringArray({ "0", "1", "3", "4" })) << "no swatch, not shown; its index counts";

    ASSERT_NE(shown.getScroller(), nullptr);
    EXPECT_EQ(shown.getScroller()->getWidth(), 250);
    // Two columns leave (250 - 2 x 105) / 3 = 13 as the gap, so x is 13 and 13 + 105 + 13 = 131.
    // Rows are 105 + 13 + 15 = 133 apart. Cells are filled by shown buttons, so Warm, palette 3,
    // takes the third cell and NoSwatch leaves no hole.
    EXPECT_EQ(shown.getItemSize(), 105);
    const auto& buttons = shown.getSwatchButtons();
    EXPECT_EQ(buttons[0]->getBounds(), juce::Rectangle<int>(13, 10, 105, 105));
    EXPECT_EQ(buttons[1]->getBounds(), juce::Rectangle<int>(131, 10, 105, 105));
    EXPECT_EQ(buttons[2]->getBounds(), juce::Rectangle<int>(13, 143, 105, 105));
    EXPECT_EQ(buttons[3]->getBounds(), juce::Rectangle<int>(131, 143, 105, 105));
    // The badge is a child of its button, so its bounds are relative to the button's corner.
    EXPECT_EQ(shown.getDeleteBadges()[0]->getParentComponent(), buttons[0]);
    EXPECT_EQ(shown.getDeleteBadges()[0]->getBounds(), juce::Rectangle<int>(0, 0, 23, 23));
    auto* inside = shown.getScroller()->getViewedComponent();
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->getHeight(), 143 + 105 + 13 + 15);
}

TEST_F(PaletteListTest, AChoiceTellsTheOwnerOnceAndThePanelGoes)
{
    writeFixtures();
    auto& shown = show();
    // The third button is Warm, because NoSwatch has none. The click at (60, 60) lies clear of the
    // 23 pixel delete badge.
    auto* warm = shown.getSwatchButtons()[2];
    mouse.click(*warm, { 60.0f, 60.0f });
    // The owner is told during the click, while the panel still exists; the panel's deletion
    // follows 400 ms later.
    ASSERT_EQ(owner.names, juce::StringArray("Warm"));
    EXPECT_EQ(owner.lists[0], coloursOf(27, 200));
    EXPECT_TRUE(shown.isClosing());
    EXPECT_EQ(shown.getCalls().deleteList.getDelayMs(), 400);
    // From here on the reference to the panel is dangling, so what follows looks only at the
    // owner.
    ASSERT_TRUE(testloop::runUntil([this] { return list == nullptr; }));
    EXPECT_EQ(owner.names.size(), 1);
}

TEST_F(PaletteListTest, CloseTellsNobody)
{
    writeFixtures();
    auto& shown = show();
    mouse.click(*shown.getCloseButton(), { 10.0f, 10.0f });
    EXPECT_TRUE(shown.isClosing());
    ASSERT_TRUE(testloop::runUntil([this] { return list == nullptr; }));
    EXPECT_TRUE(owner.names.isEmpty());
}

TEST_F(PaletteListTest, DeletingRemovesTheStoredPairAndRenumbersLater)
{
    writeFixtures();
    // Six more palettes make ten swatches in five rows, with a content height of 10 + 5 x 133 =
    // 675, so there is something to scroll.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(SxColorPaletteFile::write("More" + juce::String(i), coloursOf(4, 1)));
    auto& shown = show();
    // A palette added behind the chooser's back must not shift what is deleted.
    ASSERT_TRUE(SxColorPaletteFile::write("Aardvark", coloursOf(1, 1)));

    mouse.click(*shown.getDeleteBadges()[0], { 10.0f, 10.0f });
    shown.getScroller()->setViewPosition(0, 120); // before the list is rebuilt
    EXPECT_FALSE(folder().getChildFile("Alpine.kvl").exists());
    EXPECT_FALSE(folder().getChildFile("Alpine.jpg").exists());
    EXPECT_TRUE(folder().getChildFile("Aardvark.kvl").exists());
    EXPECT_FALSE(shown.isClosing());
    // The files go at once, but the list is rebuilt in a later turn of the message loop. Aardvark
    // then takes index 0, and the scroll position set before the rebuild is kept.
    ASSERT_TRUE(testloop::runUntil([&] { return shown.getPaletteNames()[0] == "Aardvark"; }));
    EXPECT_EQ(shown.getSwatchButtons()[0]->getName(), "0");
    EXPECT_EQ(shown.getPaletteNames().indexOf("Alpine"), -1);
    EXPECT_EQ(shown.getScroller()->getViewPositionY(), 120);
}

TEST_F(PaletteListTest, NoFolderOrAFileInItsPlaceGivesAnEmptyList)
{
    ASSERT_TRUE(folder().deleteRecursively());
    EXPECT_TRUE(show().getPaletteNames().isEmpty());
    // The first panel is deleted by hand because the safe pointer is about to follow a second one,
    // and the fixture cleans up just the one it points to.
    delete list.getComponent();

    ASSERT_TRUE(folder().replaceWithText("not a folder"));
    auto& shown = show();
    EXPECT_TRUE(shown.getPaletteNames().isEmpty());
    EXPECT_TRUE(shown.getSwatchButtons().isEmpty());
    // With an empty list index 0 is already out of range, and the answer is false.
    EXPECT_FALSE(shown.deletePalette(0));
}

TEST_F(PaletteListTest, AClickOutsideClosesTheModalPanel)
{
    writeFixtures();
    auto& shown = show();
    EXPECT_TRUE(shown.isCurrentlyModal(false));
    EXPECT_TRUE(frame.areMainControlsDisabled());
    // The panel is modal, so a click on the frame beside it closes it as Close does, with no
    // report to the owner. The main controls, disabled while it was open, are enabled again once
    // it is gone.
    mouse.click(frame, { 20.0f, 300.0f });
    EXPECT_TRUE(shown.isClosing());
    ASSERT_TRUE(testloop::runUntil([this] { return list == nullptr; }));
    EXPECT_TRUE(frame.areMainControlsEnabled());
    EXPECT_TRUE(owner.names.isEmpty());
}

TEST_F(PaletteListTest, DamagedSwatchesAreShownWithoutAPicture)
{
    ASSERT_TRUE(SxColorPaletteFile::write("Good", coloursOf(3, 10)));
    ASSERT_TRUE(SxColorPaletteFile::write("Cut", coloursOf(3, 20)));
    ASSERT_TRUE(SxColorPaletteFile::write("Unsampled", coloursOf(3, 30)));
    juce::MemoryBlock jpeg;
    ASSERT_TRUE(folder().getChildFile("Good.jpg").loadFileAsData(jpeg));
    // Written before the buffer is altered below, so this swatch is simply the first third of a
    // good JPEG.
    ASSERT_TRUE(folder().getChildFile("Cut.jpg").replaceWithData(jpeg.getData(), jpeg.getSize() / 3));
    // The first component's sampling factors in the start of frame set to
    // zero, which the framework's decoder divides by.
    auto* bytes = static_cast<uint8_t*>(jpeg.getData());
    size_t frame = 0;
    // Looks for the baseline start-of-frame marker, FF C0, starting after the two bytes that open
    // a JPEG. Since the search begins at 2, a frame of 0 can stand for not found, and the loop
    // bound keeps frame + 11 inside the data.
    for (size_t at = 2; frame == 0 && at + 12 < jpeg.getSize(); ++at)
        if (bytes[at] == 0xff && bytes[at + 1] == 0xc0)
            frame = at;
    ASSERT_NE(frame, 0u);
    // Marker (2), length (2), precision (1), height (2), width (2) and component count (1) take 10
    // bytes. The first component's id is then at 10 and its sampling factors are at 11.
    bytes[frame + 11] = 0x00;
    ASSERT_TRUE(folder().getChildFile("Unsampled.jpg").replaceWithData(jpeg.getData(), jpeg.getSize()));

    auto& shown = show();
    EXPECT_EQ(shown.getPaletteNames(), juce::StringArray({ "Cut", "Good", "Unsampled" }));
    const auto& buttons = shown.getSwatchButtons();
    ASSERT_EQ(buttons.size(), 3);
    // Buttons follow the sorted names, so 1 is the intact Good and 2 is Unsampled, which keeps its
    // button but has no valid image.
    EXPECT_TRUE(static_cast<juce::ImageButton*>(buttons[1])->getNormalImage().isValid());
    EXPECT_FALSE(static_cast<juce::ImageButton*>(buttons[2])->getNormalImage().isValid());
}
