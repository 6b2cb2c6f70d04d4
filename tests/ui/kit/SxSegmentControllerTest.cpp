/*
 * Checks rows of buttons of which one is selected, in three forms: a plain row, one with a caption
 * and a bound int, and one that scrolls sideways. Segments are added first and built second, since
 * the build creates the buttons and selects the first. A click goes from the button to its row and
 * on to the row's callback; in the captioned form that is the control itself, which writes the
 * bound int and tells its own listener. The forms differ at the edges: the plain row turns an
 * index outside it into the last segment, while the scrolling row ignores it. A click on the
 * selected segment is silent in the captioned form and reported in the scrolling one.
 */
#include "ui/kit/SegmentController.h"
#include "ui/kit/SxLabelSegmentController.h"
#include "ui/kit/SxScrollingSegmentController.h"
#include "ui/kit/SxSegmentButton.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxInterfaceArt.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // The two lists grow together, so entry i of one belongs to entry i of the other.
    struct RecordingSegmentCallback : SegmentControllerCallback
    {
        void segmentChanged(int index, SegmentController* controller) override
        {
            indexes.push_back(index);
            controllers.push_back(controller);
        }
        std::vector<int> indexes;
        std::vector<SegmentController*> controllers;
    };

    // Returns the first label among the direct children, or null if there is none.
    juce::Label* captionOf(juce::Component* button)
    {
        for (auto* child : button->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return label;
        return nullptr;
    }

    // Searches direct children only and returns the first match, or null, so a caller can assert
    // before using it.
    juce::Component* childNamed(juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (child->getName() == name)
                return child;
        return nullptr;
    }

    // The order matters: the build lays the segments out from the size the row has at that moment,
    // so size and captions come first.
    std::unique_ptr<SegmentController> builtRow(bool equalWidth, const juce::StringArray& captions, int width = 300,
                                                int height = 27)
    {
        auto row = std::make_unique<SegmentController>(equalWidth);
        row->setSize(width, height);
        for (const auto& caption : captions)
            row->addSegments(caption, 1);
        row->buildButtons();
        return row;
    }

    bool takesClicks(const juce::Component& c)
    {
        // True if either the component or its children take clicks; false means that the mouse
        // passes through completely to what lies behind.
        bool self = false, children = false;
        c.getInterceptsMouseClicks(self, children);
        return self || children;
    }

    bool sameBitmaps(const juce::Image& a, const juce::Image& b)
    {
        // Compared first because the loops below use the size of `a` for both images.
        if (a.getBounds() != b.getBounds())
            return false;
        const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (da.getPixelColour(x, y) != db.getPixelColour(x, y))
                    return false;
        return true;
    }
}

//==============================================================================
TEST(SegmentControllerTest, SegmentsAreLaidAcrossTheRowWithTheirKindsNamesAndCaptions)
{
    // `captionWidth` is a single number because all captions of a row are equally wide, even where
    // the segments are not.
    struct Case
    {
        bool equalWidth;
        std::vector<int> xs, widths;
        int captionWidth;
    };
    // In the second case the last segment takes what the others leave: 300 - 2 * 96 = 108.
    // Captions are 5 px narrower than the common width, 100 - 5 = 95 and 96 - 5 = 91, and the 108
    // px segment also gets 91.
    for (const auto& c : { Case { true, { 0, 100, 200 }, { 100, 100, 100 }, 95 },
                           Case { false, { 0, 96, 192 }, { 96, 96, 108 }, 91 } })
    {
        SCOPED_TRACE(c.equalWidth);
        auto row = builtRow(c.equalWidth, { "Soft", "Mid", "Hard" });
        const auto& buttons = row->getButtons();
        ASSERT_EQ(buttons.size(), 3);
        EXPECT_EQ(row->getButtonHolder()->getBounds(), row->getLocalBounds());
        // The holder is tied to the row by an expression, not just given its current size, so it
        // follows when the row is resized.
        EXPECT_EQ(getBoundsExpression(row->getButtonHolder()), "0, 0, parent.width, parent.height");

        // The position decides the kind: left for the first segment, right for the last and centre
        // for those between.
        EXPECT_NE(dynamic_cast<SxSegmentLeftButton*>(buttons[0]), nullptr);
        EXPECT_NE(dynamic_cast<SxSegmentCenterButton*>(buttons[1]), nullptr);
        EXPECT_NE(dynamic_cast<SxSegmentRightButton*>(buttons[2]), nullptr);
        for (int i = 0; i < 3; ++i)
        {
            // The name of a button is its index as text, counted from 0, while made-up captions
            // count from 1.
            EXPECT_EQ(buttons[i]->getName(), juce::String(i));
            EXPECT_EQ(buttons[i]->getBounds(), juce::Rectangle<int>(c.xs[(size_t) i], 0, c.widths[(size_t) i], 27));
            EXPECT_EQ(buttons[i]->owner, row.get());
            EXPECT_EQ(buttons[i]->getParentComponent(), row->getButtonHolder());

            auto* label = captionOf(buttons[i]);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getName(), "SxSegmentButtonsLabel");
            EXPECT_EQ(label->getText(), row->getCaptions()[i]);
            EXPECT_EQ(label->getWidth(), c.captionWidth);
            EXPECT_EQ(label->getHeight(), 23);
            EXPECT_EQ(label->getBounds().getCentre(), buttons[i]->getLocalBounds().getCentre());
            EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colour(250, 250, 250));
            EXPECT_EQ(label->getFont().getHeight(), 12.0f);
            EXPECT_FALSE(takesClicks(*label)) << "captions let clicks through";
        }
        EXPECT_EQ(row->getSelectedSegment(), 0) << "a built row selects its first segment";
    }

    // A lone segment is both first and last. The left kind wins, and it takes the full width.
    auto single = builtRow(true, { "Only" });
    ASSERT_EQ(single->getButtons().size(), 1);
    EXPECT_NE(dynamic_cast<SxSegmentLeftButton*>(single->getButtons()[0]), nullptr);
    EXPECT_EQ(single->getButtons()[0]->getWidth(), 300);

    // Building at size zero must still create one button per caption.
    auto unsized = builtRow(false, { "a", "b" }, 0, 0);
    ASSERT_EQ(unsized->getButtons().size(), 2);
    for (auto* b : unsized->getButtons())
        EXPECT_EQ(b->getWidth(), 0) << "a row built before it has a size gets empty segments";
}

