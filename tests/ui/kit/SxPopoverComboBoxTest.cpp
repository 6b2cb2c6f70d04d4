/*
 * Opens a pop-over list at a button of a real test window and clicks its rows, its scroll bar and
 * the canvas outside it. The recorder owns the pop-over and receives its answers: a chosen row
 * index or a dismissal. An owner may destroy the pop-over inside either answer, so the tests check
 * that the box, the modal state and the frame's controls recover on each path. Some boxes are
 * deleted on a later turn of the message loop, and there the tests run the loop.
 */
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxNoDisableButton.h"
#include "ui/kit/SxPopoverComboBox.h"
#include "ui/kit/SxScroller.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    struct PopoverRecorder : SxPopoverComboBoxCallback
    {
        void itemSelected(SxPopoverComboBox* box, int index) override
        {
            chosen.add(index);
            lastBox = box;
            // Destroys the pop-over while its own call to this recorder is still running. After
            // that lastBox points to a deleted object and may only be compared.
            if (deleteOnAnswer)
                owned.reset();
        }
        void popoverDismissed(SxPopoverComboBox* box) override
        {
            ++dismissals;
            lastBox = box;
            if (deleteOnAnswer)
                owned.reset();
        }
        juce::Array<int> chosen;
        int dismissals = 0;
        SxPopoverComboBox* lastBox = nullptr;
        bool deleteOnAnswer = false;
        std::unique_ptr<SxPopoverComboBox> owned;
    };

    const juce::Colour captionColour(250, 250, 250);

    void runDeferredDeletes(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    // The frame's get-photo menu: a pop-over opened at a button of the test
    // frame's top bar, clicked through the window's peer.
    struct PopoverWindowTest : ::testing::Test
    {
        // A dismissed box is deleted on the next loop turn: give it that turn.
        ~PopoverWindowTest() override
        {
            // The body of a destructor runs before the members are destroyed, so the pop-over and
            // its box go while the frame and window still exist.
            recorder.owned.reset();
            runDeferredDeletes(20);
        }

        SxPopoverComboBox& makePopover(int rows, int maximumHeight = 150)
        {
            // Replaces the pop-over of an earlier call, so references returned before are no
            // longer valid. The recorder is set as callback before the rows are added and anything
            // is shown.
            recorder.owned = std::make_unique<SxPopoverComboBox>("openProjectImageComboBox", 100, maximumHeight, 1);
            recorder.owned->callback = &recorder;
            for (int i = 0; i < rows; ++i)
                recorder.owned->addItem("Row " + juce::String(i), 14.0f, captionColour);
            return *recorder.owned;
        }

        juce::Component& target()
        {
            auto* button = frame.getTopBarButton("savePhotoButton");
            // If the frame has no button of that name, the effect control component serves as the
            // place to open at.
            return button != nullptr ? *button : *frame.getEffectControlComponent();
        }

        void clickRow(SxPopoverComboBox& popover, int row)
        {
            auto* button = popover.getRowButton(row);
            mouse.click(*button, { 20.0f, (float) button->getHeight() / 2.0f });
        }

        void clickCanvas()
        {
            auto& canvas = *frame.getCanvasComponent();
            // A point near the lower left corner of the canvas, 40 px from both edges, meant to be
            // outside the open box.
            mouse.click(canvas, { 40.0f, (float) canvas.getHeight() - 40.0f });
        }

        TemporaryHome home;
        TestFrame frame;
        TestMainWindow window { frame };
        TestPeerMouse mouse { window };
        PopoverRecorder recorder;
    };
}

TEST_F(PopoverWindowTest, RowsAreNumberedAndAClickReportsTheRowAndClosesTheBox)
{
    auto& popover = makePopover(3);
    EXPECT_EQ(popover.getItemCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(popover.getRowButton(i)->getName(), juce::String(i));
        EXPECT_EQ(popover.getItemText(i), "Row " + juce::String(i));
        auto* label = dynamic_cast<juce::Label*>(popover.getRowButton(i)->getChildComponent(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getName(), "popovercomboBoxLabel" + juce::String(i));
        EXPECT_FLOAT_EQ(label->getFont().getHeight(), 14.0f);
    }
    // An index just below or just past the rows gives an empty string.
    EXPECT_EQ(popover.getItemText(-1), juce::String());
    EXPECT_EQ(popover.getItemText(3), juce::String());

    popover.showPopover(&target());
    auto* box = popover.getCallOutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isShowing());
    EXPECT_TRUE(box->isCurrentlyModal(false));
    EXPECT_EQ(box->getParentComponent(), &window);
    EXPECT_TRUE(frame.areMainControlsDisabled());
    // Three rows of 35 px make 105, below the maximum of 150, so the list is shown at its full
    // height.
    EXPECT_EQ(popover.getScroller()->getHeight(), 3 * 35);
    EXPECT_EQ(popover.getScroller()->getWidth(), 100);
    // Below (or above) the button, never beside it.
    const auto targetInWindow = window.getLocalArea(&target(), target().getLocalBounds());
    // The box's middle must lie past the button's top or bottom edge, and its width must span the
    // button's middle. Both are compared in the window's coordinates, because the box is a child
    // of the window.
    const int boxCentreY = box->getBounds().getCentreY();
    EXPECT_TRUE(boxCentreY > targetInWindow.getBottom() || boxCentreY < targetInWindow.getY());
    EXPECT_LE(box->getX(), targetInWindow.getCentreX());
    EXPECT_GE(box->getRight(), targetInWindow.getCentreX());

    // getCallOutBox returning null would only show that the pop-over let go of the box; this
    // pointer shows that the box itself was deleted.
    juce::Component::SafePointer<SxCallOutBox> safeBox(box);
    clickRow(popover, 1);
    EXPECT_EQ(recorder.chosen, juce::Array<int>({ 1 }));
    EXPECT_EQ(recorder.lastBox, &popover);
    EXPECT_EQ(popover.getCallOutBox(), nullptr);
    EXPECT_EQ(safeBox.getComponent(), nullptr);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE(frame.areMainControlsEnabled());
    // A chosen row counts as an answer of its own and is not followed by a dismissal.
    EXPECT_EQ(recorder.dismissals, 0);
}

