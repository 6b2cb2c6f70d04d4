/*
 * Drives slider rows with peer mouse events and checks when they notify, what they write and which
 * pop-ups they show. The plain slider reports once after a drag, while the brush size slider
 * reports each step and keeps one preview box open until a delayed call closes it. Delayed calls
 * are run by hand, and notifications that may arrive later are awaited on the message loop. The
 * preview boxes are also painted into images, where single pixels prove the size of the circle.
 */
#include "ui/kit/SxBrushSizeSlider.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxSlider.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

namespace
{
    // Keeps the number of notifications and the value read during the latest one. The starting
    // value of -1 tells "never called" apart from a reported 0.
    class CountingListener : public juce::Slider::Listener
    {
    public:
        void sliderValueChanged(juce::Slider* s) override
        {
            ++changes;
            lastValue = s->getValue();
        }
        int changes = 0;
        double lastValue = -1.0;
    };

    // Looks at direct children of the frame alone, so a bubble parented deeper down would not be
    // found. A hidden bubble does not count.
    bool frameHasBubble(juce::Component& frame)
    {
        for (auto* child : frame.getChildren())
            if (dynamic_cast<juce::BubbleComponent*>(child) != nullptr && child->isVisible())
                return true;
        return false;
    }

    // The test frame in its main window, with slider rows placed in the
    // effect control area.
    struct SliderWindowTest : ::testing::Test
    {
        void place(juce::Component& row)
        {
            frame.getEffectControlComponent()->addAndMakeVisible(row);
            row.setBounds(0, 60, 256, 44);
        }

        // Press at the slider's left end, drag right in steps, release.
        void dragAcross(juce::Slider& slider, int steps)
        {
            // Each step moves 20 px from x = 12, so 8 steps end at x = 172 and 1 step at x = 32.
            const float y = (float) slider.getHeight() / 2.0f;
            mouse.moveTo(slider, { 12.0f, y });
            mouse.press(slider, { 12.0f, y });
            for (int i = 1; i <= steps; ++i)
                mouse.dragTo(slider, { 12.0f + (float) i * 20.0f, y });
            // Checked before the release, because the value pop-up belongs to the drag and may go
            // once the button is up.
            popupShownDuringDrag = frameHasBubble(frame);
            mouse.release(slider, { 12.0f + (float) steps * 20.0f, y });
        }

        // Waiting for a first notification stops as soon as it arrives. These extra 50 ms give an
        // unwanted second one time to show up before the count is checked.
        static void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil(50); }

        TestFrame frame;
        TestMainWindow window { frame };
        TestPeerMouse mouse { window };
        bool popupShownDuringDrag = false;
    };
}

