/*
 * Checks rows that pair a caption with one or two image lists, some with a colour picker inside a
 * list. A row fills its list from an item table or a named group, places it by the row's width and
 * the caption, and passes selection by name or index on to it. The picker reads the owner's colour
 * when its list opens or its row is updated, and it can be destroyed before the row, after which
 * calls that concern it must do nothing. The shared fixture supplies the parent and the item
 * table.
 */
#include "extras/wizards/GenericImageList.h"
#include "extras/wizards/SxColorPickerImageList.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/extras/wizards/ImageListRowTestSupport.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "extras/wizards/SxLabelImageList.h"
#include "ui/kit/SxPackedColour.h"

namespace
{
using LabelImageListTest = ImageListRowTest;
} // namespace

TEST_F(LabelImageListTest, RowFromAnItemTableIsPlacedAndSelects)
{
    SxLabelImageList row("texRow", "Texture", 3, primaries.data, primaries.names, primaries.sizes, "Textures", false,
                         false, {}, true, true);
    parent.addAndMakeVisible(row);
    // The name given to the constructor goes to the list, checked below, and not to the row
    // itself.
    EXPECT_EQ(row.getName(), "");
    EXPECT_EQ(row.getBounds(), juce::Rectangle<int>(0, 0, 256, 60));

    auto* caption = row.getCaption();
    EXPECT_EQ(caption->getName(), "SxLabelSliderLabel");
    EXPECT_EQ(caption->getBounds(), juce::Rectangle<int>(36, 25, 150, 23));
    EXPECT_TRUE(caption->getJustificationType().testFlags(juce::Justification::right));
    EXPECT_EQ(caption->findColour(juce::Label::textColourId), juce::Colour(250, 250, 250));
    EXPECT_FLOAT_EQ(caption->getFont().getHeight(), 12.0f);

    auto* list = row.getList();
    // The row is 256 wide, so the list starts at 256 - 55 = 201 and ends at 251, five pixels short
    // of the edge.
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(201, 10, 50, 50));
    EXPECT_EQ(list->getName(), "texRow");
    EXPECT_EQ(list->columns, 3);
    EXPECT_TRUE(list->hasOpener);
    EXPECT_EQ(list->titleText, "Textures");
    EXPECT_EQ(list->itemCount, 3);
    EXPECT_EQ(list->itemKeys, juce::StringArray({ "red", "green", "blue" }));
    ASSERT_NE(list->getOpener(), nullptr);
    EXPECT_EQ(list->getOpener()->getName(), "ImageButtonClosed");
    // The opener shows the selected item's picture, and item 0 is selected from the start.
    EXPECT_EQ(openerColour(list->getOpener()), juce::Colours::red);

    row.setSelectedIndex(2);
    EXPECT_EQ(list->getSelectedIndex(), 2);
    EXPECT_EQ(openerColour(list->getOpener()), juce::Colours::blue);
    // A path matches as well as a bare name: "tex/green.png" finds the key "green" without its
    // folder and extension.
    row.setSelectedName("tex/green.png");
    EXPECT_EQ(list->getSelectedIndex(), 1);
    // Compares the green channel alone, with a margin of 3.
    EXPECT_NEAR(openerColour(list->getOpener()).getGreen(), 255, 3);
    // No key matches "purple", so the selection falls back to item 0.
    row.setSelectedName("tex/purple.png");
    EXPECT_EQ(list->getSelectedIndex(), 0);
}

TEST_F(LabelImageListTest, TheListGetsNoMoreItemsThanItsShortestTable)
{
    // The second name is null on purpose: it still counts as an item, and its key becomes an empty
    // string.
    const char* names[] = { "a", nullptr };
    struct Case
    {
        int count;
        SxItemNameTable names;
        int expected;
    };
    // The asked count is cut to the shortest table: 5 with three names gives 3, and 3 with two
    // names gives 2. A smaller count wins, so 2 stays 2. A negative count or an empty name table
    // gives no items.
    const Case cases[] = { { 5, primaries.names, 3 }, { 2, primaries.names, 2 }, { 3, names, 2 }, { -4, names, 0 },
                           { 3, {}, 0 } };
    for (const auto& c : cases)
    {
        SxLabelImageList row("r", "Caption", c.count, primaries.data, c.names, primaries.sizes, "t", false, false, {},
                             true, true);
        EXPECT_EQ(row.getList()->itemCount, c.expected) << c.count;
        EXPECT_EQ(row.getList()->getThumbnails().size(), c.expected) << c.count;
        // The names array is also used with a count of -4, so the expected 2 singles out the one
        // case in which its keys can be compared.
        if (c.names.items == names && c.expected == 2)
        {
            EXPECT_EQ(row.getList()->itemKeys, juce::StringArray({ "a", "" }));
        }
    }
}