TEST(SegmentControllerTest, CaptionsNumberEmptyTextsAndTooltipsFallBackToTheDefault)
{
    SegmentController row(true);
    // An empty text is replaced by the segment's number in the whole row, not in the call. The
    // last call below adds one segment after five others, so its caption is "6". A text that is
    // not empty is repeated for each segment of the call.
    row.addSegments("", 3);
    EXPECT_EQ(row.getCaptions(), juce::StringArray({ "1", "2", "3" }));
    row.addSegments("More", 2);
    row.addSegments("", 1);
    EXPECT_EQ(row.getCaptions(), juce::StringArray({ "1", "2", "3", "More", "More", "6" }));

    row.setDefaultTooltip("Pick a style");
    // Tooltips carry no index: they go to the segments in the order they are added, and segments
    // beyond the last one get the default.
    row.addSegmentTooltip("first");
    row.addSegmentTooltip("second");
    row.setSize(600, 27);
    row.buildButtons();
    const auto& buttons = row.getButtons();
    ASSERT_EQ(buttons.size(), 6);
    EXPECT_EQ(buttons[0]->getTooltip(), "first");
    EXPECT_EQ(buttons[1]->getTooltip(), "second");
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(buttons[i]->getTooltip(), "Pick a style") << "segment " << i;

    // Selects something other than 0 first, so that the rebuild's return to the first segment can
    // be seen.
    row.setSelectedSegment(3);
    row.setSegmentCaption(1, "Two");
    EXPECT_EQ(row.getCaptions()[1], "Two");
    // The button is fetched again, since a caption change replaces all the buttons and pointers
    // taken before it are no longer valid.
    EXPECT_EQ(captionOf(row.getButtons()[1])->getText(), "Two") << "the segments were rebuilt";
    EXPECT_EQ(row.getSelectedSegment(), 0);
    EXPECT_EQ(row.getButtonHolder()->getNumChildComponents(), 6) << "the old segments are gone";

    // One past the end and one before the start: neither may change the row or add a segment.
    row.setSegmentCaption(6, "nowhere");
    row.setSegmentCaption(-1, "nowhere");
    EXPECT_EQ(row.getCaptions().size(), 6);
}

