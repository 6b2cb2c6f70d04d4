// The eye dropper and the click tool on a real canvas: a 200 x 100 image at
// zoom 1, events through the window's peer.
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tools/SxClickTool.h"
#include "tools/SxEyeDropperTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
    // Runs the eye dropper and the click tool on a test window and checks what they report to
    // their owners, what the dropper paints and which cursor it shows. Recording owners store each
    // reported point with its Shift state, and a canvas helper ties together the frame, window,
    // image and simulated pointers. Events enter in view points and the tools report image points,
    // so the tests set offsets to tell the two apart. Each pixel of the test image encodes its own
    // position, which lets a colour prove where it was read. A tool becomes active through the
    // frame's setCurrentTool and is taken off again by passing null.
    struct Pick
    {
        SxPoint point;
        bool shift = false;
    };

    // Overrides just the report of a pick, so colourAt stays the callback's default, which the
    // clamping test relies on.
    class RecordingDropperOwner : public SxEyeDropperToolCallback
    {
    public:
        void colourPicked(SxEyeDropperTool*, const SxPoint& p, bool shift) override { picks.push_back({ p, shift }); }
        std::vector<Pick> picks;
    };

    class RecordingClickOwner : public SxClickToolCallback
    {
    public:
        void toolClicked(SxClickTool*, const SxPoint& p, bool shift) override { clicks.push_back({ p, shift }); }
        std::vector<Pick> clicks;
    };

    // A distinct colour at every pixel: red x, green y, blue 77, alpha 255.
    RasterPtr gradientImage(int width, int height)
    {
        // Coordinates go into 8-bit channels, so the encoding is unique up to 256 in each
        // direction; 200 x 100 fits.
        auto image = makeRaster(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(packColour(x, y, 77, 255), x, y);
        return image;
    }

    // The host kind decides whether the base tool pinches (5 does).
    class ToolCanvasFrame : public CanvasTestFrame
    {
    public:
        explicit ToolCanvasFrame(int hostKind) : CanvasTestFrame(hostKind) {}
        // Null when no working image is set, the case in which the default colour must be
        // transparent.
        SxImageRgbaBytes* getWorkingImage() override { return workingImage; }
        SxImageRgbaBytes* workingImage = nullptr; // not owned
    };

    struct ToolCanvas
    {
        // The frame comes first because the window is built on it, and the pointers come last
        // because they act on the window. Canvas and frame get the same raster, one to show and
        // one to read colours from, and neither pointer owns it.
        explicit ToolCanvas(int hostKind = 0)
        {
            GenericAppDocument::forgetPreviousSize();
            frame = std::make_unique<ToolCanvasFrame>(hostKind);
            window = std::make_unique<TestMainWindow>(*frame);
            image = gradientImage(200, 100);
            frame->workingImage = image.get();
            canvas().setImage(image.get());
            canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
            pointers = std::make_unique<CanvasPointers>(*window, 500000, 700);
            // Lets the message loop handle what opening the window queued before a test sends
            // events.
            runMessageLoopFor(10);
        }
        // The tool is taken off while the frame still exists, then the pointers go before the
        // window and the window before the frame they were built on. Left to the member order, the
        // image would be destroyed ahead of the window and frame that still point to it.
        ~ToolCanvas()
        {
            frame->setCurrentTool(nullptr);
            pointers.reset();
            window.reset();
            frame.reset();
        }
        GenericAppDocument& canvas() { return frame->getDocument(); }

        // A release with Shift held: the framework takes the keyboard's
        // modifiers from its global state, which the window system's key
        // events set, and the release's from before it.
        void releaseWithShift(juce::Point<float> at)
        {
            // The earlier modifiers are restored after the release, so later events in the test
            // come without Shift.
            const auto before = juce::ModifierKeys::currentModifiers;
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
            pointers->release(0, canvas(), at);
            juce::ModifierKeys::currentModifiers = before;
        }

        // Declared first, so it is in place before the frame and window are made and is destroyed
        // after them.
        TemporaryHome home;
        std::unique_ptr<ToolCanvasFrame> frame;
        std::unique_ptr<TestMainWindow> window;
        RasterPtr image;
        std::unique_ptr<CanvasPointers> pointers;
    };

    // The bounds of what is not transparent; empty when nothing was drawn.
    juce::Rectangle<int> drawnBounds(const juce::Image& picture)
    {
        // The edges start inside out, so the first drawn pixel sets all four. If none is found,
        // right stays at -1, which marks the picture as empty.
        int left = picture.getWidth(), top = picture.getHeight(), right = -1, bottom = -1;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt(x, y).getAlpha() > 0)
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
        // The edges are inclusive, hence the + 1: a single drawn pixel gives a 1 x 1 rectangle.
        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
    }

    // Paints the tool's overlay alone on a transparent picture the size of the canvas, so that the
    // image below cannot be mistaken for something the tool drew.
    juce::Image paintOverOnly(ToolCanvas& view, SxTool& tool)
    {
        juce::Image picture(juce::Image::ARGB, view.canvas().getWidth(), view.canvas().getHeight(), true,
                            juce::SoftwareImageType());
        juce::Graphics g(picture);
        tool.paintOver(g, SxRect(0, 0, 199, 99));
        return picture;
    }

    class EyeDropper : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A skip in SetUp stops the test body, where the window would be opened.
            if (! hasDisplay())
                GTEST_SKIP() << "needs an X display";
        }
    };

    struct SwatchCase
    {
        const char* name;
        float offsetX, offsetY;   // where the image lies in the view
        juce::Point<float> pointer; // view point
        // The expected top left corner of the swatch in view pixels; without a value, nothing may
        // be drawn.
        std::optional<juce::Point<int>> corner;
        // The pointer less the offset, for example 790 - 600 = 190; not looked at when no swatch
        // is expected.
        juce::Point<int> imagePixel;
    };

    class EyeDropperSwatch : public EyeDropper, public ::testing::WithParamInterface<SwatchCase>
    {
    };
}

