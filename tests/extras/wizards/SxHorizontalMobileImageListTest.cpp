/*
 * Checks a horizontal strip of thumbnails in two settings: bare, filling a list of a given size,
 * and behind an opener in a shown frame. The bare strips are used for geometry and for the pixels
 * of the pictures drawn into the cells. The framed ones are used for opening, closing, the modal
 * state and the report of a choice. Pictures, options and size have to be set before buildList,
 * because a second build changes nothing. Opening and closing take effect within the call, whereas
 * a choice may be reported later through the message loop.
 */
#include "extras/wizards/SxHorizontalMobileImageList.h"
#include "tests/extras/wizards/ImageListTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxScroller.h"

#include <gtest/gtest.h>

namespace
{
// The coordinates are those of the picture, which is twice the size of the button: on a 108 px
// cell, (108, 108) is the centre. The button must be an image button, as the cast does not check.
juce::Colour stripPixel(juce::Button* thumbnail, int x, int y)
{
    return static_cast<juce::ImageButton*>(thumbnail)->getNormalImage().getPixelAt(x, y);
}

// Each channel, alpha included, may differ by 2, which leaves room for rounding when art is scaled
// and drawn: 100 and 102 match, 100 and 103 do not.
bool nearlyEqual(juce::Colour a, juce::Colour b)
{
    const auto near = [](juce::uint8 x, juce::uint8 y) { return std::abs((int) x - (int) y) <= 2; };
    return near(a.getRed(), b.getRed()) && near(a.getGreen(), b.getGreen()) && near(a.getBlue(), b.getBlue())
           && near(a.getAlpha(), b.getAlpha());
}

// The cell background's art stretched over a cell of that side, drawn at
// twice its size as the flattened cells are.
juce::Image cellBackgroundAtTwiceTheCell(int side)
{
    // The image starts out transparent, so the alpha read from it later is that of the art alone.
    juce::Image drawn(juce::Image::ARGB, side * 2, side * 2, true);
    juce::Graphics g(drawn);
    g.drawImage(sxGetInterfaceArt("shadow-preset"), drawn.getBounds().toFloat(),
                juce::RectanglePlacement::stretchToFit);
    return drawn;
}

// A bare strip (no opener) filling a list of the given size.
struct BareStrip
{
    BareStrip(int count, int height, int rows = 1, bool badges = true)
    {
        list.showNumberBadges = badges;
        // The colours repeat after three items, so item 3 is red again. Green is spelled out
        // because the library's named green is a darker one.
        const juce::Colour colours[] = { juce::Colours::red, juce::Colour(0, 255, 0), juce::Colours::blue };
        for (int i = 0; i < count; ++i)
            images.add("item", colours[i % 3]);
        fillImageListFromTable(list, images);
        list.rows = rows;
        list.setSize(1200, height);
        list.buildList(false);
    }
    // Declared before the list, so the encoded pictures are still there when the list is
    // destroyed.
    EncodedTestImages images;
    SxHorizontalMobileImageList list { "strip" };
};

// A strip with an opener in a shown frame window.
struct StripInFrame
{
    StripInFrame()
    {
        frame.setSize(1000, 700);
        window = std::make_unique<TestMainWindow>(frame);
        images = primaryTestImages();
        fillImageListFromTable(list, images);
        list.hasOpener = true;
        list.listCallback = &callback;
        frame.addAndMakeVisible(list);
        // These bounds are for the opener only. The strip itself sits in a separate container that
        // is added to the frame when it opens.
        list.setBounds(10, 10, 50, 50);
        list.buildList(false);
    }
    ~StripInFrame() { frame.removeChildComponent(&list); }

    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    TemporaryHome home;
    TestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    EncodedTestImages images;
    RecordingImageListCallback callback;
    SxHorizontalMobileImageList list { "strip" };
};
} // namespace