TEST(SegmentControllerTest, SelectionClampsToTheLastSegmentAndAnEmptyRowIgnoresIt)
{
    struct Case
    {
        int requested, expected;
    };
    auto row = builtRow(true, { "a", "b", "c" });
    // -1 selects the last segment, not the first and not none. The request for 0 stands between
    // two that end at 2, so the next one has to move the selection again.
    for (const auto& c : { Case { 1, 1 }, Case { -1, 2 }, Case { 0, 0 }, Case { 3, 2 }, Case { 99, 2 } })
    {
        row->setSelectedSegment(c.requested);
        EXPECT_EQ(row->getSelectedSegment(), c.expected) << c.requested;
        int selectedCount = 0;
        for (auto* b : row->getButtons())
            selectedCount += b->selected ? 1 : 0;
        EXPECT_EQ(selectedCount, 1) << "exactly one segment is highlighted";
    }

    SegmentController empty(true);
    empty.setSize(200, 27);
    // Tried both before and after the build, since neither leaves a segment to select; the answer
    // stays -1.
    empty.setSelectedSegment(0);
    empty.buildButtons();
    empty.setSelectedSegment(-1);
    EXPECT_EQ(empty.getSelectedSegment(), -1);
    EXPECT_TRUE(empty.getButtons().isEmpty());

    RecordingSegmentCallback callback;
    empty.callback = &callback;
    // Carries the name of a real first segment, so the row cannot tell it apart by name and has to
    // check that the button is its own.
    juce::TextButton stranger("0");
    empty.buttonClicked(&stranger);
    row->callback = &callback;
    row->buttonClicked(&stranger);
    EXPECT_TRUE(callback.indexes.empty()) << "a button that is not one of the row's segments is no choice";

    // Clearing removes the holder along with the buttons and drops the selection, so the row is as
    // empty as one that was never filled.
    row->clearSegments();
    EXPECT_TRUE(row->getCaptions().isEmpty());
    EXPECT_TRUE(row->getButtons().isEmpty());
    EXPECT_EQ(row->getNumChildComponents(), 0);
    row->setSelectedSegment(0);
    EXPECT_EQ(row->getSelectedSegment(), -1);
}

//==============================================================================
TEST(SxSegmentButtonTest, ArtFollowsFormHeightAndStateAndFadesWhileTheRowIsDisabled)
{
    // `names` lists the art for the left end, the middle and the right end of one button, in that
    // order.
    struct Case
    {
        int index, count, height;
        bool active;
        juce::StringArray names;
    };
    // The small art is used up to a height of 26 and the phone art from 27. The names are
    // irregular: the end pieces of the left form use "-active" where all others use "_active", so
    // they cannot be put together by one rule.
    const Case cases[] = {
        { 0, 3, 22, false, { "seg_small_L_left", "seg_small_center", "seg_small_L_right" } },
        { 0, 3, 22, true, { "seg_small_L_left-active", "seg_small_center_active", "seg_small_L_right-active" } },
        { 1, 3, 26, false, { "seg_small_C_left", "seg_small_center", "seg_small_C_right" } },
        { 1, 3, 26, true, { "seg_small_C_left_active", "seg_small_center_active", "seg_small_C_right_active" } },
        { 2, 3, 22, true, { "seg_small_R_left_active", "seg_small_center_active", "seg_small_R_right_active" } },
        { 0, 2, 27, false, { "seg_phone_L_left", "seg_phone_center", "seg_phone_L_right" } },
        { 0, 2, 27, true, { "seg_phone_L_left-active", "seg_phone_center_active", "seg_phone_L_right-active" } },
        { 1, 3, 40, true, { "seg_phone_C_left_active", "seg_phone_center_active", "seg_phone_C_right_active" } },
        { 1, 2, 27, false, { "seg_phone_R_left", "seg_phone_center", "seg_phone_R_right" } },
        { 1, 2, 27, true, { "seg_phone_R_left_active", "seg_phone_center_active", "seg_phone_R_right_active" } },
    };

    // A plain component is enough as owner: the button takes only the enabled state from it here
    // and is not its child.
    juce::Component owner;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.names[0]);
        std::unique_ptr<SxSegmentButton> button(sxMakeSegmentButton(c.index, c.count, &owner));
        button->setSize(80, c.height);
        EXPECT_EQ(button->getArtNames(c.active), c.names);
        // Asks for the picture behind each name, since a misspelt name would otherwise just draw
        // nothing.
        for (const auto& name : c.names)
            EXPECT_TRUE(sxGetInterfaceArt(name).isValid()) << name << " is embedded";
    }

    // Painted: three stretched pieces, 6 px ends, active while selected, 0.4 while disabled.
    auto paintedAndExpected = [&owner](bool selected) {
        // The middle button of three, so both of its ends are of the centre form.
        std::unique_ptr<SxSegmentButton> button(sxMakeSegmentButton(1, 3, &owner));
        button->setSize(60, 22);
        button->selected = selected;

        juce::Image painted(juce::Image::ARGB, 60, 22, true);
        {
            juce::Graphics g(painted);
            // Paints the button straight into the image, which needs no window.
            button->paintEntireComponent(g, false);
        }
        juce::Image expected(juce::Image::ARGB, 60, 22, true);
        {
            juce::Graphics g(expected);
            // The opacity is taken from the button, so this comparison shows that it is applied.
            // Its actual values are checked separately below.
            g.setOpacity(button->getDrawingOpacity());
            const auto names = button->getArtNames(selected);
            // The pieces fill the width without a gap: 6 + 48 + 6 = 60. Only the middle one grows
            // with the button.
            g.drawImage(sxGetInterfaceArt(names[0]), { 0.0f, 0.0f, 6.0f, 22.0f }, juce::RectanglePlacement::stretchToFit);
            g.drawImage(sxGetInterfaceArt(names[1]), { 6.0f, 0.0f, 48.0f, 22.0f }, juce::RectanglePlacement::stretchToFit);
            g.drawImage(sxGetInterfaceArt(names[2]), { 54.0f, 0.0f, 6.0f, 22.0f }, juce::RectanglePlacement::stretchToFit);
        }
        return std::make_pair(painted, expected);
    };

    owner.setEnabled(true);
    {
        // The button is made while the owner is enabled, and its opacity still changes afterwards:
        // the state is read when asked for, not stored at creation.
        std::unique_ptr<SxSegmentButton> probe(sxMakeSegmentButton(0, 2, &owner));
        EXPECT_EQ(probe->getDrawingOpacity(), 1.0f);
        owner.setEnabled(false);
        EXPECT_EQ(probe->getDrawingOpacity(), 0.4f);
        owner.setEnabled(true);
    }
    for (bool enabled : { true, false })
        for (bool selected : { false, true })
        {
            SCOPED_TRACE(juce::String(enabled ? "enabled " : "disabled ") + (selected ? "selected" : "normal"));
            owner.setEnabled(enabled);
            const auto [painted, expected] = paintedAndExpected(selected);
            EXPECT_TRUE(sameBitmaps(painted, expected));
            if (! enabled)
            {
                // Opaque art at 0.4 gives 0.4 * 255 = 102. The range around it allows for art that
                // is not quite opaque and for rounding.
                const auto alpha = painted.getPixelAt(30, 11).getAlpha();
                EXPECT_GT(alpha, 80);
                EXPECT_LT(alpha, 125) << "drawn at opacity 0.4";
            }
        }
    owner.setEnabled(true);

    // The comparisons above would also hold if both states used the same picture, so the two are
    // compared with each other.
    const auto normal = paintedAndExpected(false).first;
    const auto active = paintedAndExpected(true).first;
    EXPECT_NE(normal.getPixelAt(30, 11), active.getPixelAt(30, 11)) << "the selected face differs";
}