TEST_P(EyeDropperSwatch, IsAFilledRingedCircleBesideThePointerOrNoneOffTheImage)
{
    const auto& c = GetParam();
    ToolCanvas view;
    view.canvas().setZoomAndOffsets(1.0f, c.offsetX, c.offsetY);
    RecordingDropperOwner owner;
    SxEyeDropperTool tool("eyeDropperTool", {}, {}, {}, &owner);
    view.frame->setCurrentTool(&tool);

    view.pointers->move(0, view.canvas(), c.pointer);
    EXPECT_EQ(tool.getLastPointerPosition(), c.pointer.toInt());
    const auto picture = paintOverOnly(view, tool);
    const auto drawn = drawnBounds(picture);
    if (! c.corner.has_value())
    {
        EXPECT_TRUE(drawn.isEmpty()) << drawn.toString();
        return;
    }

    const auto corner = *c.corner;
    // The computed position is checked apart from the painting, so a failure shows which of the
    // two is off.
    EXPECT_EQ(SxEyeDropperTool::swatchPosition(c.pointer.toInt(), view.canvas().getWidth()), corner);
    // The 30-px circle with its 2-px outline, half of which lies outside it.
    EXPECT_NEAR(drawn.getX(), corner.x, 1);
    EXPECT_NEAR(drawn.getY(), corner.y, 1);
    EXPECT_NEAR(drawn.getWidth(), 30, 2);
    EXPECT_NEAR(drawn.getHeight(), 30, 2);

    // The middle of the 30-pixel circle, whose red and green must be the coordinates of the pixel
    // under the pointer.
    const auto fill = picture.getPixelAt(corner.x + 15, corner.y + 15);
    EXPECT_EQ(fill, juce::Colour((juce::uint8) c.imagePixel.x, (juce::uint8) c.imagePixel.y, 77, (juce::uint8) 255));
    // The middle of the top edge falls on the outline, which must be nearly white.
    const auto ring = picture.getPixelAt(corner.x + 15, corner.y);
    EXPECT_GT(ring.getRed(), 240);
    EXPECT_GT(ring.getGreen(), 240);
    EXPECT_GT(ring.getBlue(), 240);
    // This pixel is about 19 pixels from the circle's middle, beyond the outer edge of the outline
    // at 16.
    EXPECT_EQ(picture.getPixelAt(corner.x + 1, corner.y + 1).getAlpha(), 0) << "a circle, not a square";
    view.frame->setCurrentTool(nullptr);
}

// The swatch normally sits 10 to the right of the pointer and 30 above it: (50, 60) gives (60,
// 30). At (50, 12) that would be y -18, so it is held at 4; at x 790 it would start at 800, so it
// is drawn back to 764 and ends at 794. Row 0 and column 0 give no swatch although they belong to
// the image.
INSTANTIATE_TEST_SUITE_P(
    Swatch, EyeDropperSwatch,
    ::testing::Values(SwatchCase { "BesideThePointer", 0, 0, { 50, 60 }, juce::Point<int> { 60, 30 }, { 50, 60 } },
                      SwatchCase { "BelowTheTopEdge", 0, 0, { 50, 12 }, juce::Point<int> { 60, 4 }, { 50, 12 } },
                      SwatchCase { "BeforeTheRightEdge", 600, 0, { 790, 60 }, juce::Point<int> { 764, 30 },
                                   { 190, 60 } },
                      SwatchCase { "NoneOnRowZero", 0, 0, { 50, 0 }, std::nullopt, {} },
                      SwatchCase { "NoneOnColumnZero", 0, 0, { 0, 50 }, std::nullopt, {} },
                      SwatchCase { "NoneRightOfTheImage", 0, 0, { 250, 50 }, std::nullopt, {} },
                      SwatchCase { "NoneBelowTheImage", 0, 0, { 50, 150 }, std::nullopt, {} }),
    [](const ::testing::TestParamInfo<SwatchCase>& info) { return std::string(info.param.name); });

