// The canvas tool base: its button, activation, observers, cursor and the
// pinch of the touch host kinds.
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"

#include "ui/kit/SxComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Keeps every call in order of arrival, so a test can compare the whole sequence, repeats
    // included, and not just the final state.
    class RecordingObserver : public SxToolCallback
    {
    public:
        void toolActivated(SxTool* tool, bool isActive) override { calls.push_back({ tool, isActive }); }
        std::vector<std::pair<SxTool*, bool>> calls;
    };

    // Each face is filled with one colour, so the pixel at (0, 0) is enough to tell which image is
    // showing.
    juce::Image solidImage(juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, 20, 12, true);
        image.clear(image.getBounds(), colour);
        return image;
    }

    class ToolBase : public ::testing::Test
    {
    protected:
        // GoogleTest does not run the test body after a skip in SetUp, so no window is opened
        // without a display.
        void SetUp() override
        {
            if (! hasDisplay())
                GTEST_SKIP() << "needs an X display";
        }
    };
}

TEST_F(ToolBase, ClickingTheButtonOfTheActiveToolLeavesNoToolAndTheNextClickMakesItCurrent)
{
    CanvasWindow view;
    SxTool tool("someTool", solidImage(juce::Colours::red), solidImage(juce::Colours::green),
                solidImage(juce::Colours::blue));
    view.frame->addAndMakeVisible(tool);
    tool.setBounds(900, 700, 50, 27);
    view.frame->setCurrentTool(&tool);
    ASSERT_TRUE(tool.isActive());
    // Drops whatever making the tool current has logged, so the counts below are of clicks alone.
    view.frame->toolRequests.clear();

    view.pointers->click(0, tool, { 10, 10 });
    testloop::runUntil([&] { return ! view.frame->toolRequests.empty(); });
    // The loop runs on after the first request has come, so that a second, unwanted one would have
    // time to show up in the count.
    runMessageLoopFor(20);
    ASSERT_EQ(view.frame->toolRequests.size(), 1u);
    EXPECT_EQ(view.frame->toolRequests.back(), nullptr);
    EXPECT_FALSE(tool.isActive());
    EXPECT_EQ(view.canvas().getCurrentTool(), nullptr);

    view.pointers->pause(1000);
    view.pointers->click(0, tool, { 10, 10 });
    testloop::runUntil([&] { return view.frame->toolRequests.size() >= 2; });
    runMessageLoopFor(20);
    ASSERT_EQ(view.frame->toolRequests.size(), 2u);
    EXPECT_EQ(view.frame->toolRequests.back(), &tool);
    EXPECT_TRUE(tool.isActive());
    EXPECT_EQ(view.canvas().getCurrentTool(), &tool);
    // The tool is a local declared after the view and so is destroyed first; it is unset as the
    // current tool and taken out of the frame beforehand.
    view.frame->setCurrentTool(nullptr);
    view.frame->removeChildComponent(&tool);
}

TEST_F(ToolBase, EveryActivationTellsBothObserversAndSwapsTheButtonFaces)
{
    const auto normal = solidImage(juce::Colours::red), over = solidImage(juce::Colours::green),
               down = solidImage(juce::Colours::blue);
    SxTool tool("someTool", normal, over, down);
    RecordingObserver first, second;
    tool.setToolCallback(&first);
    tool.setSecondToolCallback(&second);

    EXPECT_EQ(tool.getNormalImage().getPixelAt(0, 0), juce::Colours::red);
    tool.setActive(true);
    // Repeated on purpose: the expected list holds this activation twice, so observers hear of it
    // even when the state stays the same.
    tool.setActive(true);
    tool.setActive(false);

    const std::vector<std::pair<SxTool*, bool>> expected { { &tool, true }, { &tool, true }, { &tool, false } };
    EXPECT_EQ(first.calls, expected);
    EXPECT_EQ(second.calls, expected);

    // Active, the normal and over faces show the down image.
    tool.setActive(true);
    EXPECT_EQ(tool.getNormalImage().getPixelAt(0, 0), juce::Colours::red);
    EXPECT_EQ(tool.getNormalImage(), normal);
    // Through the base class reference the call reaches juce::ImageButton's own getter, which
    // gives the face in use. The same call on the SxTool still gives the image handed to the
    // constructor, so the two differ while the tool is active.
    juce::ImageButton& button = tool;
    EXPECT_EQ(button.getNormalImage().getPixelAt(0, 0), juce::Colours::blue);
    EXPECT_EQ(button.getOverImage().getPixelAt(0, 0), juce::Colours::blue);
    tool.setActive(false);
    EXPECT_EQ(button.getNormalImage().getPixelAt(0, 0), juce::Colours::red);
    EXPECT_EQ(button.getOverImage().getPixelAt(0, 0), juce::Colours::green);
    EXPECT_EQ(button.getDownImage().getPixelAt(0, 0), juce::Colours::blue);

    // The option panel is named for the tool strip; one never shown goes with the tool.
    ASSERT_NE(tool.getToolUIComponent(), nullptr);
    EXPECT_EQ(tool.getToolUIComponent()->getName(), "toolUIComponent");
}