TEST_F(SliderWindowTest, SliderWritesItsValueAndNotifiesOnceWhenTheDragEnds)
{
    SxSlider row("strokeLength");
    place(row);
    float bound = 0.0f;
    row.setValuePointer(&bound);
    CountingListener listener;
    row.addSliderListener(&listener);
    // A null listener must be accepted without disturbing the one already added.
    row.addSliderListener(nullptr);
    auto& slider = *row.getSlider();
    // Sets a known start without notifying, so the listener's count is still zero when the drag
    // begins.
    slider.setValue(0.0, juce::dontSendNotification);

    EXPECT_EQ(slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE(slider.isScrollWheelEnabled());

    dragAcross(slider, 8);
    EXPECT_TRUE(testloop::runUntil([&] { return listener.changes >= 1; }));
    pumpMessages();
    EXPECT_EQ(listener.changes, 1);
    EXPECT_GT(slider.getValue(), 0.3);
    // The bound variable is a float, so the slider's double is narrowed before the two are
    // compared.
    EXPECT_FLOAT_EQ(bound, (float) slider.getValue());
    EXPECT_DOUBLE_EQ(listener.lastValue, slider.getValue());
    // With no parent given, the value pop-up is shown in the frame.
    EXPECT_TRUE(popupShownDuringDrag);

    // A short drag still notifies once only.
    dragAcross(slider, 1);
    EXPECT_TRUE(testloop::runUntil([&] { return listener.changes >= 2; }));
    pumpMessages();
    EXPECT_EQ(listener.changes, 2);
    frame.getEffectControlComponent()->removeChildComponent(&row);
}

TEST_F(SliderWindowTest, BrushSizeSliderNotifiesOnEveryStepAndShowsOnePreview)
{
    // Made on the heap because the test ends by deleting the row while its preview is open.
    auto* row = new SxBrushSizeSlider("brushSize");
    place(*row);
    row->getSlider()->setRange(0.0, 100.0, 1.0);
    row->getSlider()->setValue(0.0, juce::dontSendNotification);
    CountingListener listener;
    row->addSliderListener(&listener);
    // The baseline for later counts: an open preview may add one child to the frame, and closing
    // it must bring the number back.
    const int frameChildren = frame.getNumChildComponents();

    auto& slider = *row->getSlider();
    const float y = (float) slider.getHeight() / 2.0f;
    mouse.moveTo(slider, { 12.0f, y });
    mouse.press(slider, { 40.0f, y });
    // The press moves the thumb to the pointer: the first step.
    ASSERT_EQ(listener.changes, 1);

    auto* box = row->getCallOut();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParentComponent(), &frame);
    EXPECT_TRUE(box->isVisible());
    auto* backdrop = row->getPreviewBackdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(box->getContent(), backdrop);
    EXPECT_EQ(backdrop->getBounds(), juce::Rectangle<int>(SxCallOutBox::borderSpace, SxCallOutBox::borderSpace, 150, 150));
    EXPECT_EQ(backdrop->getPackedColour(), sxPackColour(255, 0, 0, 0));
    EXPECT_EQ(row->getPreview()->getBrushSize(), (int) slider.getValue());
    EXPECT_TRUE(row->getPreviewClose().isPending());
    EXPECT_EQ(row->getPreviewClose().getDelayMs(), 1000);

    // The box is beside the slider, not over it.
    const auto sliderInFrame = frame.getLocalArea(row, row->getLocalBounds());
    // The box's border is taken off first, so the border may overlap the slider but the body may
    // not.
    EXPECT_FALSE(box->getBounds().reduced(SxCallOutBox::borderSpace).intersects(sliderInFrame));

    for (float x : { 60.0f, 80.0f, 100.0f })
        mouse.dragTo(slider, { x, y });
    mouse.release(slider, { 100.0f, y });
    // One change from the press and three from the drags make 4; the release adds none.
    EXPECT_EQ(listener.changes, 4);
    // Later steps must update the box already open. A new box per step would change this pointer
    // or leave extra children in the frame.
    EXPECT_EQ(row->getCallOut(), box);
    EXPECT_EQ(row->getPreview()->getBrushSize(), (int) slider.getValue());
    EXPECT_EQ(frame.getNumChildComponents(), frameChildren + 1);

    // The second after the last change ends the preview.
    row->getPreviewClose().runNow();
    // Closing clears the row's own pointers as well as removing the box, so the next change can
    // open a fresh preview.
    EXPECT_EQ(row->getCallOut(), nullptr);
    EXPECT_EQ(row->getPreviewBackdrop(), nullptr);
    EXPECT_FALSE(row->getPreviewClose().isPending());
    EXPECT_EQ(frame.getNumChildComponents(), frameChildren);

    // Another change opens a new one; deleting the slider while it is open
    // takes the box and the backdrop with it.
    slider.setValue(20.0, juce::sendNotificationSync);
    ASSERT_NE(row->getCallOut(), nullptr);
    delete row;
    EXPECT_EQ(frame.getNumChildComponents(), frameChildren);
}

TEST_F(SliderWindowTest, BrushSizeLabelRowIsLaidOutAsTheLabelSlider)
{
    juce::Component parent;
    parent.setSize(256, 400);
    for (bool compact : { false, true })
    {
        SxBrushSizeLabelSlider row("brushRow", nullptr, "Brush Size", compact);
        parent.addAndMakeVisible(row);
        // The row sets its own height; the test gives it no bounds.
        EXPECT_EQ(row.getHeight(), compact ? 34 : 44);
        ASSERT_NE(row.getCaption(), nullptr);
        EXPECT_EQ(row.getCaption()->getName(), juce::String("SxLabelSliderLabel"));
        EXPECT_EQ(row.getCaption()->getBounds(), juce::Rectangle<int>(0, compact ? 5 : 0, 190, 23));
        // In the compact form the slider starts where the caption's preferred width ends, on the
        // same line. Otherwise it starts 5 px in, whatever the caption's width.
        EXPECT_EQ(row.getSlider()->getX(), compact ? row.getCaption()->getPreferredWidth() : 5);
        // The row is local to this pass, so it leaves the parent before the next one is built.
        parent.removeChildComponent(&row);
    }
}