TEST_F(LabelImageListTest, ArchiveGroupsGiveTheirItemsOrNoneAndTheFlagsShowOrHideBadgesAndHighlight)
{
    // The last two flags turn on the number badges and the highlight. Here there is one badge for
    // each of the four items; the row below passes false for both and gets neither.
    SxLabelImageList four("fourRow", "Four", "four", "Four", false, false, {}, true, true);
    parent.addAndMakeVisible(four);
    EXPECT_EQ(four.getList()->itemCount, 4);
    EXPECT_EQ(four.getList()->itemKeys, juce::StringArray({ "one", "two", "three", "four" }));
    EXPECT_EQ(countNamed(*four.getList()->getGrid(), "numberLabel"), 4);
    EXPECT_NE(four.getList()->getHighlight(), nullptr);
    // "three" is the third key of the group, so the index is 2.
    four.setSelectedName("art/three.png");
    EXPECT_EQ(four.getList()->getSelectedIndex(), 2);

    SxLabelImageList bare("bareRow", "Bare", "four", "Bare", false, false, {}, false, false);
    EXPECT_EQ(countNamed(*bare.getList()->getGrid(), "numberLabel"), 0);
    EXPECT_EQ(bare.getList()->getHighlight(), nullptr);

    // A group without items and a group that does not exist end alike: no thumbnails, but the list
    // keeps its place and its opener.
    for (const char* group : { "empty", "missing" })
    {
        SxLabelImageList row("r", "Nothing", group, "t", false, false, {}, true, true);
        parent.addAndMakeVisible(row);
        EXPECT_EQ(row.getList()->itemCount, 0) << group;
        EXPECT_TRUE(row.getList()->getThumbnails().isEmpty()) << group;
        EXPECT_EQ(row.getList()->getBounds(), juce::Rectangle<int>(201, 10, 50, 50)) << group;
        EXPECT_NE(row.getList()->getOpener(), nullptr) << group;
        parent.removeChildComponent(&row);
    }
    parent.removeChildComponent(&four);
}

TEST_F(LabelImageListTest, DualRowsNameAndPlaceTheirListsAndKeepTheirCounts)
{
    // Two items against three, so a mix-up of the two tables would show in the counts.
    EncodedTestImages two;
    two.add("cyan", juce::Colours::cyan);
    two.add("pink", juce::Colours::pink);
    uint32_t colour = sxPackColour(juce::Colours::white);

    SxLabelDualImageList dual("firstRow", "Paper", 3, primaries.data, primaries.names, primaries.sizes, "Papers",
                              "Edge", 2, two.data, two.names, two.sizes, "Edges", false, false, {});
    SxMobileLabelDualImageListColorPicker mobile("firstMobile", "Paper", 3, primaries.data, primaries.names,
                                                 primaries.sizes, "Papers", "Edge", 2, two.data, two.names,
                                                 two.sizes, "mobileEdges", "Tint", &colour, false, false, {});
    SxLabelDualImageList longer("longer", "A much longer paper caption", "four", "Papers", "Edge", "four", "Edges",
                                false, false, {});
    // The casts give the three different row types one common type, which the braced list needs.
    for (juce::Component* row : { (juce::Component*) &dual, (juce::Component*) &mobile, (juce::Component*) &longer })
        parent.addAndMakeVisible(row);

    EXPECT_EQ(dual.getFirstList()->getName(), "firstRow");
    // In the desktop row the second list is named after the first list's title, "Papers". The
    // mobile row uses the second title for both the name and the title text.
    EXPECT_EQ(dual.getSecondList()->getName(), "Papers");
    EXPECT_EQ(mobile.getSecondList()->getName(), "mobileEdges");
    EXPECT_EQ(mobile.getSecondList()->titleText, "mobileEdges");

    // The first list follows the width of its caption plus 20. The desktop and mobile rows share
    // the caption "Paper" and so share this x, while the longer caption pushes its list further
    // right.
    const int shortX = dual.getFirstCaption()->getPreferredWidth() + 20;
    EXPECT_EQ(dual.getFirstList()->getX(), shortX);
    EXPECT_EQ(mobile.getFirstList()->getX(), shortX);
    EXPECT_EQ(longer.getFirstList()->getX(), longer.getFirstCaption()->getPreferredWidth() + 20);
    EXPECT_GT(longer.getFirstList()->getX(), shortX);
    // The second list is placed from the right edge: 256 - 51 = 205 in the desktop rows, but 256 -
    // 55 = 201 in the mobile one.
    EXPECT_EQ(dual.getSecondList()->getX(), 256 - 51);
    EXPECT_EQ(longer.getSecondList()->getX(), 256 - 51);
    EXPECT_EQ(mobile.getSecondList()->getX(), 256 - 55);
    EXPECT_TRUE(dual.getFirstCaption()->getJustificationType().testFlags(juce::Justification::left));
    EXPECT_TRUE(dual.getSecondCaption()->getJustificationType().testFlags(juce::Justification::right));

    EXPECT_EQ(dual.getFirstList()->itemCount, 3);
    EXPECT_EQ(dual.getSecondList()->itemCount, 2);
    EXPECT_EQ(mobile.getSecondList()->itemCount, 2);
    // Selecting in one list leaves the other alone: the first stays at item 0.
    dual.setSecondSelectedName("pink");
    EXPECT_EQ(dual.getSecondList()->getSelectedIndex(), 1);
    EXPECT_EQ(dual.getFirstList()->getSelectedIndex(), 0);
    mobile.setFirstSelectedName("blue");
    EXPECT_EQ(mobile.getFirstList()->getSelectedIndex(), 2);

    for (juce::Component* row : { (juce::Component*) &dual, (juce::Component*) &mobile, (juce::Component*) &longer })
        parent.removeChildComponent(row);
}

