// Mouse routing through the window's peer, the pressed-pointer list and the
// immediate repaint of an image rectangle, on a real window under X.
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/RecordingCanvasTool.h"

#include "app/GenericAppDocumentFrame.h"

#include <gtest/gtest.h>

namespace
{
    // Records the events by name and, at each one, how many pointers the canvas lists. The canvas
    // is held by reference and has to outlive the recorder.
    class RecordingIntercept : public GenericAppDocumentMouseInterceptCallback
    {
    public:
        explicit RecordingIntercept(GenericAppDocument& c) : canvas(c) {}
        void interceptMouseUp(const juce::MouseEvent&) override { record("up"); }
        void interceptMouseMove(const juce::MouseEvent&) override { record("move"); }
        void interceptMouseDown(const juce::MouseEvent&) override { record("down"); }
        void interceptMouseDrag(const juce::MouseEvent&) override { record("drag"); }
        void interceptMouseEnter(const juce::MouseEvent&) override { record("enter"); }
        void interceptMouseExit(const juce::MouseEvent&) override { record("exit"); }

        void record(const char* name)
        {
            events.add(name);
            // The maximum is kept because a pointer added on press and removed on release would be
            // gone again by the time the test looks.
            largestPointerList = juce::jmax(largestPointerList, (int) canvas.getPointerSources().size());
        }
        GenericAppDocument& canvas;
        juce::StringArray events;
        int largestPointerList = 0;
    };

    // Keeps the clip of each paint. The number of entries tells how often the canvas was painted,
    // and each rectangle tells how much of it.
    class ClipRecorder : public GenericAppDocumentPaintCallback
    {
    public:
        void paintOnDocument(GenericAppDocument*, juce::Graphics& g) override { clips.push_back(g.getClipBounds()); }
        std::vector<juce::Rectangle<int>> clips;
    };

    class CanvasInput : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! hasDisplay())
                GTEST_SKIP() << "needs an X display";
            // A static call: the remembered size outlives a single canvas, so one left by an
            // earlier test could change how this canvas starts.
            GenericAppDocument::forgetPreviousSize();
            frame = std::make_unique<CanvasTestFrame>();
            // The window is built around the frame and the pointers around the window. TearDown
            // takes them apart in the opposite order, so none is left holding something already
            // destroyed.
            window = std::make_unique<TestMainWindow>(*frame);
            image = makeRaster(200, 150, packColour(90, 90, 90, 255));
            canvas().setImage(image.get());
            // At zoom 1 with offsets of 100, image pixel (0, 0) lies at canvas point (100, 100),
            // and the 200 by 150 image reaches to (299, 249).
            canvas().setZoomAndOffsets(1.0f, 100.0f, 100.0f);
            pointers = std::make_unique<CanvasPointers>(*window);
            runMessageLoopFor(30);
        }
        void TearDown() override
        {
            if (frame != nullptr)
                frame->setCurrentTool(nullptr);
            pointers.reset();
            window.reset();
            frame.reset();
        }

        GenericAppDocument& canvas() { return frame->getDocument(); }

        TemporaryHome home;
        std::unique_ptr<CanvasTestFrame> frame;
        std::unique_ptr<TestMainWindow> window;
        std::unique_ptr<CanvasPointers> pointers;
        RasterPtr image;
    };
}

TEST_F(CanvasInput, AnInterceptCallbackTakesEveryEventAndNothingElseSeesIt)
{
    RecordingCanvasTool tool;
    frame->setCurrentTool(&tool);
    RecordingIntercept intercept(canvas());
    canvas().setMouseInterceptCallback(&intercept);

    pointers->move(0, *frame, { 900, 700 }); // start off the canvas
    // Drops what the move off the canvas caused. The enter checked below must then come from the
    // move to (50, 50).
    intercept.events.clear();
    pointers->move(0, canvas(), { 50, 50 });
    pointers->press(0, canvas(), { 60, 60 });
    pointers->drag(0, canvas(), { 80, 70 });
    pointers->release(0, canvas(), { 80, 70 });
    pointers->move(0, *frame, { 900, 700 }); // off the canvas

    for (const char* name : { "enter", "move", "down", "drag", "up", "exit" })
        EXPECT_TRUE(intercept.events.contains(name)) << name;
    EXPECT_EQ(intercept.largestPointerList, 0);
    EXPECT_TRUE(canvas().getPointerSources().empty());
    EXPECT_TRUE(tool.events.isEmpty()) << tool.describe();
    // The recorder is a local of this test while the canvas lives on into TearDown, so the canvas
    // must let go of it first.
    canvas().setMouseInterceptCallback(nullptr);
}