namespace
{
    // Lets a test change the zoom that the preview box reads from its frame.
    struct ZoomedFrame : TestFrame
    {
        float getCanvasZoom() const override { return zoom; }
        float zoom = 1.0f;
    };

    juce::Image paintBox(juce::Component& c)
    {
        // The image starts fully transparent, so an alpha of 0 later means that nothing was
        // painted at that pixel.
        juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
        return image;
    }

    // Full alpha is required, so an unpainted pixel does not pass as black.
    bool isBlack(juce::Colour c) { return c.getAlpha() == 255 && c.getRed() == 0 && c.getGreen() == 0 && c.getBlue() == 0; }
}

TEST(SxBrushPreviewBoxTest, WhiteDiscOfTheBrushSize)
{
    SxBrushPreviewBox box(100);
    box.setSize(150, 150);
    // Both flags start as true, so a false afterwards must have been written by the call.
    bool takesClicks = true, childrenTakeClicks = true;
    box.getInterceptsMouseClicks(takesClicks, childrenTakeClicks);
    EXPECT_FALSE(takesClicks);
    auto image = paintBox(box);
    // Diameter 100 x 0.9 - 2 = 88: white at 40 px from the centre, clear at 48.
    EXPECT_EQ(image.getPixelAt(75 + 40, 75), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(75 + 48, 75).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0);

    // Size 0 gives 0 x 0.9 - 2 = -2, a negative diameter, and the box must then paint nothing even
    // at its centre.
    box.setBrushSize(0);
    image = paintBox(box);
    EXPECT_EQ(image.getPixelAt(75, 75).getAlpha(), 0);
}

TEST(SxBrushPreviewBoxTest, StrokesPreviewShowsTheSampleInsideAZoomedCircleOnBlack)
{
    ZoomedFrame frame;
    SxBrushStrokesPreviewBox box(60, 3);
    box.setSize(150, 150);
    // The test never adds the box to a parent: it finds the frame by itself, so the frame has to
    // exist first.
    EXPECT_EQ(box.getParentComponent(), &frame);

    // Circle 60 x 0.9 - 2 = 52 wide at zoom 1: 35 px from the centre is outside.
    auto image = paintBox(box);
    EXPECT_TRUE(isBlack(image.getPixelAt(1, 1)));
    EXPECT_TRUE(isBlack(image.getPixelAt(75 + 35, 75)));
    // One dark pixel in the sample is allowed: the check fails only if both points are black.
    EXPECT_FALSE(isBlack(image.getPixelAt(75, 75)) && isBlack(image.getPixelAt(80, 70)));

    // At zoom 2 the circle is 106 wide, so the same point shows the sample.
    frame.zoom = 2.0f;
    // Nothing tells the box about the new zoom, so painting again must pick it up. The diameter is
    // 60 x 2 x 0.9 - 2 = 106, a radius of 53: 35 px is now inside and 60 px still outside.
    image = paintBox(box);
    EXPECT_FALSE(isBlack(image.getPixelAt(75 + 35, 75)));
    EXPECT_TRUE(isBlack(image.getPixelAt(75 + 60, 75)));
}

TEST(SxBrushPreviewBoxTest, ImageSizeSliderPreviewsStrokesThroughTheBrushSize)
{
    TestFrame frame;
    SxBrushImageSizeSlider row("strokes");
    frame.addAndMakeVisible(row);
    row.setBounds(700, 100, 256, 30);
    row.getSlider()->setRange(0.0, 20.0, 1.0);
    // The brush size is set apart from the slider's value, which is the stroke count here. It
    // comes first so that the preview opened by the value change already has it.
    row.setBrushSize(40);
    row.getSlider()->setValue(7.0, juce::sendNotificationSync);

    auto* preview = dynamic_cast<SxBrushStrokesPreviewBox*>(row.getPreview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getBrushSize(), 40);
    EXPECT_EQ(preview->getStrokeCount(), 7);

    row.setBrushSize(50);
    row.getSlider()->setValue(9.0, juce::sendNotificationSync);
    // The same preview object must take both new numbers, so the earlier pointer stays valid for
    // the checks below.
    EXPECT_EQ(row.getPreview(), preview);
    EXPECT_EQ(preview->getBrushSize(), 50);
    EXPECT_EQ(preview->getStrokeCount(), 9);
    ASSERT_NE(row.getCallOut(), nullptr);
    EXPECT_EQ(row.getCallOut()->getParentComponent(), &frame);
}