TEST_F(LabelImageListTest, PickerListsShowTheOwnersColourAndForwardOnlyWhileThePickerExists)
{
    uint32_t colour = sxPackColour(juce::Colours::orange);
    SxLabelImageListWithColorPickerInImageList row("Texture", "Tint", &colour, 3, primaries.data, primaries.names,
                                                   primaries.sizes, "Textures", false, false, {});
    parent.addAndMakeVisible(row);
    auto* list = row.getList();
    EXPECT_EQ(list->getName(), "");
    ASSERT_NE(list->colorPicker, nullptr);

    // Changed after the row was built, so a teal picker shows that opening the list reads the
    // variable again instead of keeping the orange it was built with.
    colour = sxPackColour(juce::Colours::teal);
    list->toggleList();
    ASSERT_TRUE(testloop::runUntil([&] { return list->isListOpen() && !list->getAnimator().isAnimating(); }));
    auto* picker = list->colorPicker->getPicker();
    EXPECT_EQ(list->colorPicker->getName(), "colorPicker");
    EXPECT_EQ(picker->getChipColour(), juce::Colours::teal);

    row.setAlphaShown(true);
    EXPECT_TRUE(picker->isAlphaShown());
    row.setAlphaShown(false);
    EXPECT_FALSE(picker->isAlphaShown());
    list->closeList();
    // Waits until the sliding container has left its parent, so the content destroyed further down
    // is no longer on show.
    ASSERT_TRUE(testloop::runUntil([&] { return list->getSlideContainer()->getParentComponent() == nullptr; }));

    uint32_t mobileColour = sxPackColour(juce::Colours::white);
    SxMobileLabelDualImageListColorPicker mobile("m", "Paper", "four", "Papers", "Edge", "four", "edges", "Tint",
                                                 &mobileColour, false, false, {});
    // Here the list is not opened; updating the row is enough to bring the new colour into the
    // picker.
    mobileColour = sxPackColour(juce::Colours::navy);
    mobile.updateComponent();
    EXPECT_EQ(mobile.getSecondList()->colorPicker->getPicker()->getChipColour(), juce::Colours::navy);

    // Destroys the pickers while both rows live on, and the lists' pointers to them become null.
    list->destroyContent();
    mobile.getSecondList()->destroyContent();
    ASSERT_EQ(list->colorPicker, nullptr);
    // With the picker gone, showing alpha has nothing to act on, and the update must not build a
    // new one.
    row.setAlphaShown(true);
    mobile.updateComponent();
    EXPECT_EQ(mobile.getSecondList()->colorPicker, nullptr);
    parent.removeChildComponent(&row);
}
