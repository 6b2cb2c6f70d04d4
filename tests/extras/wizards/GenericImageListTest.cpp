/*
 * Exercises the image lists in two set-ups: a bare grid that is sized and refreshed directly, and
 * a list with an opener inside a shown test window, whose panel slides over the frame. In both,
 * the item count, keys, encoded pictures and flags go into the list before refreshList builds from
 * them. The interactive tests then drive the opener, the thumbnails or the list itself and read a
 * recording callback. Slides, and reports that follow a closing, arrive through the message loop,
 * so those tests wait for a condition before they check it.
 */
#include "extras/wizards/GenericImageList.h"
#include "extras/wizards/MultiSelectionImageList.h"
#include "extras/wizards/SxColorPickerImageList.h"
#include "tests/extras/wizards/ImageListTestSupport.h"
#include "tests/support/EncodedTestImages.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxCheckbox.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxScroller.h"

#include <gtest/gtest.h>

namespace
{
using RecordingCallback = RecordingImageListCallback;

// A bare grid (no opener, no frame) of the given size.
struct BareGrid
{
    explicit BareGrid(int count, int width = 256, int height = 300)
    {
        for (int i = 0; i < count; ++i)
            images.add("item", juce::Colours::grey);
        // Pictures, columns and size are all in place before refreshList, so the bounds checked
        // later come from these values.
        fillImageListFromTable(list, images);
        list.columns = 3;
        list.setSize(width, height);
        list.refreshList();
    }
    // The list's tables hold pointers to encoded bytes, so the pictures are declared first and
    // outlive the list.
    EncodedTestImages images;
    GenericImageList list { false, false, {}, false };
};

// A list with an opener in a shown test window, its panel beside the
// frame's effect column.
struct OpenerFixture
{
    OpenerFixture()
    {
        frame.setSize(1000, 700);
        window = std::make_unique<TestMainWindow>(frame);
        images = primaryTestImages();
        frame.addAndMakeVisible(list);
        list.setBounds(10, 10, 50, 50);
    }
    ~OpenerFixture()
    {
        // Takes the list out while the frame and the window are still whole, since this body runs
        // before any member is destroyed.
        frame.removeChildComponent(&list);
    }
    // Takes the target as a parameter so that the derived lists get the same pictures and callback
    // as the fixture's own list. The opener flag has to be set before refreshList for the opener
    // to exist afterwards.
    void build(GenericImageList& target)
    {
        fillImageListFromTable(target, images);
        target.columns = 3;
        target.hasOpener = true;
        target.listCallback = &callback;
        target.refreshList();
    }
    bool waitUntilOpen(GenericImageList& target)
    {
        // Open alone is not enough: the panel may still be sliding, and a click aimed at a moving
        // thumbnail could miss it.
        return testloop::runUntil([&] { return target.isListOpen() && !target.getAnimator().isAnimating(); });
    }

    // Declared first, so the test's own home is in place before the frame is constructed and
    // remains until the frame is gone.
    TemporaryHome home;
    TestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    EncodedTestImages images;
    RecordingCallback callback;
    // Declared last and so destroyed first, before the callback and the pictures it points to.
    GenericImageList list { false, false, {}, false };
};
} // namespace

TEST(GenericImageList, GridMetricsFollowTheScrollerWidthAndColumns)
{
    // Seven items in three columns leave a single thumbnail in the third row, which tests the
    // height of a partly filled grid.
    BareGrid grid(7);
    auto& list = grid.list;
    ASSERT_NE(list.getScroller(), nullptr);
    EXPECT_EQ(list.getScroller()->getWidth(), 256);
    EXPECT_EQ(list.cellSize, 68);

    const auto& thumbnails = list.getThumbnails();
    ASSERT_EQ(thumbnails.size(), 7);
    // Gap (256 - 3 x 68) / 4 = 13; rows 81 apart from y 5.
    const juce::Point<int> expected[] = { { 13, 5 }, { 94, 5 }, { 175, 5 }, { 13, 86 }, { 94, 86 }, { 175, 86 }, { 13, 167 } };
    // Columns step by 68 + 13 = 81 as the rows do: x is 13, 94 and 175, and 175 + 68 + 13 fills
    // the width of 256.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(thumbnails[i]->getName(), juce::String(i));
        EXPECT_EQ(thumbnails[i]->getBounds(), juce::Rectangle<int>(expected[i].x, expected[i].y, 68, 68)) << i;
    }
    // The last row holds a thumbnail, so the grid ends one cell below it.
    EXPECT_EQ(list.getGrid()->getHeight(), 167 + 81);
    EXPECT_EQ(countChildrenNamed(*list.getGrid(), "numberLabel"), 7);
    ASSERT_NE(list.getHighlight(), nullptr);
    // Item 0 is highlighted from the start. The frame reaches 3 pixels past the thumbnail on each
    // side: 13 - 3 = 10, 5 - 3 = 2 and 68 + 6 = 74.
    EXPECT_EQ(list.getHighlight()->getBounds(), juce::Rectangle<int>(10, 2, 74, 74));
}