TEST_F(EyeDropper, DefaultColourClampsIntoTheWorkingImageAndIsTransparentWithoutOne)
{
    ToolCanvas view;
    RecordingDropperOwner owner;
    SxEyeDropperTool tool("eyeDropperTool", {}, {}, {}, &owner);
    // Points past an edge take the nearest pixel, so 250 becomes 199 and -5 becomes 0. Fractions
    // are cut off, not rounded: 10.7 reads column 10 and 20.9 row 20. A NaN coordinate reads as 0.
    struct
    {
        SxPoint point;
        int x, y;
    } cases[] = { { { 250.0f, 40.0f }, 199, 40 },  { { 30.0f, 400.0f }, 30, 99 }, { { 900.0f, 900.0f }, 199, 99 },
                  { { -5.0f, -7.0f }, 0, 0 },      { { -5.0f, 60.0f }, 0, 60 },   { { 10.7f, 20.9f }, 10, 20 },
                  { { std::nanf(""), 5.0f }, 0, 5 } };
    for (const auto& c : cases)
        EXPECT_EQ(owner.colourAt(&tool, c.point), packColour(c.x, c.y, 77, 255)) << c.point.x << ", " << c.point.y;

    // Clears the frame's pointer alone; the canvas still has its image, so the colour must come
    // from the working image.
    view.frame->workingImage = nullptr;
    EXPECT_EQ(owner.colourAt(&tool, { 10.0f, 10.0f }), 0u);
}