//==============================================================================
TEST(SxLabelSegmentControllerTest, RowsFromTextAndBackWithBlankSegmentsMadeUp)
{
    // `asText` can differ from `text`, since segments made up while reading are written back as
    // well.
    struct Case
    {
        juce::String text;
        juce::StringArray captions;
        juce::String asText;
    };
    // A text without a comma is filled up with blanks: "A" becomes "A", " ", " " and is written as
    // "A, , ". That result is read again in the fourth case and comes back unchanged. A single
    // space stays a blank caption, but an empty piece gets its number, so "x,,z" becomes "x,2,z".
    const Case cases[] = {
        { "A", { "A", " ", " " }, "A, , " },
        { "", { " ", " " }, " , " },
        { "Fine,Coarse", { "Fine", "Coarse" }, "Fine,Coarse" },
        { "A, , ", { "A", " ", " " }, "A, , " },
        { "x,,z", { "x", "2", "z" }, "x,2,z" },
    };

    // One control serves all the cases, so each text must replace the segments of the one before.
    // The child count below would show any that were left behind.
    SxLabelSegmentController control("detailStyle", "Detail Style", nullptr, false, false);
    control.setSize(240, 50);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        control.setSegmentsFromText(c.text);
        EXPECT_EQ(control.getSegments()->getCaptions(), c.captions);
        EXPECT_EQ(control.getSegmentsAsText(), c.asText);
        EXPECT_EQ(control.getSegments()->getButtons().size(), c.captions.size()) << "rebuilt";
        EXPECT_EQ(control.getSegments()->getButtonHolder()->getNumChildComponents(), c.captions.size());
    }

    control.clearSegments();
    EXPECT_EQ(control.getSegmentsAsText(), "");
}