TEST(GenericImageList, SelectionByKeyAndByIndex)
{
    BareGrid grid(0);
    auto& list = grid.list;
    // The empty grid has already been built once. Its content is dropped so that the next
    // refreshList starts afresh with the three pictures.
    list.destroyContent();
    grid.images = primaryTestImages();
    // The fill helper overwrites the count but appends keys and picture pointers, so old keys
    // would shift the new ones. The picture tables are still empty here because the grid began
    // with no items.
    list.itemKeys.clear();
    fillImageListFromTable(list, grid.images);
    list.refreshList();

    struct Case
    {
        const char* text;
        int expected;
    };
    // A path is matched by its file name without folder and extension, so tex/green.png finds the
    // key green at 1. Text without a matching key, such as purple, falls back to item 0.
    const Case cases[] = { { "tex/green.png", 1 }, { "blue", 2 }, { "C:\\art\\red.jpg", 0 }, { "purple", 0 }, { "", 0 } };
    for (const auto& c : cases)
    {
        // Starts from the last item, so that an expected 0 proves the selection moved and was not
        // merely left alone.
        list.selectItem(2);
        list.selectItemByKey(c.text);
        EXPECT_EQ(list.getSelectedIndex(), c.expected) << c.text;
    }

    list.selectItem(2);
    // Thumbnail 2 lies at (175, 5), which puts the highlight at (172, 2).
    EXPECT_EQ(list.getHighlight()->getPosition(), list.getThumbnails()[2]->getPosition() - juce::Point<int>(3, 3));
    // Valid indices are 0 to 2, so -1 and 3 are the nearest misses on either side. The highlight
    // is kept but parked outside the grid.
    for (int outside : { -1, 3, 99 })
    {
        list.selectItem(outside);
        EXPECT_EQ(list.getHighlight()->getPosition(), juce::Point<int>(-200, -200)) << outside;
    }
}

TEST(GenericImageList, UndecodableAndMissingPicturesShowEmpty)
{
    GenericImageList list(false, false, {}, false);
    const juce::MemoryBlock garbage(64, true);
    // Three items but two table entries give three ways to have no picture: bytes that are no
    // image, a null pointer with a size of 10, and an index past the end of both tables. Each item
    // must still get its thumbnail.
    list.itemCount = 3;
    list.itemKeys = { "garbage", "null", "beyond the tables" };
    list.embeddedImages.data = { garbage.getData(), nullptr };
    list.embeddedImages.sizes = { (int) garbage.getSize(), 10 };
    list.columns = 3;
    list.setSize(256, 300);
    list.refreshList();

    ASSERT_EQ(list.getThumbnails().size(), 3);
    for (auto* thumbnail : list.getThumbnails())
        EXPECT_FALSE(static_cast<juce::ImageButton*>(thumbnail)->getNormalImage().isValid()) << thumbnail->getName();
}

TEST(GenericImageList, FlagsDropBadgesAndTheHighlight)
{
    EncodedTestImages images = primaryTestImages();
    GenericImageList list(false, false, {}, false);
    fillImageListFromTable(list, images);
    list.showNumberBadges = false;
    list.showSelectionFrame = false;
    list.columns = 3;
    list.setSize(256, 300);
    list.refreshList();
    EXPECT_EQ(countChildrenNamed(*list.getGrid(), "numberLabel"), 0);
    EXPECT_EQ(list.getHighlight(), nullptr);
    // There is no highlight to move here; the check is that selecting copes with the null pointer.
    list.selectItem(1);
}