TEST_F(ToolBase, DeactivationClearsTheCanvasToolAndRestoresTheArrow)
{
    CanvasWindow view;
    SxTool tool("someTool");
    view.frame->setCurrentTool(&tool);
    // A cursor other than the arrow is set first; otherwise the check could not tell a restored
    // cursor from an untouched one.
    view.canvas().setMouseCursor(juce::MouseCursor::CrosshairCursor);

    tool.setActive(false);
    EXPECT_EQ(view.canvas().getCurrentTool(), nullptr);
    EXPECT_EQ(view.canvas().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    view.frame->currentTool = nullptr;

    // A tool deleted while current leaves no dangling tool on the canvas.
    {
        SxTool shortLived("shortLived");
        view.frame->setCurrentTool(&shortLived);
        // Only the frame's own pointer is reset here. The canvas is not told, so its tool has to
        // be gone by the time the scope has ended and the tool is destroyed.
        view.frame->currentTool = nullptr;
    }
    EXPECT_EQ(view.canvas().getCurrentTool(), nullptr);
}

TEST_F(ToolBase, StandaloneTwoFingerInputOnTheBaseDoesNothing)
{
    CanvasWindow view(0);
    SxTool tool("someTool");
    view.frame->setCurrentTool(&tool);

    view.pointers->press(0, view.canvas(), { 300, 300 });
    view.pointers->press(1, view.canvas(), { 400, 300 });
    // The finger moves outwards and upwards at once, from 100 to about 304 apart, so both a zoom
    // and a shift would show in the checks below.
    view.pointers->drag(0, view.canvas(), { 100, 250 });
    view.pointers->release(1, view.canvas(), { 400, 300 });
    view.pointers->release(0, view.canvas(), { 100, 250 });

    EXPECT_EQ(view.canvas().getZoom(), 0.5f);
    EXPECT_EQ(view.canvas().getOffsetX(), 0.0f);
    EXPECT_EQ(view.canvas().getOffsetY(), 0.0f);
    EXPECT_FALSE(view.canvas().isZoomAnimating());
}

TEST_F(ToolBase, InTouchHostKindsThePinchIsHeldBetweenHalfTheFitAndThree)
{
    for (int kind : { 5, 6 })
    {
        SCOPED_TRACE(kind);
        CanvasWindow view(kind);
        SxTool tool("someTool");
        view.frame->setCurrentTool(&tool);
        auto& canvas = view.canvas();

        view.pointers->press(0, canvas, { 300, 300 });
        view.pointers->press(1, canvas, { 400, 300 });
        view.pointers->drag(0, canvas, { 100, 300 }); // 100 -> 300 apart: zoom x 3
        EXPECT_FLOAT_EQ(canvas.getZoom(), 1.5f);
        // Now 1000 apart, which unlimited would be 0.5 x 1000 / 100 = 5; the zoom stops at 3.
        view.pointers->drag(0, canvas, { -600, 300 });
        EXPECT_FLOAT_EQ(canvas.getZoom(), 3.0f);
        // Only 1 apart, so the scale would fall close to nothing; the lower limit holds it.
        view.pointers->drag(0, canvas, { 399, 300 });
        EXPECT_FLOAT_EQ(canvas.getZoom(), 0.25f); // half the fit of 0.5

        // The second source's events do not move the pinch.
        const float x = canvas.getOffsetX(), y = canvas.getOffsetY();
        view.pointers->drag(1, canvas, { 700, 500 });
        EXPECT_FLOAT_EQ(canvas.getZoom(), 0.25f);
        EXPECT_EQ(canvas.getOffsetX(), x);
        EXPECT_EQ(canvas.getOffsetY(), y);

        // Lifting to one finger below 85 % of the fit returns to the fitted view.
        view.pointers->release(1, canvas, { 700, 500 });
        // 85 % of the fit is 0.425 and the zoom is 0.25, so the return starts at this first
        // release, while the other finger is still down.
        EXPECT_TRUE(canvas.isZoomAnimating());
        view.pointers->release(0, canvas, { 399, 300 });
        // At most 100 turns of 10 ms, so an animation that never ends fails the check below
        // instead of hanging the test.
        for (int i = 0; i < 100 && canvas.isZoomAnimating(); ++i)
            runMessageLoopFor(10);
        // The animation settles at 95 % of the 0.5 fit, not at the fit itself.
        EXPECT_FLOAT_EQ(canvas.getZoom(), 0.475f);
    }
}

TEST_F(ToolBase, APinchThatEndsAboveTheFitStaysAndTouchesAtOnePointGiveNoZoom)
{
    CanvasWindow view(5);
    SxTool tool("someTool");
    view.frame->setCurrentTool(&tool);
    auto& canvas = view.canvas();

    // Both touches pressed at one point: no distance to scale by.
    view.pointers->press(0, canvas, { 300, 300 });
    view.pointers->press(1, canvas, { 300, 300 });
    // The starting distance is 0, so a ratio to it would be infinite. This drag leaves the zoom
    // alone and only supplies a distance, 100, for the next one.
    view.pointers->drag(0, canvas, { 200, 300 });
    EXPECT_EQ(canvas.getZoom(), 0.5f);
    EXPECT_TRUE(std::isfinite(canvas.getOffsetX()));
    // From then on the last distance is the scale.
    view.pointers->drag(0, canvas, { 100, 300 });
    // From 100 to 200 apart doubles the zoom: 0.5 x 2 = 1.
    EXPECT_FLOAT_EQ(canvas.getZoom(), 1.0f);

    view.pointers->release(1, canvas, { 300, 300 });
    // A zoom of 1 lies above the 0.425 limit, so lifting a finger starts no return to the fit.
    EXPECT_FALSE(canvas.isZoomAnimating());
    view.pointers->release(0, canvas, { 100, 300 });
    EXPECT_FLOAT_EQ(canvas.getZoom(), 1.0f);
}