TEST(SxLabelSegmentControllerTest, CaptionAndRowPlacementInTheFourForms)
{
    struct Case
    {
        bool compact, shortRow;
        // Depends on `shortRow` alone: 22 px when it is set and 27 px when not, compact or full.
        int rowHeight;
    };
    for (const auto& c : { Case { false, false, 27 }, Case { false, true, 22 }, Case { true, false, 27 },
                           Case { true, true, 22 } })
    {
        SCOPED_TRACE(juce::String(c.compact ? "compact" : "full") + (c.shortRow ? " short" : ""));
        SxLabelSegmentController control("taperStyle", "Taper Style", nullptr, c.compact, c.shortRow);
        control.setSize(240, 50);
        auto* caption = control.getCaption();
        auto* row = control.getSegments();
        EXPECT_EQ(control.getName(), "taperStyle");
        EXPECT_EQ(caption->getName(), "SxLabelSegmentControllerLabel");
        EXPECT_EQ(caption->getText(), "Taper Style");
        EXPECT_EQ(caption->getFont().getHeight(), 12.0f);
        EXPECT_EQ(caption->findColour(juce::Label::textColourId), juce::Colour(250, 250, 250));
        EXPECT_EQ(row->getName(), "presetSegmentController");
        EXPECT_TRUE(row->equalWidth);
        // The control listens to its own row; this link is how a click gets to the bound int.
        EXPECT_EQ(row->callback, &control);

        if (c.compact)
        {
            // Measured, not written as a number, because text widths depend on the fonts of the
            // machine.
            const int textWidth = caption->getPreferredWidth();
            // Guards the next checks: a width of 0 would still satisfy the sum for the row.
            EXPECT_GT(textWidth, 40);
            EXPECT_EQ(caption->getBounds(), juce::Rectangle<int>(0, 3, 190, 20));
            // The row starts 5 px after the text and fills the rest: for a text of 65 px it would
            // start at 70 and be 170 wide. The caption keeps its 190 px and so reaches under the
            // row.
            EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(textWidth + 5, 0, 240 - textWidth - 5, c.rowHeight));
        }
        else
        {
            EXPECT_EQ(caption->getBounds(), juce::Rectangle<int>(0, 0, 190, 20));
            // In the full form the row sits below the 20 px caption and runs from 8 to the right
            // edge, 8 + 232 = 240.
            EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(8, 20, 232, c.rowHeight));
        }
    }
}

TEST(SxLabelSegmentControllerTest, UpdateShowsTheBoundValueSilently)
{
    TestFrame frame;
    int bound = 2;
    SxLabelSegmentController control("detailStyle", "Detail Style", &bound, false, false);
    // The frame records the names of changed controls, so an empty list later proves that no
    // update was announced.
    control.controlChangedCallback = &frame;
    control.setSize(240, 50);
    control.addSegments("", 3);
    control.buildSegments();
    // Building selects the first segment and does not look at the bound value of 2; that takes a
    // call to `updateComponent`.
    ASSERT_EQ(control.getSegments()->getSelectedSegment(), 0);

    control.updateComponent();
    EXPECT_EQ(control.getSegments()->getSelectedSegment(), 2);
    EXPECT_EQ(control.getSelectedIndex(), 2);
    EXPECT_TRUE(frame.getControlChangedNames().isEmpty()) << "updating tells nobody";

    // A stored value too high and one too low both show the last segment, as the row's own
    // clamping does. The int keeps what it holds, so only a click changes it.
    for (int stored : { 7, -3 })
    {
        bound = stored;
        control.updateComponent();
        EXPECT_EQ(control.getSegments()->getSelectedSegment(), 2) << "a stored value outside the row shows the last";
        EXPECT_EQ(control.getSelectedIndex(), 2);
        EXPECT_EQ(bound, stored) << "and is not written back";
    }

    // Without an int to read, the control falls back to the first segment.
    control.setValuePointer(nullptr);
    control.updateComponent();
    EXPECT_EQ(control.getSelectedIndex(), 0);

    // A valid pointer does not help a control without segments: there is nothing to select, so the
    // row reports -1.
    SxLabelSegmentController empty("empty", "Empty", &bound, false, false);
    bound = 1;
    empty.updateComponent();
    EXPECT_EQ(empty.getSegments()->getSelectedSegment(), -1);
    EXPECT_TRUE(frame.getControlChangedNames().isEmpty());
}