TEST_F(EyeDropper, EveryReleaseReportsItsImagePointWithWeightOneAndTheShiftState)
{
    ToolCanvas view;
    // The offset separates view from image: a click at view (70, 40) is image (50, 30).
    view.canvas().setZoomAndOffsets(1.0f, 20.0f, 10.0f);
    RecordingDropperOwner owner;
    SxEyeDropperTool tool("eyeDropperTool", {}, {}, {}, &owner);
    view.frame->setCurrentTool(&tool);

    view.pointers->click(0, view.canvas(), { 70, 40 });
    // Both ends lie outside the 200 x 100 image. The pick is still reported, unclamped and from
    // the release point: 520 - 20 = 500 and 420 - 10 = 410.
    view.pointers->press(0, view.canvas(), { 500, 400 });
    view.pointers->drag(0, view.canvas(), { 520, 420 });
    view.pointers->release(0, view.canvas(), { 520, 420 });
    view.pointers->press(0, view.canvas(), { 100, 90 });
    // Shift goes down after the press, so the reported state has to be that of the release.
    view.releaseWithShift({ 100, 90 });

    ASSERT_EQ(owner.picks.size(), 3u);
    const SxPoint expected[] = { { 50, 30 }, { 500, 410 }, { 80, 80 } };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(owner.picks[i].point.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(owner.picks[i].point.y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(owner.picks[i].point.weight, 1.0f) << i;
        EXPECT_EQ(owner.picks[i].shift, i == 2) << i;
    }
    // Tool and owner are declared after the view and destroyed before it, so the tool is taken off
    // the frame while it still exists.
    view.frame->setCurrentTool(nullptr);
}

TEST_F(EyeDropper, ActiveItShowsItsOwnCursorAndDeactivatedTheCanvasCursorIsBack)
{
    ToolCanvas view;
    RecordingDropperOwner owner;
    SxEyeDropperTool tool("eyeDropperTool", {}, {}, {}, &owner);
    const auto& picture = SxEyeDropperTool::getCursorImage();
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getWidth(), 32);
    EXPECT_EQ(picture.getHeight(), 32);
    EXPECT_EQ(SxEyeDropperTool::getCursorHotSpot(), juce::Point<int>(1, 15));

    view.frame->setCurrentTool(&tool);
    const auto shown = view.canvas().getMouseCursor();
    // Neither the arrow nor a hidden pointer, so the tool has set a cursor of its own.
    EXPECT_NE(shown, juce::MouseCursor(juce::MouseCursor::NormalCursor));
    EXPECT_NE(shown, juce::MouseCursor(juce::MouseCursor::NoCursor));

    view.frame->setCurrentTool(nullptr);
    EXPECT_FALSE(tool.isActive());
    EXPECT_EQ(view.canvas().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST_F(EyeDropper, AMoveRepaintsAroundTheOldAndTheNewPointer)
{
    ToolCanvas view;
    RecordingDropperOwner owner;
    SxEyeDropperTool tool("eyeDropperTool", {}, {}, {}, &owner);
    view.frame->setCurrentTool(&tool);
    view.pointers->move(0, view.canvas(), { 50, 50 });
    // Lets the repaints of the first move finish before the counting owner is put in, so that they
    // are not counted.
    runMessageLoopFor(20);

    // The owner's overlay is painted with every paint of the canvas.
    struct CountingOwner : RecordingDropperOwner
    {
        void paintOverlay(SxEyeDropperTool*, juce::Graphics& g, SxToolCanvas&) override
        {
            ++paints;
            // The clip bounds tell which part of the canvas this paint covered.
            clips.push_back(g.getClipBounds());
        }
        int paints = 0;
        std::vector<juce::Rectangle<int>> clips;
    } counting;
    tool.setCallback(&counting);
    view.pointers->move(0, view.canvas(), { 120, 70 });
    // Repaints are delivered later by the message loop, so the test waits for one instead of
    // checking straight after the move.
    ASSERT_TRUE(testloop::runUntil([&] { return counting.paints > 0; }));
    juce::Rectangle<int> painted;
    // An empty rectangle is ignored in a union, so the first clip replaces the starting value.
    for (const auto& clip : counting.clips)
        painted = painted.getUnion(clip);
    // The area holds the swatch of the old pointer, x 60 to 90 and y 20 to 50, and that of the new
    // one, x 130 to 160 and y 40 to 70.
    EXPECT_TRUE(painted.contains(juce::Rectangle<int>(10, 10, 150, 100))) << painted.toString();
    view.frame->setCurrentTool(nullptr);
}

//==============================================================================
TEST_F(EyeDropper, ClickToolReportsAClickWithTheShiftState)
{
    ToolCanvas view;
    RecordingClickOwner owner;
    SxClickTool tool("clickTool", {}, {}, {}, &owner);
    view.frame->setCurrentTool(&tool);

    view.pointers->click(0, view.canvas(), { 30, 40 });
    view.pointers->press(0, view.canvas(), { 150, 60 });
    view.releaseWithShift({ 150, 60 });

    ASSERT_EQ(owner.clicks.size(), 2u);
    EXPECT_FLOAT_EQ(owner.clicks[0].point.x, 30.0f);
    EXPECT_FLOAT_EQ(owner.clicks[0].point.y, 40.0f);
    EXPECT_FLOAT_EQ(owner.clicks[0].point.weight, 1.0f);
    EXPECT_FALSE(owner.clicks[0].shift);
    EXPECT_FLOAT_EQ(owner.clicks[1].point.x, 150.0f);
    EXPECT_TRUE(owner.clicks[1].shift);
    view.frame->setCurrentTool(nullptr);
}

TEST_F(EyeDropper, ClickToolCountsNeitherReleaseOfAPinchAndTheNextPressClicksAgain)
{
    // Either finger may be lifted first. Each round builds a new view, so the zoom of one pinch
    // does not carry over into the next.
    for (const bool secondFingerFirst : { true, false })
    {
        SCOPED_TRACE(secondFingerFirst);
        ToolCanvas view(5);
        RecordingClickOwner owner;
        SxClickTool tool("clickTool", {}, {}, {}, &owner);
        view.frame->setCurrentTool(&tool);

        view.pointers->press(0, view.canvas(), { 60, 50 });
        view.pointers->press(1, view.canvas(), { 140, 50 });
        // Moving the first finger from 60 to 40 widens the gap from 80 to 100 view points, which
        // makes it a pinch.
        view.pointers->drag(0, view.canvas(), { 40, 50 });
        const int first = secondFingerFirst ? 1 : 0;
        // Each finger is released where it last was: the second at 140, where it never moved, the
        // first at 40.
        view.pointers->release(first, view.canvas(), { first == 1 ? 140.0f : 40.0f, 50.0f });
        // The gesture must still count as handled with one finger down, or the second release
        // would be reported as a click.
        EXPECT_TRUE(tool.isGestureHandled());
        view.pointers->release(1 - first, view.canvas(), { first == 1 ? 40.0f : 140.0f, 50.0f });
        EXPECT_TRUE(owner.clicks.empty());

        // The pinch zoomed the view: the click maps through the view as it is now.
        view.pointers->click(0, view.canvas(), { 20, 30 });
        // Taken from the view after the pinch, as fixed numbers would have to repeat the zoom
        // arithmetic.
        const auto expected = view.canvas().viewToImagePoint({ 20.0f, 30.0f, 1.0f });
        ASSERT_EQ(owner.clicks.size(), 1u);
        EXPECT_FLOAT_EQ(owner.clicks[0].point.x, expected.x);
        EXPECT_FLOAT_EQ(owner.clicks[0].point.y, expected.y);
        view.frame->setCurrentTool(nullptr);
    }
}