TEST(GenericImageList, ASecondBuildKeepsTheThumbnails)
{
    BareGrid grid(4);
    // A copy of the array of pointers, so the comparison below holds only if the very same
    // components are still there in the same order.
    const auto before = grid.list.getThumbnails();
    grid.list.buildList(false);
    EXPECT_EQ(grid.list.getThumbnails(), before);
}

TEST(GenericImageList, ChoosingWithAutoCloseClosesThenReports)
{
    OpenerFixture f;
    f.build(f.list);
    ASSERT_NE(f.list.getOpener(), nullptr);
    EXPECT_EQ(f.list.getOpener()->getName(), "ImageButtonClosed");
    // Before any choice the opener carries the picture of item 0, which is red.
    EXPECT_EQ(centreColourOf(static_cast<juce::ImageButton*>(f.list.getOpener())->getNormalImage()), juce::Colours::red);
    // While closed, the panel's container has no parent at all; opening adds it to the frame and
    // closing takes it out again.
    EXPECT_EQ(f.list.getSlideContainer()->getParentComponent(), nullptr);

    TestPeerMouse mouse(*f.window);
    mouse.click(*f.list.getOpener(), { 25.0f, 25.0f });
    ASSERT_TRUE(f.waitUntilOpen(f.list));
    auto* container = f.list.getSlideContainer();
    EXPECT_EQ(container->getParentComponent(), &f.frame);
    // With false, JUCE answers whether the component is anywhere on the modal stack, not just in
    // front.
    EXPECT_TRUE(container->isCurrentlyModal(false));
    EXPECT_EQ(f.list.getOpener()->getName(), "ImageButtonOpened");
    ASSERT_NE(f.list.getAutoCloseCheckbox(), nullptr);
    // The test stores no setting, so this is the default: auto-close is on.
    EXPECT_TRUE(f.list.getAutoCloseCheckbox()->isChecked());

    auto* third = f.list.getThumbnails()[2];
    mouse.click(*third, { 10.0f, 10.0f });
    // With auto-close the click itself reports nothing. The owner hears of the choice later, when
    // the list already counts as closed and the opener shows the new picture.
    EXPECT_TRUE(f.callback.indices.isEmpty());
    ASSERT_TRUE(testloop::runUntil([&] { return f.callback.indices.size() == 1; }));
    EXPECT_EQ(f.callback.indices[0], 2);
    EXPECT_EQ(f.callback.lists[0], &f.list);
    EXPECT_EQ(centreColourOf(static_cast<juce::ImageButton*>(f.list.getOpener())->getNormalImage()), juce::Colours::blue);
    EXPECT_FALSE(f.list.isListOpen());
    // The container may still be attached when the report arrives, so its removal needs a wait of
    // its own.
    ASSERT_TRUE(testloop::runUntil([&] { return container->getParentComponent() == nullptr; }));
    EXPECT_FALSE(container->isCurrentlyModal(false));
    EXPECT_EQ(f.list.getOpener()->getName(), "ImageButtonClosed");
}

TEST(GenericImageList, WithoutAutoCloseTheChoiceIsReportedAtOnceAndThePanelStays)
{
    OpenerFixture f;
    // Stored before the list is built, so that the checkbox comes up unticked.
    f.frame.getMainSettings()->setValue("shouldCloseImageList", false);
    f.build(f.list);
    f.list.toggleList();
    // A click on the opener while the panel still slides in does nothing.
    ASSERT_TRUE(f.list.getAnimator().isAnimating());
    f.list.toggleList();
    // Had the second toggle counted, the panel would be closing and this wait would fail.
    ASSERT_TRUE(f.waitUntilOpen(f.list));
    EXPECT_EQ(f.list.getOpener()->getName(), "ImageButtonOpened");
    EXPECT_FALSE(f.list.getAutoCloseCheckbox()->isChecked());

    TestPeerMouse mouse(*f.window);
    mouse.click(*f.list.getThumbnails()[1], { 10.0f, 10.0f });
    // Running the posted messages is enough for the report to arrive; no closing has to finish
    // first.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(f.callback.indices, juce::Array<int>({ 1 }));
    EXPECT_TRUE(f.list.isListOpen());
    EXPECT_EQ(f.list.getSlideContainer()->getParentComponent(), &f.frame);

    // Escape acts as Close.
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), nullptr);
    EXPECT_FALSE(f.list.isListOpen());
    ASSERT_TRUE(testloop::runUntil([&] { return f.list.getSlideContainer()->getParentComponent() == nullptr; }));
    // Still the one report from the click: closing this list without a choice adds none.
    EXPECT_EQ(f.callback.indices.size(), 1);
}