TEST(SxHorizontalMobileImageList, StripSizesFollowTheScrollerHeightAndRows)
{
    struct Case
    {
        int items, rows, scrollerHeight;
        int cell, gridWidth, builtScrollerHeight;
    };
    // The numbers fit a cell of the scroller's height less 20 and a step of cell plus 15. Ten
    // items in two rows make 5 columns: 5 * 115 + 15 = 590 wide and 2 * 115 + 30 = 260 high. Five
    // items in two rows still need 3 columns, so 3 * 115 + 15 = 360. Zero or negative rows count
    // as one, and a height of 20 leaves a cell of 0.
    const Case cases[] = {
        { 10, 2, 120, 100, 590, 260 },
        // A partly filled last column keeps its place.
        { 5, 2, 120, 100, 360, 260 },
        { 10, 0, 120, 100, 1165, 145 },
        { 10, -3, 120, 100, 1165, 145 },
        { 0, 1, 120, 100, 15, 145 },
        { 3, 1, 20, 0, 60, 45 },
    };
    for (const auto& c : cases)
    {
        const auto metrics = SxHorizontalMobileImageList::measure(c.items, c.rows, c.scrollerHeight);
        EXPECT_EQ(metrics.cell, c.cell) << c.items << " " << c.rows;
        EXPECT_EQ(metrics.gridWidth, c.gridWidth) << c.items << " " << c.rows;
        EXPECT_EQ(metrics.scrollerHeight, c.builtScrollerHeight) << c.items << " " << c.rows;
        EXPECT_GE(metrics.rows, 1);
    }
}

TEST(SxHorizontalMobileImageList, WithoutAnOpenerTheStripFillsTheListInOneRowOfFlattenedCells)
{
    // Two rows are asked for, yet the list is expected to set itself back to one when it has no
    // opener.
    BareStrip strip(4, 120, 2);
    auto& list = strip.list;
    EXPECT_EQ(list.rows, 1);
    EXPECT_EQ(list.columns, 1);
    EXPECT_EQ(list.cellSize, 100);
    auto* scroller = list.getScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->isHorizontalScrollBarShown());
    EXPECT_FALSE(scroller->isVerticalScrollBarShown());
    EXPECT_EQ(scroller->getScrollBarThickness(), 10);
    EXPECT_TRUE(scroller->isDraggingHorizontally());
    EXPECT_EQ(scroller->getHeight(), 145);
    EXPECT_EQ(list.getGrid()->getWidth(), 4 * 115 + 15);

    const auto& thumbnails = list.getThumbnails();
    ASSERT_EQ(thumbnails.size(), 4);
    const juce::Colour expected[] = { juce::Colours::red, juce::Colour(0, 255, 0), juce::Colours::blue, juce::Colours::red };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(thumbnails[i]->getName(), juce::String(i));
        // Thumbnails start at x 15, 130, 245 and 360. Each is 8 px larger than the cell of 100 to
        // hold the shadow, which leaves 7 px to the next one in the step of 115.
        EXPECT_EQ(thumbnails[i]->getBounds(), juce::Rectangle<int>(15 + i * 115, 5, 108, 108)) << i;
        // One picture at twice the cell's size: the item's picture at a
        // corner, the number badge over the centre.
        const auto picture = static_cast<juce::ImageButton*>(thumbnails[i])->getNormalImage();
        EXPECT_EQ(picture.getWidth(), 216);
        // (30, 30) is well inside the picture and clear of the badge. The centre must differ from
        // the item's colour, which shows that the badge was drawn over it.
        EXPECT_EQ(stripPixel(thumbnails[i], 30, 30), expected[i]) << i;
        EXPECT_NE(stripPixel(thumbnails[i], 108, 108), expected[i]) << i;
    }
    // The cell's shadow shows in the 8-px margin right of and below the
    // picture.
    const auto background = cellBackgroundAtTwiceTheCell(108);
    for (const auto& at : { juce::Point<int>(202, 100), juce::Point<int>(100, 202) })
    {
        // Checked first, because two transparent pixels would also match and a missing shadow
        // would go unnoticed. At twice the size the picture ends at 200, so 202 falls in the
        // margin.
        ASSERT_GT(background.getPixelAt(at.x, at.y).getAlpha(), 0x40);
        EXPECT_TRUE(nearlyEqual(stripPixel(thumbnails[0], at.x, at.y), background.getPixelAt(at.x, at.y))) << at.toString();
    }
    // Picture, shadow and badge are all in the button's one image, so the grid has no separate
    // children for them.
    EXPECT_EQ(countChildrenNamed(*list.getGrid(), "ThumbContainer"), 0);
    EXPECT_EQ(countChildrenNamed(*list.getGrid(), "numberLabel"), 0);
    ASSERT_NE(list.getHighlight(), nullptr);
    // The highlight begins 3 px above and to the left of the first thumbnail at (15, 5), so the
    // first item is marked without any click.
    EXPECT_EQ(list.getHighlight()->getBounds(), juce::Rectangle<int>(12, 2, 106, 106));

    // A second build builds nothing and does not reselect.
    list.getHighlight()->setTopLeftPosition(-5, -5);
    list.buildList(false);
    EXPECT_EQ(list.getThumbnails(), thumbnails);
    EXPECT_EQ(list.getHighlight()->getPosition(), juce::Point<int>(-5, -5));
}

