// The pro brush-size slider: one preview box while the value changes, closed
// a second after the last change, and the disc at the canvas zoom.
#include "ui/kit/SxProBrushSizeSlider.h"

#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/EditableNumber.h"
#include "ui/kit/SxLabel.h"

#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Looks at direct children only and tests the type, so other popups under the same parent do not
// disturb the count.
int countCallOuts(juce::Component& parent)
{
    int n = 0;
    for (auto* child : parent.getChildren())
        n += dynamic_cast<SxHorizontalCallOutBox*>(child) != nullptr ? 1 : 0;
    return n;
}

// Members are destroyed in reverse order: the slider goes first, then the window, then the frame
// whose effect panel holds the slider. Keep `row` last so that it leaves a parent that still
// exists.
struct BrushPreviewTest : ::testing::Test
{
    BrushPreviewTest()
    {
        frame.getEffectControlComponent()->addAndMakeVisible(*row);
        row->setBounds(0, 60, 256, 34);
        row->setRange(1, 300, 1);
        // Silent, because a notified change would open the preview box and the tests start from a
        // row without one.
        row->setValue(10, juce::dontSendNotification);
    }
    // Goes through the inner slider with a synchronous notification, so the row has handled the
    // change before this returns and a test can look at the box at once.
    void change(double value) { row->getSlider()->setValue(value, juce::sendNotificationSync); }

    CanvasTestFrame frame;
    TestMainWindow window { frame };
    std::unique_ptr<SxProBrushSizeSlider> row = std::make_unique<SxProBrushSizeSlider>("brushSize", nullptr, "Size");
};
}

TEST_F(BrushPreviewTest, OneBoxWhileChangingClosedBySecondTimer)
{
    EXPECT_EQ(row->getCallOut(), nullptr);
    change(40);
    auto* box = row->getCallOut();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(row->getPreviewBackdrop()->getBounds().getWidth(), 150);
    EXPECT_EQ(row->getPreviewBackdrop()->getBounds().getHeight(), 150);
    EXPECT_EQ(row->getPreviewBackdrop()->getPackedColour(), sxPackColour(255, 0, 0, 0));
    EXPECT_EQ(row->getPreview()->getBrushSize(), 40);
    EXPECT_EQ(row->getNumber()->getLabel()->getText(), "40");

    change(41);
    change(42);
    EXPECT_EQ(row->getCallOut(), box) << "later changes keep the box";
    EXPECT_EQ(countCallOuts(frame.getPopupParent()), 1);
    EXPECT_EQ(row->getPreview()->getBrushSize(), 42);
    EXPECT_TRUE(row->getPreviewClose().isPending());
    EXPECT_EQ(row->getPreviewClose().getDelayMs(), 1000);

    // Here the timer really runs: the message loop is pumped until the close call has removed the
    // box, which takes about the second checked above.
    ASSERT_TRUE(testloop::runUntil([this] { return row->getCallOut() == nullptr; }));
    EXPECT_EQ(row->getPreview(), nullptr);
    EXPECT_EQ(countCallOuts(frame.getPopupParent()), 0);

    change(43);
    EXPECT_NE(row->getCallOut(), nullptr) << "a new change opens a new box";
}

TEST_F(BrushPreviewTest, DiscFollowsTheCanvasZoom)
{
    frame.getDocument().setZoomAndOffsets(2.0f, 0.0f, 0.0f);
    ASSERT_FLOAT_EQ(frame.getCanvasZoom(), 2.0f);
    SxBrushSizeComponent disc(50);
    disc.setBounds(0, 0, 150, 150);
    EXPECT_FLOAT_EQ(disc.discDiameter(), 88.0f);
    juce::Image image(juce::Image::ARGB, 150, 150, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        disc.paint(g);
    }
    // Across the middle row: white from 31 to 118 (88 pixels), clear outside.
    EXPECT_EQ(image.getPixelAt(75, 75), juce::Colours::white);
    // The samples stay a pixel or more away from the disc's edge, where antialiasing could give a
    // partly covered pixel.
    EXPECT_EQ(image.getPixelAt(32, 75), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(117, 75), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(29, 75).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(120, 75).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(75, 29).getAlpha(), 0);
}

TEST_F(BrushPreviewTest, DestroyingWithTheBoxOpenIsClean)
{
    change(60);
    ASSERT_NE(row->getCallOut(), nullptr);
    // Destroys the row while its close timer is still pending, so the row itself has to take the
    // box down.
    row.reset();
    EXPECT_EQ(countCallOuts(frame.getPopupParent()), 0);
    // Lets messages posted before or during destruction run now; one that still used the dead row
    // would show up here.
    ASSERT_TRUE(testloop::runPostedMessages());
}