//==============================================================================
namespace
{
    // The test frame in its window, with a segment row in the effect panel and
    // a scrolling row on top of the frame, clicked through the window's peer.
    struct SegmentRowWindowTest : ::testing::Test
    {
        SegmentRowWindowTest()
        {
            auto& panel = *frame.getEffectControlComponent();
            labelRow = new SxLabelSegmentController("detailStyle", "Detail Style", &bound, false, false);
            // Set before the first update, so a notification sent by mistake during set-up would
            // be recorded and upset the counts in the tests.
            labelRow->controlChangedCallback = &frame;
            labelRow->setBounds(8, 60, 240, 50);
            panel.addAndMakeVisible(labelRow);
            labelRow->setSegmentsFromText("Fine,Medium,Coarse");
            // Brings the row in line with `bound` after the build.
            labelRow->updateComponent();

            scrollingRow = new SxScrollingSegmentController(false);
            // Set before the build, which uses it. Six segments of 100 px need 600 px and the row
            // has 400, so there is something to scroll.
            scrollingRow->segmentWidth = 100;
            scrollingRow->callback = &scrollingCallback;
            scrollingRow->setBounds(20, 300, 400, 30);
            for (auto* caption : { "Custom", "Square", "4:3", "3:2", "16:9", "5:4" })
                scrollingRow->addSegment(caption);
            scrollingRow->buildButtons();
            frame.addAndMakeVisible(scrollingRow);
        }

        // The parents do not own the rows. They are deleted here, before the members go, so that
        // they can leave a panel and a frame that are still alive.
        ~SegmentRowWindowTest() override
        {
            delete labelRow;
            delete scrollingRow;
        }

        void clickSegment(juce::Component* segment)
        {
            // Clicks the centre through the window, so whatever lies on top of the segment there
            // would take the click, as with a real mouse.
            mouse.click(*segment, segment->getLocalBounds().getCentre().toFloat());
        }

        int bound = 0;
        // The order counts: the window is made from the frame and the mouse from the window, and
        // they are destroyed the other way round.
        TestFrame frame;
        TestMainWindow window { frame };
        TestPeerMouse mouse { window };
        SxLabelSegmentController* labelRow = nullptr;
        SxScrollingSegmentController* scrollingRow = nullptr;
        RecordingSegmentCallback scrollingCallback;
    };
}

TEST_F(SegmentRowWindowTest, ClickWritesTheBoundIntAndTellsTheOwnerOnceAndNotAgainForTheSameSegment)
{
    auto& buttons = labelRow->getSegments()->getButtons();
    ASSERT_EQ(buttons.size(), 3);

    // Only the click reaches the control here; the int, the control's index, the row's selection
    // and the one notification must all follow from it.
    clickSegment(buttons[1]);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(labelRow->getSelectedIndex(), 1);
    EXPECT_EQ(labelRow->getSegments()->getSelectedSegment(), 1);
    EXPECT_EQ(frame.getControlChangedNames(), juce::StringArray({ "detailStyle" }));

    clickSegment(buttons[1]);
    EXPECT_EQ(frame.getControlChangedNames().size(), 1) << "the selected segment calls nobody";

    clickSegment(buttons[2]);
    EXPECT_EQ(bound, 2);
    EXPECT_EQ(frame.getControlChangedNames().size(), 2);

    labelRow->getSegments()->setClicksEnabled(false);
    // Aims at a segment that is not selected, since a click on the selected one would be silent
    // anyway and prove nothing.
    clickSegment(buttons[0]);
    EXPECT_EQ(bound, 2);
    EXPECT_EQ(labelRow->getSegments()->getSelectedSegment(), 2);
    EXPECT_EQ(frame.getControlChangedNames().size(), 2) << "clicks are off";
}