TEST(SxHorizontalMobileImageList, WithoutNumberBadgesTheCellIsThePictureAlone)
{
    BareStrip strip(2, 120, 1, false);
    const auto& thumbnails = strip.list.getThumbnails();
    ASSERT_EQ(thumbnails.size(), 2);
    // This is the spot where the badge lies in the test above; without badges it has the item's
    // own colour.
    EXPECT_EQ(stripPixel(thumbnails[0], 108, 108), juce::Colours::red);
    EXPECT_EQ(stripPixel(thumbnails[1], 108, 108), juce::Colour(0, 255, 0));
}

TEST(SxHorizontalMobileImageList, EmptyTinyAndUndecodableStripsBuildWithoutThumbnailsOrPictures)
{
    BareStrip empty(0, 120);
    ASSERT_NE(empty.list.getGrid(), nullptr);
    EXPECT_TRUE(empty.list.getThumbnails().isEmpty());

    // A list height of 20 leaves a cell of 0, so no thumbnails are made although there are three
    // items.
    BareStrip tiny(3, 20);
    EXPECT_TRUE(tiny.list.getThumbnails().isEmpty());

    SxHorizontalMobileImageList broken("strip");
    const juce::MemoryBlock garbage(64, true);
    // Two items but only one block of data: the first has bytes that do not decode and the second
    // has none at all. Both must still get a thumbnail with a valid image.
    broken.itemCount = 2;
    broken.embeddedImages.data = { garbage.getData() };
    broken.embeddedImages.sizes = { (int) garbage.getSize() };
    broken.setSize(600, 120);
    broken.buildList(false);
    ASSERT_EQ(broken.getThumbnails().size(), 2);
    for (auto* thumbnail : broken.getThumbnails())
    {
        EXPECT_TRUE(static_cast<juce::ImageButton*>(thumbnail)->getNormalImage().isValid());
        EXPECT_NE(stripPixel(thumbnail, 30, 30), juce::Colours::red);
    }
}