TEST_F(CanvasInput, ThePointerListKeepsOneEntryPerPressedSource)
{
    pointers->press(0, canvas(), { 10, 10 });
    pointers->press(1, canvas(), { 300, 200 });
    // A copy of the list at this moment. It does not follow later events, so it is fetched again
    // after each one.
    auto list = canvas().getPointerSources();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(GenericAppDocument::getSourceIndex(list[0]), 0);
    EXPECT_EQ(GenericAppDocument::getSourceIndex(list[1]), 1);

    // A drag replaces that source's entry in place.
    pointers->drag(1, canvas(), { 320, 230 });
    list = canvas().getPointerSources();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].getPosition(), juce::Point<int>(10, 10));
    EXPECT_EQ(list[1].getPosition(), juce::Point<int>(320, 230));
    // Only the current position follows the drag. The point where the press began stays at (300,
    // 200).
    EXPECT_EQ(list[1].getMouseDownPosition(), juce::Point<int>(300, 200));

    // Lifting the first source leaves the other.
    pointers->release(0, canvas(), { 10, 10 });
    list = canvas().getPointerSources();
    // The second source's entry moves up to index 0 but keeps its source index of 1, so position
    // in the list and source are different things.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(GenericAppDocument::getSourceIndex(list[0]), 1);
    EXPECT_EQ(list[0].getPosition(), juce::Point<int>(320, 230));

    pointers->release(1, canvas(), { 320, 230 });
    EXPECT_TRUE(canvas().getPointerSources().empty());
}

TEST_F(CanvasInput, EventsReachTheToolOnlyWhileItIsActiveAndAnImageIsShown)
{
    RecordingCanvasTool tool;
    canvas().setCurrentTool(&tool); // current on the canvas but not active
    pointers->click(0, canvas(), { 40, 40 });
    EXPECT_TRUE(tool.events.isEmpty());

    // Setting the tool through the frame makes it active, which the canvas call above does not.
    // Removing the image then tests the second condition alone: an active tool without an image.
    frame->setCurrentTool(&tool);
    canvas().setImage(nullptr);
    pointers->click(0, canvas(), { 40, 40 });
    EXPECT_TRUE(tool.events.isEmpty());
    EXPECT_TRUE(canvas().getPointerSources().empty());

    // With both conditions met the events arrive. The last move leaves the canvas, which is what
    // produces the exit.
    canvas().setImage(image.get());
    pointers->move(0, canvas(), { 41, 41 });
    pointers->press(0, canvas(), { 42, 42 });
    pointers->drag(0, canvas(), { 60, 42 });
    pointers->release(0, canvas(), { 60, 42 });
    pointers->move(0, *frame, { 900, 700 });
    for (const char* name : { "move", "down", "drag", "up", "exit" })
        EXPECT_TRUE(tool.events.contains(name)) << name << ": " << tool.describe();
    EXPECT_EQ(tool.getDocument(), &canvas());
}

TEST_F(CanvasInput, RepaintImageRectPaintsExactlyTheCoveredViewRectangleBeforeReturning)
{
    canvas().setZoomAndOffsets(2.0f, 10.0f, 20.0f);
    ClipRecorder recorder;
    canvas().setPaintCallback(&recorder);
    // Setting the callback and the zoom can leave repaints waiting. They are worked off and the
    // record cleared, so that what follows counts only the paint made by repaintImageRect.
    runMessageLoopFor(50);
    flushPendingRepaintsNow(canvas()); // nothing else may be pending
    recorder.clips.clear();

    // Change a pixel inside the rectangle and one outside it.
    image->setPixel(packColour(255, 0, 0, 255), 6, 6);
    image->setPixel(packColour(0, 255, 0, 255), 50, 50);
    canvas().repaintImageRect(SxRect(5, 5, 9, 9));

    // No messages run between the call and this check, so the single paint must have happened
    // before repaintImageRect returned.
    ASSERT_EQ(recorder.clips.size(), 1u);
    // The rectangle includes its last pixel: 5 to 9 is five pixels, ten at zoom 2. The left edge
    // is 10 + 5 x 2 = 20 and the top 20 + 5 x 2 = 30.
    EXPECT_EQ(recorder.clips[0], juce::Rectangle<int>(20, 30, 10, 10));

    const auto& copy = canvas().getShownImageCopy();
    // The rectangle refresh premultiplies with (c x a + 127) >> 8, so 255 reads as 254.
    EXPECT_GE(copy.getPixelAt(6, 6).getRed(), 254);
    EXPECT_EQ(copy.getPixelAt(6, 6).getGreen(), 0);
    // This pixel was turned green in the image, but it lies outside the rectangle. The canvas
    // paints from its own copy, which still has the old grey there.
    EXPECT_EQ(copy.getPixelAt(50, 50), juce::Colour(90, 90, 90));
    canvas().setPaintCallback(nullptr);
}

TEST_F(CanvasInput, RepaintImageRectClearsTheResultAndIgnoresRectanglesOutsideTheImage)
{
    auto result = makeRaster(200, 150, packColour(1, 2, 3, 255));
    canvas().setResultImage(result.get());
    // The rectangle lies wholly outside the image, so there is nothing to repaint, yet the result
    // must still be dropped. The count of 1 shows that the canvas gave its reference back.
    canvas().repaintImageRect(SxRect(-50, -50, -10, -10));
    EXPECT_EQ(canvas().getResultImage(), nullptr);
    EXPECT_EQ(result->getReferenceCount(), 1);

    // 3.0e9 is above the largest int, 2147483647, and NaN has no integer value at all. C++ leaves
    // such conversions undefined, so these calls check that the canvas copes with both and keeps
    // its copy as it was.
    canvas().repaintImageRect(SxRect(1.0e9f, 1.0e9f, 3.0e9f, 3.0e9f));
    canvas().repaintImageRect(SxRect(std::nanf(""), 0, 5, 5));
    EXPECT_EQ(canvas().getShownImageCopy().getPixelAt(0, 0), juce::Colour(90, 90, 90));
}