TEST_F(SegmentRowWindowTest, ScrollingRowReportsEveryClickAndItsArrowsOnlyScroll)
{
    auto& buttons = scrollingRow->getButtons();
    ASSERT_EQ(buttons.size(), 6);
    auto* right = scrollingRow->getRightArrow();
    auto* left = scrollingRow->getLeftArrow();
    // The strip starts at its left end, so there is only something to reveal on the right.
    ASSERT_TRUE(right->isVisible());
    ASSERT_FALSE(left->isVisible());

    clickSegment(buttons[1]);
    clickSegment(buttons[1]);
    EXPECT_EQ(scrollingCallback.indexes, std::vector<int>({ 1, 1 })) << "the scrolling row reports it again";
    EXPECT_EQ(scrollingRow->getSelectedSegment(), 1);

    auto* scroller = scrollingRow->getScroller();
    juce::uint32 now = 1000;
    // Replaces the scroller's clock, so the animation advances by the steps given below and not by
    // real time.
    scroller->setClock([&now] { return now; });
    auto runScrollAnimation = [&] {
        // Runs the pending tick by hand until none is left. The coarse 250 ms steps finish the
        // animation in a few ticks, and the limit of ten keeps a scroll that never ends from
        // hanging the test.
        for (int tick = 0; tick < 10 && scroller->getCalls().animatedScroll.isPending(); ++tick)
        {
            scroller->getCalls().animatedScroll.runNow();
            now += 250;
        }
    };

    clickSegment(right);
    EXPECT_EQ(scrollingCallback.indexes.size(), 2u) << "an arrow is no choice";
    EXPECT_EQ(scrollingRow->getSelectedSegment(), 1);
    // The arrow starts an animation and does not jump, so the position is checked only after the
    // ticks have run.
    ASSERT_TRUE(scroller->getCalls().animatedScroll.isPending());
    runScrollAnimation();
    EXPECT_FALSE(scroller->getCalls().animatedScroll.isPending());
    EXPECT_EQ(scroller->getViewPosition().x, 100) << "by one segment";
    EXPECT_TRUE(left->isVisible());

    clickSegment(left);
    runScrollAnimation();
    // Back at the start the left arrow hides again. Neither arrow click has touched the selection
    // or reached the callback.
    EXPECT_EQ(scroller->getViewPosition().x, 0);
    EXPECT_FALSE(left->isVisible());
    EXPECT_EQ(scrollingCallback.indexes.size(), 2u);
    EXPECT_EQ(scrollingRow->getSelectedSegment(), 1);

    scrollingRow->setClicksEnabled(false);
    // Again a segment that is not selected; the count stays at the two clicks from the beginning.
    clickSegment(buttons[0]);
    EXPECT_EQ(scrollingCallback.indexes.size(), 2u);
}

//==============================================================================
TEST(SxScrollingSegmentControllerTest, StripIsBuiltInItsScrollerWithDecorationsAndHiddenArrows)
{
    SxScrollingSegmentController row(false);
    row.segmentWidth = 100;
    row.setSize(400, 30);
    row.addSegment("Custom");
    row.addSegment("Square");
    row.buildButtons();

    auto* scroller = row.getScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->getName(), "SxScrollingSegementControllerScroller");
    EXPECT_EQ(scroller->getComponentID(), "PresetScrollerComponent");
    EXPECT_FALSE(scroller->isVerticalScrollBarShown());
    EXPECT_FALSE(scroller->isHorizontalScrollBarShown());
    // The row listens to its own scroller, which tells it when the visible part of the strip
    // changes.
    EXPECT_EQ(scroller->scrollerCallback, &row);
    EXPECT_EQ(scroller->getViewedComponent(), row.getRow());
    // The strip is as wide as its segments, 2 * 100, and not as wide as the row.
    EXPECT_EQ(row.getRow()->getBounds(), juce::Rectangle<int>(0, 0, 200, 30));

    // A holder lies between the row and the scroller, and it carries the decorations as siblings
    // of the scroller.
    auto* holder = scroller->getParentComponent();
    ASSERT_EQ(holder->getParentComponent(), &row);
    EXPECT_EQ(holder->getBounds(), row.getLocalBounds());
    for (auto* name : { "ui_butn-bar_shadowtop", "ui_butn-bar_shadowbottom", "ui_butn-bar_preset" })
    {
        auto* image = dynamic_cast<juce::ImageComponent*>(childNamed(*holder, name));
        ASSERT_NE(image, nullptr) << name;
        EXPECT_TRUE(image->getImage().isValid()) << name;
        EXPECT_FALSE(takesClicks(*image)) << "clicks reach the segments";
    }
    // The lower shadow starts at 30, just below the 30 px row. Both pictures are inset by 1 px on
    // each side: 400 - 2 = 398.
    EXPECT_EQ(childNamed(*holder, "ui_butn-bar_shadowbottom")->getBounds(), juce::Rectangle<int>(1, 30, 398, 2));
    EXPECT_EQ(childNamed(*holder, "ui_butn-bar_preset")->getBounds(), juce::Rectangle<int>(1, 0, 398, 30));
    // Children with a lower index are painted first, so the bar has to come before the scroller to
    // lie behind it.
    EXPECT_LT(holder->getIndexOfChildComponent(childNamed(*holder, "ui_butn-bar_preset")),
              holder->getIndexOfChildComponent(scroller))
        << "the bar is the strip's background";

    EXPECT_EQ(row.getLeftArrow()->getName(), "leftArrowButton");
    EXPECT_EQ(row.getRightArrow()->getName(), "rightArrowButton");
    EXPECT_EQ(row.getLeftArrow()->getBounds(), juce::Rectangle<int>(0, 0, 30, 30));
    // Placed against the right edge: 400 - 30 = 370.
    EXPECT_EQ(row.getRightArrow()->getBounds(), juce::Rectangle<int>(370, 0, 30, 30));
    EXPECT_TRUE(row.getLeftArrow()->getNormalImage().isValid());

    // Two 100-px segments in a 400-px row: no arrows, the strip centred.
    EXPECT_FALSE(row.getLeftArrow()->isVisible());
    EXPECT_FALSE(row.getRightArrow()->isVisible());
    // (400 - 200) / 2 = 100. After the resize below it is (500 - 200) / 2 = 150, so the strip is
    // centred anew without another build.
    EXPECT_EQ(scroller->getBounds(), juce::Rectangle<int>(100, 0, 200, 30));
    row.setSize(500, 30);
    EXPECT_EQ(scroller->getBounds(), juce::Rectangle<int>(150, 0, 200, 30));

    const auto& buttons = row.getButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->getBounds(), juce::Rectangle<int>(0, 0, 100, 30));
    EXPECT_EQ(buttons[1]->getBounds(), juce::Rectangle<int>(100, 0, 100, 30));
    EXPECT_NE(dynamic_cast<SxSegmentRightButton*>(buttons[1]), nullptr);
    EXPECT_EQ(captionOf(buttons[1])->getText(), "Square");
    // The same 5 px margin as in the plain row: 100 - 5 = 95.
    EXPECT_EQ(captionOf(buttons[1])->getWidth(), 95);
    EXPECT_EQ(row.getSelectedSegment(), 0);

    // Unlike the plain row, an index outside the strip is ignored and the selection stays where it
    // was, here at 0.
    for (int outside : { -1, 2, 50 })
    {
        row.setSelectedSegment(outside);
        EXPECT_EQ(row.getSelectedSegment(), 0) << outside;
    }
    row.setSelectedSegment(1);
    EXPECT_EQ(row.getSelectedSegment(), 1);
}