TEST(SxHorizontalMobileImageList, TheOpenerShowsTheStripAlongTheFramesBottomAtOnce)
{
    StripInFrame f;
    auto* container = f.list.getSlideContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getParentComponent(), nullptr);
    EXPECT_EQ(f.list.getAutoCloseCheckbox(), nullptr);
    auto* close = f.list.getCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getName(), "ImageListCancel");
    EXPECT_EQ(close->getParentComponent(), container);
    EXPECT_EQ(static_cast<juce::ImageButton*>(close)->getNormalImage().getPixelAt(97, 31),
              sxGetInterfaceArt(SxHorizontalMobileImageList::stripCloseButtonArt).getPixelAt(97, 31));
    auto* caption = dynamic_cast<juce::Label*>(close->getChildComponent(0));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getText(), "Close");

    TestPeerMouse mouse(*f.window);
    mouse.click(*f.list.getOpener(), { 25.0f, 25.0f });
    // No wait is needed here: the container is on the frame when the click returns.
    EXPECT_EQ(container->getParentComponent(), &f.frame);
    // The strip takes the full width of 1000 and ends 10 px above the bottom edge at 700.
    EXPECT_EQ(container->getBounds(), juce::Rectangle<int>(0, 700 - container->getHeight() - 10, 1000, container->getHeight()));
    EXPECT_TRUE(container->isCurrentlyModal(false));
    EXPECT_TRUE(f.list.isListOpen());
    // The opener keeps this name while the strip is open, so the name does not tell the state;
    // isListOpen does.
    EXPECT_EQ(f.list.getOpener()->getName(), "ImageButtonClosed");
    EXPECT_FALSE(f.frame.areMainControlsEnabled());

    // A second click changes nothing.
    f.list.buttonClicked(f.list.getOpener());
    // Entering the modal state a second time would make this 2, and a single close would then
    // leave the frame blocked.
    EXPECT_EQ(StripInFrame::modalCount(), 1);

    f.list.buttonClicked(close);
    EXPECT_EQ(container->getParentComponent(), nullptr);
    EXPECT_FALSE(container->isCurrentlyModal(false));
    EXPECT_EQ(StripInFrame::modalCount(), 0);
    EXPECT_TRUE(f.frame.areMainControlsEnabled());
    EXPECT_FALSE(f.list.isListOpen());
}

TEST(SxHorizontalMobileImageList, ClosingAStripThatNeverOpenedLeavesTheFramesStateAlone)
{
    StripInFrame f;
    // The controls are switched off by someone other than the strip. Closing a strip that was
    // never open must not switch them on again, since it did not switch them off.
    f.frame.disableControls();
    f.list.closeList();
    EXPECT_TRUE(f.frame.areMainControlsDisabled());
    // Switched on again so that the last check starts from a normal frame and tests only what the
    // destroyed strip did.
    f.frame.enableControls();

    // Destroyed while open, the strip ends its modal state once.
    auto doomed = std::make_unique<SxHorizontalMobileImageList>("strip");
    fillImageListFromTable(*doomed, f.images);
    doomed->hasOpener = true;
    f.frame.addAndMakeVisible(*doomed);
    doomed->setBounds(100, 10, 50, 50);
    doomed->buildList(false);
    doomed->toggleList();
    ASSERT_TRUE(doomed->isListOpen());
    doomed.reset();
    EXPECT_EQ(StripInFrame::modalCount(), 0);
    EXPECT_TRUE(f.frame.areMainControlsEnabled());
}

TEST(SxHorizontalMobileImageList, AThumbnailIsReportedAsTheBaseListReportsIt)
{
    for (const bool autoClose : { true, false })
    {
        StripInFrame f;
        // The setting is written after the list was built, so the strip must not rely on a value
        // read at build time.
        f.frame.getMainSettings()->setValue("shouldCloseImageList", autoClose);
        f.list.toggleList();
        ASSERT_TRUE(f.list.isListOpen());
        TestPeerMouse mouse(*f.window);
        mouse.click(*f.list.getThumbnails()[2], { 20.0f, 20.0f });
        // The opener takes over the chosen picture before the click returns, in both modes and
        // ahead of the report.
        EXPECT_EQ(centreColourOf(static_cast<juce::ImageButton*>(f.list.getOpener())->getNormalImage()), juce::Colours::blue)
            << autoClose;
        if (autoClose)
        {
            EXPECT_EQ(f.list.getSlideContainer()->getParentComponent(), nullptr);
            EXPECT_FALSE(f.list.isListOpen());
            // With auto-close the strip is already off the frame while the callback has heard
            // nothing; the index follows through the message loop.
            EXPECT_TRUE(f.callback.indices.isEmpty());
            ASSERT_TRUE(testloop::runUntil([&] { return f.callback.indices.size() == 1; }));
        }
        else
        {
            ASSERT_TRUE(testloop::runPostedMessages());
            EXPECT_TRUE(f.list.isListOpen());
        }
        EXPECT_EQ(f.callback.indices, juce::Array<int>({ 2 })) << autoClose;
        // Closes the strip that stayed open in the second turn. In the first turn it is closed
        // already, so closing twice has to be harmless.
        f.list.closeList();
    }
}
