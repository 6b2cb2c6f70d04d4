/*
 * Checks call-out boxes, a three-image bar and a row of image buttons through their state,
 * geometry and painted pixels. The window tests share a fixture that builds a box around one
 * content component, gives it a recording listener and makes it modal through the frame. Simulated
 * clicks or direct calls then close the box, and the tests read the recorder, the box and the
 * frame's controls. Closing clears the box's listener, so one box reports once. The other tests
 * need no window: they paint into images or read child bounds directly.
 */
#include "ui/kit/HorizontalTileComponent.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxTiledButtons.h"

#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Keeps the pointer for identity checks and never dereferences it, so it can be compared
    // whatever state the box is in.
    struct DismissRecorder : SxControlChangedCallback
    {
        void controlChanged(juce::Component* control) override
        {
            ++calls;
            last = control;
        }
        int calls = 0;
        juce::Component* last = nullptr;
    };

    struct ClickRecorder : juce::MouseListener
    {
        void mouseDown(const juce::MouseEvent&) override { ++downs; }
        int downs = 0;
    };

    // The test frame in its main window; boxes go into the main window, as
    // the kit's owners put them, and are made modal through the frame.
    struct CallOutWindowTest : ::testing::Test
    {
        CallOutWindowTest() { content.setSize(120, 80); }
        // The box was given raw pointers to the content, the window and the recorder, so it goes
        // first, while they still exist.
        ~CallOutWindowTest() override { box.reset(); }

        void openBox(juce::Rectangle<int> targetInFrame)
        {
            // Targets are given in frame coordinates, but the box is a child of the window and
            // needs its target in the window's.
            const auto target = window.getLocalArea(&frame, targetInFrame);
            box = std::make_unique<SxCallOutBox>(&content, target, &window, false);
            box->dismissListener = &recorder;
            frame.enterPanelModalState(box.get(), false);
        }

        // A point on the canvas well away from the box and the dialog host.
        void clickCanvas()
        {
            auto& canvas = *frame.getCanvasComponent();
            mouse.click(canvas, { 40.0f, (float) canvas.getHeight() - 40.0f });
        }

        // Declared in order of dependence: the window is built on the frame and the mouse on the
        // window. Destruction runs the other way, so this order must stay.
        TestFrame frame;
        TestMainWindow window { frame };
        TestPeerMouse mouse { window };
        juce::Component content;
        DismissRecorder recorder;
        std::unique_ptr<SxCallOutBox> box;
    };
}

TEST_F(CallOutWindowTest, OutsideClickDismissesOnceAndTellsTheListener)
{
    openBox({ 400, 200, 40, 20 });
    ASSERT_TRUE(box->isShowing());
    ASSERT_TRUE(box->isCurrentlyModal());
    EXPECT_FALSE(frame.areMainControlsEnabled());

    clickCanvas();
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.last, box.get());
    // Dismissal drops the listener, which is what keeps the second outside click below silent.
    EXPECT_EQ(box->dismissListener, nullptr);
    EXPECT_TRUE(box->isDismissed());
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->isCurrentlyModal());
    EXPECT_TRUE(frame.areMainControlsEnabled());

    // A click inside would have been the content's; a second outside click
    // finds nobody to tell.
    clickCanvas();
    EXPECT_EQ(recorder.calls, 1);
}

TEST_F(CallOutWindowTest, ClicksInsideKeepTheBoxOpen)
{
    openBox({ 400, 200, 40, 20 });
    mouse.click(content, { 60.0f, 40.0f });
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_TRUE(box->isVisible());
}

TEST_F(CallOutWindowTest, WhileQuitIsRequestedOutsideClicksAreIgnored)
{
    openBox({ 400, 200, 40, 20 });
    frame.setQuitRequested(true);
    clickCanvas();
    // The second click would expose a first one that was ignored but still changed the box's
    // state.
    clickCanvas();
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isCurrentlyModal());
    EXPECT_EQ(box->dismissListener, &recorder);

    frame.setQuitRequested(false);
    clickCanvas();
    EXPECT_EQ(recorder.calls, 1);
}

TEST_F(CallOutWindowTest, CanvasPassThroughLetsCanvasClicksThroughOnly)
{
    openBox({ 400, 200, 40, 20 });
    // Set once the box is already open, so the flag has to be honoured when the click arrives, not
    // when the modal state begins.
    box->canvasPassThrough = true;
    ClickRecorder canvasClicks;
    frame.getCanvasComponent()->addMouseListener(&canvasClicks, false);

    clickCanvas();
    EXPECT_EQ(canvasClicks.downs, 1);
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_TRUE(box->isVisible());

    // The preset strip is outside the box and not the canvas.
    mouse.click(frame.getPresetStrip(), { 40.0f, 40.0f });
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_FALSE(box->isVisible());
    // The recorder is a local that dies before the fixture's frame, so the canvas must drop its
    // pointer here.
    frame.getCanvasComponent()->removeMouseListener(&canvasClicks);
}