TEST(SxScrollingSegmentControllerTest, ArrowsShowWhereTheStripRunsOn)
{
    SxScrollingSegmentController row(false);
    row.segmentWidth = 100;
    for (int i = 0; i < 6; ++i)
        row.addSegment("Ratio " + juce::String(i));
    // Built at 300 and then widened, so the places checked below must come from the resize and not
    // from the build.
    row.setSize(300, 30);
    row.buildButtons();
    row.setSize(400, 30);

    auto* scroller = row.getScroller();
    // 600 px of segments do not fit into 400, so the scroller gives up 30 px on each side for the
    // arrows: 400 - 2 * 30 = 340.
    EXPECT_EQ(scroller->getBounds(), juce::Rectangle<int>(30, 0, 340, 30));
    EXPECT_TRUE(row.getRightArrow()->isVisible());
    EXPECT_FALSE(row.getLeftArrow()->isVisible());

    // The far end: 600 - 340 = 260. Nothing is left on the right, so only the left arrow shows.
    scroller->setViewPosition(260, 0);
    EXPECT_FALSE(row.getRightArrow()->isVisible());
    EXPECT_TRUE(row.getLeftArrow()->isVisible());

    // A position between the ends has hidden segments on both sides. The view is moved directly
    // here, so the arrows must follow the view itself and not just clicks on them.
    scroller->setViewPosition(100, 0);
    EXPECT_TRUE(row.getRightArrow()->isVisible());
    EXPECT_TRUE(row.getLeftArrow()->isVisible());

    // Clearing deletes the scroller too, so `scroller` must not be used from here on. The resize
    // and the selection that follow have to cope without it.
    row.clearSegments();
    EXPECT_TRUE(row.getButtons().isEmpty());
    EXPECT_EQ(row.getScroller(), nullptr);
    EXPECT_EQ(row.getNumChildComponents(), 0);
    row.setSize(300, 30);
    row.setSelectedSegment(0);
    EXPECT_EQ(row.getSelectedSegment(), -1);
}

TEST(SxScrollingSegmentControllerTest, CentredRowCentresItsStripWhenBuilt)
{
    // Built without a size, so the place of the strip cannot be worked out from the row's width
    // and has to be given as an expression.
    SxScrollingSegmentController row(true);
    row.segmentWidth = 80;
    row.addSegment("Custom");
    row.addSegment("Square");
    row.addSegment("Wide");
    row.buildButtons();

    // Three segments of 80 px make 240, and half of that, 120, is taken from the middle of the
    // parent. The width in the expression is fixed, so it is already right in a row of width 0,
    // while the left edge follows the parent.
    EXPECT_EQ(getBoundsExpression(row.getScroller()),
              "(parent.width / 2) - 120.000000, 0, left + 240.000000, top + parent.height");
    EXPECT_EQ(row.getScroller()->getWidth(), 240);
}