TEST(GenericImageList, TheAutoCloseBoxStoresTheSetting)
{
    OpenerFixture f;
    f.build(f.list);
    auto* box = f.list.getAutoCloseCheckbox();
    ASSERT_NE(box, nullptr);
    box->setChecked(false);
    // The test delivers the change notice itself, and the list stores the box's state in response.
    f.list.controlChanged(box);
    // The fallback is true, so a false result can come only from a stored value.
    EXPECT_FALSE(f.frame.getMainSettings()->getBoolValue("shouldCloseImageList", true));
}

TEST(MultiSelectionImageList, ThumbnailClicksToggleKeysAndReportNothing)
{
    OpenerFixture f;
    // Declared after the fixture, so it is destroyed before the callback and pictures that build
    // hands to it.
    MultiSelectionImageList multi("unused", false, false, {});
    f.frame.addAndMakeVisible(multi);
    multi.setBounds(100, 10, 50, 50);
    f.build(multi);
    EXPECT_EQ(multi.getAutoCloseCheckbox(), nullptr);
    multi.toggleList();
    ASSERT_TRUE(f.waitUntilOpen(multi));

    TestPeerMouse mouse(*f.window);
    auto clickItem = [&](int index) { mouse.click(*multi.getThumbnails()[index], { 10.0f, 10.0f }); };
    // Two clicks on one item cancel out: the first adds its key, the second removes it.
    clickItem(0);
    clickItem(0);
    EXPECT_TRUE(multi.selectedKeys.isEmpty());
    clickItem(2);
    clickItem(0);
    // Keys stand in the order of the clicks, blue (2) before red (0), not in item order.
    EXPECT_EQ(multi.selectedKeys, juce::StringArray({ "blue", "red" }));
    clickItem(2);
    EXPECT_EQ(multi.selectedKeys, juce::StringArray({ "red" }));
    // Lets any report still in the queue arrive, so that the empty record means none was sent.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_TRUE(f.callback.indices.isEmpty());
    EXPECT_TRUE(multi.isListOpen());
    // The last click was on item 2, so an index that followed the clicks would read 2. Toggling
    // keys leaves it at 0.
    EXPECT_EQ(multi.getSelectedIndex(), 0);
    f.frame.removeChildComponent(&multi);
}

TEST(SxColorPickerImageList, OpeningShowsTheOwnersColourAndCancelReportsTheIndex)
{
    OpenerFixture f;
    uint32_t colour = sxPackColour(juce::Colours::orange);
    // The list gets the address of the owner's colour, so the variable must outlive it.
    SxColorPickerImageList pickerList("unused", "Tint", &colour, false, false, {});
    f.frame.addAndMakeVisible(pickerList);
    pickerList.setBounds(100, 10, 50, 50);
    f.build(pickerList);
    ASSERT_NE(pickerList.colorPicker, nullptr);
    EXPECT_EQ(pickerList.colorPicker->getName(), "colorPicker");

    // Changed after the build but before opening. A purple chip shows that opening reads the
    // colour through the pointer again and does not keep the orange from construction.
    colour = sxPackColour(juce::Colours::purple);
    pickerList.toggleList();
    ASSERT_TRUE(f.waitUntilOpen(pickerList));
    EXPECT_EQ(pickerList.colorPicker->getPicker()->getChipColour(), juce::Colours::purple);

    pickerList.selectItem(1);
    // Unlike the plain list, which reports nothing on Escape, this one reports the selected index
    // when cancelled.
    pickerList.cancelList();
    ASSERT_TRUE(testloop::runUntil([&] { return !f.callback.indices.isEmpty(); }));
    EXPECT_EQ(f.callback.indices, juce::Array<int>({ 1 }));

    pickerList.destroyContent();
    EXPECT_EQ(pickerList.colorPicker, nullptr);
    f.frame.removeChildComponent(&pickerList);
}