TEST_F(CallOutWindowTest, HidingFromCodeTellsTheListenerOnce)
{
    openBox({ 400, 200, 40, 20 });
    box->setVisible(false);
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(box->dismissListener, nullptr);
    EXPECT_FALSE(box->isCurrentlyModal());
    // Showing the box again does not bring the listener back, so the second hide reports nothing.
    box->setVisible(true);
    box->setVisible(false);
    EXPECT_EQ(recorder.calls, 1);
}

TEST_F(CallOutWindowTest, DeletingTheOwnerWhileOpenLeavesNothingBehind)
{
    // An owner that keeps the box and listens to it, as pickers do.
    struct Owner : SxControlChangedCallback
    {
        Owner(juce::Component& parent, juce::Rectangle<int> target)
        {
            inner.setSize(60, 60);
            box = std::make_unique<SxCallOutBox>(&inner, target, &parent, false);
            box->dismissListener = this;
            getGenericAppComponent()->enterPanelModalState(box.get(), false);
        }
        void controlChanged(juce::Component*) override { ++told; }
        juce::Component inner;
        // Declared after inner, so the box is destroyed first, while the content it points to is
        // still there.
        std::unique_ptr<SxCallOutBox> box;
        int told = 0;
    };

    const int windowChildren = window.getNumChildComponents();
    auto owner = std::make_unique<Owner>(window, juce::Rectangle<int>(300, 300, 30, 30));
    EXPECT_EQ(window.getNumChildComponents(), windowChildren + 1);
    owner.reset();
    EXPECT_EQ(window.getNumChildComponents(), windowChildren);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE(frame.areMainControlsEnabled());
    // There is no value to check: the click goes through the window once the owner and its box are
    // gone, and the test passes if nothing still refers to them.
    clickCanvas();
}

TEST_F(CallOutWindowTest, PlainBoxUsesBorderTwentyAndArrowSixteen)
{
    // In the middle of the window the first candidate, below, wins.
    const juce::Rectangle<int> target(300, 250, 40, 20);
    box = std::make_unique<SxCallOutBox>(&content, target, &window, false);
    EXPECT_EQ(box->getWidth(), 120 + 2 * 20);
    EXPECT_EQ(box->getHeight(), 80 + 2 * 20);
    EXPECT_EQ(content.getPosition(), juce::Point<int>(20, 20));
    // The arrow points at the middle of the target's bottom edge: 300 + 40 / 2 = 320 and 250 + 20
    // = 270.
    EXPECT_EQ(box->getArrowTarget(), juce::Point<float>(320.0f, 270.0f));
    // The box starts at 270 - 4 = 266, so its border laps 4 pixels over the target. The content
    // then begins at 266 + 20 = 286, which is 16 below the target, the length of the arrow.
    EXPECT_EQ(box->getY(), target.getBottom() - (20 - 16));
    EXPECT_EQ(box->getBounds().getCentreX(), target.getCentreX());

    // Vertical-only boxes near the bottom go above.
    box = std::make_unique<SxCallOutBox>(&content, juce::Rectangle<int>(300, window.getHeight() - 30, 40, 20), &window,
                                         true);
    EXPECT_EQ(box->getArrowTarget().y, (float) (window.getHeight() - 30));
    // The limit works out at height - 13, just above the target's bottom edge at height - 10.
    EXPECT_LT(box->getBottom(), window.getHeight() - 30 + 20 - 4 + 1);
}

TEST_F(CallOutWindowTest, HorizontalBoxIsAlwaysBesideItsTarget)
{
    const int w = window.getWidth(), h = window.getHeight();
    // Near each edge. (Deep in a corner the framework's rule, which this
    // follows, may keep the box over its target.)
    const juce::Rectangle<int> targets[] = {
        { 5, h / 2, 30, 20 },      { w - 35, h / 2, 30, 20 }, { w / 2, 2, 30, 20 },  { w / 2, h - 22, 30, 20 },
        { 200, 2, 30, 20 },        { w - 235, h - 22, 30, 20 }, { w / 2, h / 2, 30, 20 },
    };
    for (const auto& target : targets)
    {
        SCOPED_TRACE(target.toString());
        // The new box is built around the same content before the assignment destroys the old one,
        // so the old box must not take the content away from its new parent.
        box = std::make_unique<SxHorizontalCallOutBox>(&content, target, &window, false);
        // The content's area within the box, moved by the box's position, is in window
        // coordinates. The box's own bounds would not do, as the border may lap over the target.
        const auto body = box->getLocalArea(&content, content.getLocalBounds()) + box->getPosition();
        const bool toTheRight = body.getX() >= target.getRight();
        const bool toTheLeft = body.getRight() <= target.getX();
        EXPECT_TRUE(toTheRight || toTheLeft) << body.toString();
        EXPECT_TRUE(window.getLocalBounds().contains(box->getBounds())) << box->getBounds().toString();
        const auto arrow = box->getArrowTarget();
        EXPECT_FLOAT_EQ(arrow.y, (float) target.getCentreY());
        EXPECT_FLOAT_EQ(arrow.x, (float) (toTheRight ? target.getRight() : target.getX()));
    }

    // With room on both sides the right wins.
    box = std::make_unique<SxHorizontalCallOutBox>(&content, juce::Rectangle<int>(w / 2, h / 2, 30, 20), &window, false);
    // w / 2 + 30 is the target's right edge; the 4 is again the border of 20 less the arrow of 16.
    EXPECT_GE(box->getX(), w / 2 + 30 - 4);
}