TEST_F(PopoverWindowTest, OutsideClickDismissesOnce)
{
    auto& popover = makePopover(2);
    popover.showPopover(&target());
    clickCanvas();
    EXPECT_EQ(recorder.dismissals, 1);
    EXPECT_TRUE(recorder.chosen.isEmpty());
    // Unlike after a row click, the box still exists here: it is hidden at once, and its deletion
    // waits for the message loop. The second click must then not report another dismissal.
    ASSERT_NE(popover.getCallOutBox(), nullptr);
    EXPECT_FALSE(popover.getCallOutBox()->isVisible());
    EXPECT_TRUE(frame.areMainControlsEnabled());
    clickCanvas();
    EXPECT_EQ(recorder.dismissals, 1);
}

TEST_F(PopoverWindowTest, OwnersMayDeleteThePopoverWhileItAnswers)
{
    recorder.deleteOnAnswer = true;
    // The recorder deletes this pop-over during the click below, so no reference to it is kept.
    makePopover(2).showPopover(&target());
    clickCanvas();
    EXPECT_EQ(recorder.dismissals, 1);
    EXPECT_EQ(recorder.owned, nullptr);
    runDeferredDeletes(20);

    // The same again through a row click, which reports by itemSelected instead of
    // popoverDismissed.
    auto& again = makePopover(2);
    again.showPopover(&target());
    clickRow(again, 0);
    EXPECT_EQ(recorder.chosen, juce::Array<int>({ 0 }));
    EXPECT_EQ(recorder.owned, nullptr);
    // The pop-over is already gone, so closing the box can no longer be asked of it; the loop runs
    // until no modal component is left.
    EXPECT_TRUE(testloop::runUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_TRUE(frame.areMainControlsEnabled());
}

TEST_F(PopoverWindowTest, TallListsAreCutAtTheMaximumAndScroll)
{
    auto& popover = makePopover(12, 150);
    popover.showPopover(&target());
    auto* scroller = popover.getScroller();
    EXPECT_EQ(popover.getVisibleHeight(), 150);
    EXPECT_EQ(scroller->getHeight(), 150);
    // The inner component keeps the full 12 * 35 = 420 px while the scroller shows 150 of them, so
    // only the vertical bar is needed.
    EXPECT_EQ(popover.getInnerComponent()->getHeight(), 12 * 35);
    EXPECT_TRUE(scroller->getVerticalScrollBar().isVisible());
    EXPECT_FALSE(scroller->getHorizontalScrollBar().isVisible());
    EXPECT_EQ(scroller->getScrollBarThickness(), 10);

    // A drag up the list scrolls it and picks nothing.
    mouse.press(*scroller, { 30.0f, 120.0f });
    for (int step = 1; step <= 6; ++step)
        mouse.dragTo(*scroller, { 30.0f, 120.0f - 12.0f * (float) step });
    // Six steps of 12 px move the pointer from 120 up to 48. The drag starts and ends over rows,
    // so the release must not count as a click on one of them.
    mouse.release(*scroller, { 30.0f, 120.0f - 72.0f });
    EXPECT_GT(scroller->getViewPositionY(), 0);
    EXPECT_TRUE(recorder.chosen.isEmpty());

    // The 10-px bar moves the view as well.
    scroller->setViewPosition(0, 0);
    auto& bar = scroller->getVerticalScrollBar();
    EXPECT_EQ(bar.getWidth(), 10);
    // With the view at the top the thumb covers about 150 / 420, or 36 %, of the bar. A click at
    // 70 % therefore lands below it and moves the view down.
    mouse.click(bar, { 5.0f, (float) bar.getHeight() * 0.7f });
    // The bar tells its viewport on a later turn.
    EXPECT_TRUE(testloop::runUntil([&] { return scroller->getViewPositionY() > 0; }));
    EXPECT_TRUE(recorder.chosen.isEmpty());
}

TEST_F(PopoverWindowTest, DisabledRowsIgnoreClicksButKeepTheirCaptionColour)
{
    auto& popover = makePopover(0);
    popover.addItem("Save Image", 14.0f, captionColour);
    // Rows 1 and 2 share one text on purpose: the calls by text further down must reach both.
    popover.addDisabledItem("Save Project", 14.0f, captionColour);
    popover.addItem("Save Project", 14.0f, captionColour);
    EXPECT_TRUE(popover.getRowButton(0)->isEnabled());
    EXPECT_FALSE(popover.getRowButton(1)->isEnabled());
    popover.showPopover(&target());

    clickRow(popover, 1);
    EXPECT_TRUE(recorder.chosen.isEmpty());
    // A click on a disabled row neither chooses it nor closes the box, so the list stays open for
    // another choice.
    ASSERT_NE(popover.getCallOutBox(), nullptr);
    EXPECT_TRUE(popover.getCallOutBox()->isVisible());

    auto captionOf = [&](int row) { return dynamic_cast<juce::Label*>(popover.getRowButton(row)->getChildComponent(0)); };
    // The caption uses the shared look and feel object itself, so the addresses are compared.
    EXPECT_EQ(&captionOf(1)->getLookAndFeel(), static_cast<juce::LookAndFeel*>(&getSharedNoDisableButton()));
    const auto enabledCaption = captionOf(0)->createComponentSnapshot(captionOf(0)->getLocalBounds());
    const auto disabledCaption = captionOf(1)->createComponentSnapshot(captionOf(1)->getLocalBounds());
    // The two captions have different words and cannot be compared pixel by pixel. Their strongest
    // alpha can: a dimmed caption would have a lower peak.
    float enabledPeak = 0.0f, disabledPeak = 0.0f;
    for (int y = 0; y < enabledCaption.getHeight(); ++y)
        for (int x = 0; x < enabledCaption.getWidth(); ++x)
        {
            enabledPeak = juce::jmax(enabledPeak, enabledCaption.getPixelAt(x, y).getFloatAlpha());
            disabledPeak = juce::jmax(disabledPeak, disabledCaption.getPixelAt(x, y).getFloatAlpha());
        }
    // Without this check two blank snapshots, both with a peak of 0, would pass as equal.
    EXPECT_GT(enabledPeak, 0.9f);
    EXPECT_FLOAT_EQ(disabledPeak, enabledPeak);

    // By text: every row with that text.
    popover.setItemEnabled("Save Project", true);
    EXPECT_TRUE(popover.getRowButton(1)->isEnabled());
    EXPECT_TRUE(popover.getRowButton(2)->isEnabled());
    popover.setItemEnabled("Save Project", false);
    EXPECT_FALSE(popover.getRowButton(1)->isEnabled());
    EXPECT_FALSE(popover.getRowButton(2)->isEnabled());
    EXPECT_TRUE(popover.getRowButton(0)->isEnabled());

    clickRow(popover, 0);
    EXPECT_EQ(recorder.chosen, juce::Array<int>({ 0 }));
}

TEST_F(PopoverWindowTest, AnEmptyPopoverShowsAnEmptyBoxAndStillCloses)
{
    auto& popover = makePopover(0);
    popover.showPopover(&target());
    auto* box = popover.getCallOutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(popover.getScroller()->getHeight(), 0);
    // With no rows the scroller has no height, and only the box's border at top and bottom
    // remains.
    EXPECT_EQ(box->getHeight(), 2 * SxCallOutBox::borderSpace);
    clickCanvas();
    EXPECT_EQ(recorder.dismissals, 1);
    recorder.owned.reset();
    runDeferredDeletes(10);
}

TEST_F(PopoverWindowTest, ImageRowsAndADeletedOpenPopover)
{
    juce::Image swatch(juce::Image::ARGB, 40, 20, true);
    swatch.clear(swatch.getBounds(), juce::Colours::red);
    auto& popover = makePopover(1);
    popover.addImageItem("Palette", swatch);
    // Set after both rows were added, the new height must still apply to them when the box is
    // shown.
    popover.setRowHeight(40);
    auto* label = dynamic_cast<juce::Label*>(popover.getRowButton(1)->getChildComponent(0));
    ASSERT_NE(label, nullptr);
    // The image row was added without a font size or colour, yet its caption matches that of the
    // text row before it.
    EXPECT_EQ(label->findColour(juce::Label::textColourId), captionColour);
    EXPECT_FLOAT_EQ(label->getFont().getHeight(), 14.0f);
    popover.showPopover(&target());
    EXPECT_EQ(popover.getRowButton(1)->getHeight(), 40);
    EXPECT_EQ(popover.getScroller()->getHeight(), 86);

    // The owner goes while the box is open: the box goes with it and the
    // frame's controls come back.
    recorder.owned.reset();
    // Checked straight after the reset, without a turn of the loop, so the modal state has to end
    // while the pop-over is being destroyed.
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE(frame.areMainControlsEnabled());
}