TEST(SxCallOutBoxTest, NullContentAndNoParentAreHandled)
{
    SxCallOutBox empty(nullptr, { 100, 100, 10, 10 }, nullptr, false);
    EXPECT_EQ(empty.getContent(), nullptr);
    // Without content just the border is left, 20 on each side.
    EXPECT_EQ(empty.getWidth(), 40);
    EXPECT_FALSE(empty.isVisible());
    EXPECT_EQ(empty.getParentComponent(), nullptr);

    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(image);
    // Painted by hand because an invisible box would get no paint call; reaching the end without a
    // crash is the check.
    empty.paintEntireComponent(g, false);
}

namespace
{
    juce::Image solidImage(juce::Colour colour, int width, int height)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        return image;
    }
}

TEST(HorizontalTileComponentTest, CapsAtHalfWidthAndNoCentreWhenTooNarrow)
{
    HorizontalTileComponent bar;
    bar.leftImage = solidImage(juce::Colours::red, 20, 10);
    bar.centreImage = solidImage(juce::Colours::lime, 4, 10);
    bar.rightImage = solidImage(juce::Colours::blue, 20, 10);

    auto paint = [&bar](int width) {
        bar.setSize(width, 12);
        juce::Image image(juce::Image::ARGB, width, 12, true);
        juce::Graphics g(image);
        bar.paintEntireComponent(g, false);
        return image;
    };

    // Half of each 20-pixel image makes a cap of 10, so red covers 0 to 9, lime 10 to 29 and blue
    // 30 to 39. Pixels 9 and 30 are the inner edges of the caps.
    auto wide = paint(40);
    EXPECT_EQ(wide.getPixelAt(9, 6), juce::Colours::red);
    EXPECT_EQ(wide.getPixelAt(20, 6), juce::Colours::lime);
    EXPECT_EQ(wide.getPixelAt(30, 6), juce::Colours::blue);

    // 15 wide: caps of 10 overlap from 5 to 10, the right one drawn last.
    auto narrow = paint(15);
    EXPECT_EQ(narrow.getPixelAt(2, 6), juce::Colours::red);
    EXPECT_EQ(narrow.getPixelAt(7, 6), juce::Colours::blue);
    EXPECT_EQ(narrow.getPixelAt(13, 6), juce::Colours::blue);
    for (int x = 0; x < 15; ++x)
        EXPECT_NE(narrow.getPixelAt(x, 6), juce::Colours::lime) << x;
}

TEST(SxTiledButtonsTest, RowOfHalfSizeTilesWithCentredCaptions)
{
    juce::Component parent;
    parent.setSize(400, 60);
    for (int centring : { 0, 1 })
    {
        SCOPED_TRACE(centring);
        SxTiledButtons tiles(centring);
        parent.addAndMakeVisible(tiles);
        tiles.setBounds(0, 0, 400, 60);
        const auto art = solidImage(juce::Colours::grey, 80, 60);
        tiles.addButton(art, art, art, "One");
        tiles.addButton(art, art, art, {});
        tiles.addImage(art);
        tiles.layoutButtons();
        // A repeated layout must not add a second row or more buttons; the child counts below
        // would show it.
        tiles.layoutButtons();

        auto* row = tiles.getRow();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(tiles.getNumChildComponents(), 1);
        // The 80 x 60 art gives tiles of 40 x 30, so two make a row of 80. Centred in 400 it
        // starts at (400 - 80) / 2 = 160.
        EXPECT_EQ(row->getWidth(), 80);
        EXPECT_EQ(row->getX(), centring != 0 ? 160 : 0);
        // The picture from addImage is no button and gets no place in the row; it shows up in
        // getImageCount.
        ASSERT_EQ(row->getNumChildComponents(), 2);
        for (int i = 0; i < 2; ++i)
        {
            auto* button = tiles.getButtons()[i];
            EXPECT_EQ(button->getName(), juce::String(i));
            EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(i * 40, 0, 40, 30));
            ASSERT_EQ(button->getNumChildComponents(), 1);
            auto* label = dynamic_cast<juce::Label*>(button->getChildComponent(0));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getName(), juce::String("SxTiledButtonsLabel"));
            EXPECT_EQ(label->getText(), juce::String(i == 0 ? "One" : ""));
            EXPECT_EQ(label->getBounds().getCentre(), juce::Point<int>(20, 15));
        }
        EXPECT_EQ(tiles.getImageCount(), 1);
        parent.removeChildComponent(&tiles);
    }
}
