/*
 * Drives SxBrushTool with synthetic pointer input and checks the mask it edits, the regions it
 * asks the frame to render and its cursor against worked values. In the canvas tests a press, drag
 * or release from CanvasPointers reaches the current tool, which places dabs on the MaskOwner's
 * mask and triggers a render recorded in regionRenders. twoDabs rebuilds the mask a click should
 * leave by calling the dab functions directly. Two stroke tests hold gpuRenderLock from a second
 * thread, so the dabs have to queue with the owner until the lock is free.
 */
#include "imaging/strokes/SxBrushDabs.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "layers/effect/SxBrushLineToolCallback.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/TemporaryHome.h"
#include "imaging/strokes/SxBrush.h"
#include "tools/SxBrushTool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <cstring>
#include <thread>

namespace
{
// The owner of a 400 x 300 mask, dabs a fifth of the stamp width apart
// unless a spacing is forced.
class MaskOwner : public SxBrushLineToolCallback
{
public:
    MaskOwner(uint8_t startValue = 0) : mask(new SxImageAlphaByte(400, 300))
    {
        // Fills the whole mask through row 0, which relies on the rows lying one after another
        // without padding: 400 x 300 = 120000 bytes. sameMask relies on the same layout.
        std::memset(mask->getRowPointer(0), startValue, 400 * 300);
    }
    // Hands out a borrowed pointer; the mask stays owned here. Once a test moves mask away this
    // returns null, which is how the case without a mask is made.
    SxImageAlphaByte* getMaskImage() override { return mask.get(); }
    float getDabSpacing(float width) override { return forcedSpacing >= 0.0f ? forcedSpacing : width / 5.0f; }
    void strokeEnded(SxTool*) override { ++strokesEnded; }

    MaskPtr mask;
    // Negative means not forced. Zero cannot serve as that mark, because it is itself a spacing
    // that a test forces.
    float forcedSpacing = -1.0f;
    // Counts the strokes of all tools that have this owner as their callback, so a paint tool and
    // an eraser add up here.
    int strokesEnded = 0;
};

bool sameMask(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    // The sizes are compared first, so the && keeps memcmp from reading past the end of a smaller
    // mask.
    return a.width == b.width && a.height == b.height
           && std::memcmp(a.getRowPointer(0), b.getRowPointer(0), (size_t) a.width * (size_t) a.height) == 0;
}

// A brush on a real canvas in a real window: a 400 x 300 image shown at
// zoom 1 without offset, so view and image points agree.
struct BrushCanvas
{
    // The mode is cast straight to SxBrushMode, so 0 has to be paint and 1 erase, which is also
    // how twoDabs reads it. maskStart fills the mask before the first dab: stamping shows on 0,
    // erasing shows on 255.
    explicit BrushCanvas(int mode = 0, uint8_t maskStart = 0) : owner(maskStart)
    {
        window = std::make_unique<TestMainWindow>(frame);
        image.reset(new SxImageRgbaBytes(400, 300));
        image->fill(0xff808080u);
        canvas().setImage(image.get());
        canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
        tool = std::make_unique<SxBrushTool>(mode == 0 ? "brushOffTool" : "brushOnTool", juce::Image(), juce::Image(),
                                             juce::Image(), (SxBrushMode) mode);
        tool->callback = &owner;
        frame.setCurrentTool(tool.get());
        pointer = std::make_unique<CanvasPointers>(*window, 500000, 700);
        // Lets messages posted by the setup run before the records are cleared. Otherwise a render
        // caused by the setup could arrive during a test and upset its counts, such as the single
        // render expected after a press.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        frame.clearRecords();
    }
    ~BrushCanvas()
    {
        // The order matters: the frame lets go of the tool while it still exists, then the
        // pointers go, then the window they were built on. Left to the reverse order of
        // declaration, the window would outlive the tool, the owner and the image given to the
        // canvas.
        frame.setCurrentTool(nullptr);
        pointer.reset();
        window.reset();
    }

    GenericAppDocument& canvas() { return frame.getDocument(); }
    // Uses the canvas's own conversion, so an expected dab is placed where the canvas maps the
    // click and not at coordinates copied by hand.
    SxPoint maskPointAt(juce::Point<float> view)
    {
        return canvas().viewToImagePoint(SxPoint(view.x, view.y, 1.0f));
    }

    TemporaryHome home;
    BrushTestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr image;
    MaskOwner owner;
    std::unique_ptr<SxBrushTool> tool;
    std::unique_ptr<CanvasPointers> pointer;
};

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body and not in a helper. It must come before a BrushCanvas, whose constructor opens a window.
#define SKIP_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"

// The mask two dabs leave at one point on a mask of the start value.
MaskPtr twoDabs(uint8_t start, const SxPoint& p, int mode, float strength,
                                                    float pressure, float size = 40.0f)
{
    MaskPtr expected(new SxImageAlphaByte(400, 300));
    std::memset(expected->getRowPointer(0), start, 400 * 300);
    // Cuts the size to whole pixels, as the tool's size setter does.
    SxBrush brush((float) (int) size, 1.0f, strength);
    brush.buildStamp();
    // One dab stands for the press and one for the release, and the second works on what the first
    // left. At strength 0.5 and pressure 1 a stamp has opacity int(0.5 x 255) = 127, and an
    // erasing dab has strength 0.5 x 0.35 = 0.175.
    for (int i = 0; i < 2; ++i)
    {
        if (mode != 0)
            eraseBrushDab(*expected, nullptr, p, brush, strength * 0.35f * pressure);
        else
            stampBrushDab(*expected, nullptr, p, juce::jlimit(0, 255, (int) (strength * 255.0f * pressure)), brush,
                          1.0f);
    }
    return expected;
}
} // namespace

TEST(SxBrushToolRect, UnionTakesTheOtherWholeOnlyFromTheEmptyStart)
{
    // emptyStart is replaced by the first rectangle instead of being joined with it. From then on
    // each side takes the outer value, so the second union gives left 5, top 20, right 30 and
    // bottom 50.
    SxRect r = SxRect::emptyStart;
    unionDirtyRect(r, SxRect(10, 20, 30, 40));
    EXPECT_EQ(r, SxRect(10, 20, 30, 40));
    unionDirtyRect(r, SxRect(5, 25, 20, 50));
    EXPECT_EQ(r, SxRect(5, 20, 30, 50));
    // A zero rectangle is a real rectangle at the origin, not the empty value.
    SxRect zero(0, 0, 0, 0);
    unionDirtyRect(zero, SxRect(10, 10, 20, 20));
    EXPECT_EQ(zero, SxRect(0, 0, 20, 20));
}

TEST(SxBrushToolSetters, EverySetterRebuildsTheBrushAtTheWholeSize)
{
    SxBrushTool tool("brushOffTool", {}, {}, {}, SxBrushMode::paint);
    ASSERT_NE(tool.getBrush(), nullptr);
    EXPECT_FLOAT_EQ(tool.getBrush()->diameter, 40.0f);
    EXPECT_FLOAT_EQ(tool.getBrush()->softness, 1.0f);
    EXPECT_FLOAT_EQ(tool.getBrush()->strength, 0.5f);

    // A setter leaves a newly built brush behind, so the pointer from getBrush has to be fetched
    // again after each one. The size is cut and not rounded, 57.8 to 57, and later setters carry
    // it over.
    auto* before = tool.getBrush();
    tool.setBrushSize(57.8f);
    EXPECT_NE(tool.getBrush(), before);
    EXPECT_FLOAT_EQ(tool.getBrush()->diameter, 57.0f);
    tool.setOpacity(0.3f);
    EXPECT_FLOAT_EQ(tool.getBrush()->strength, 0.3f);
    EXPECT_FLOAT_EQ(tool.getBrush()->diameter, 57.0f);
    tool.setSoftness(0.25f);
    EXPECT_FLOAT_EQ(tool.getBrush()->softness, 0.25f);
    EXPECT_EQ(tool.getBrush()->getStamp(1.0f)->width, 57);

    // Out-of-range values are brought into range; a size below 1 is a 1-px stamp.
    tool.setOpacity(3.0f);
    EXPECT_FLOAT_EQ(tool.getOpacity(), 1.0f);
    // NaN compares false with any limit, so a plain clamp would not catch it. The setter keeps the
    // earlier 0.25.
    tool.setSoftness(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(tool.getSoftness(), 0.25f);
    tool.setBrushSize(0.3f);
    auto* stamp = tool.getBrush()->getStamp(1.0f);
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->width, 1);
    EXPECT_EQ(stamp->height, 1);
}

TEST(SxBrushToolSetters, DabStrengthsFollowThePressureWithoutAFeatherTouchAtFullStrength)
{
    SxBrushTool remove("brushOffTool", {}, {}, {}, SxBrushMode::paint);
    // The opacity is cut to an integer: 127.5 gives 127, half pressure gives 63 and a pressure of
    // 0.002 gives 0.255, so 0. The faint touch has to end at 0 and must not be treated like a
    // mouse without pressure, which paints at full strength.
    EXPECT_EQ(remove.stampOpacityFor(1.0f), 127);
    EXPECT_EQ(remove.stampOpacityFor(0.5f), 63);
    EXPECT_EQ(remove.stampOpacityFor(0.002f), 0);
    EXPECT_EQ(remove.stampOpacityFor(0.0f), 0);
    SxBrushTool restore("brushOnTool", {}, {}, {}, SxBrushMode::erase);
    // Erasing has no integer step: 0.5 x 0.35 x 1 = 0.175 stays a float.
    EXPECT_FLOAT_EQ(restore.eraseStrengthFor(1.0f), 0.175f);
}

TEST(SxBrushToolSetters, ToolWithoutCallbackOrCanvasPaintsNothing)
{
    TemporaryHome home;
    BrushTestFrame frame;
    SxBrushTool tool("brushOffTool", {}, {}, {}, SxBrushMode::paint);
    // Building the event by hand lets this test run without a window. The tool has no callback and
    // was not made the frame's current tool, so its handlers have to give up before they need a
    // mask or a canvas.
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &frame, &frame,
                                 juce::Time(), { 10.0f, 10.0f }, juce::Time(), 1, false);
    tool.documentMouseDown(event);
    tool.documentMouseDrag(event.withNewPosition(juce::Point<float>(80.0f, 80.0f)));
    tool.documentMouseUp(event);
    EXPECT_TRUE(frame.regionRenders.empty());
    // Still the empty value, so not even a first dab was begun.
    EXPECT_EQ(tool.getDirtyRect(), SxRect::emptyStart);
}

//==============================================================================
TEST(SxBrushToolCursor, OutlineCursorIsBuiltAtTwiceItsShownSizeAndDrawnCentred)
{
    SKIP_WITHOUT_DISPLAY();
    BrushCanvas b;
    b.tool->setBrushSize(120.0f);
    ASSERT_NE(b.tool->getCursorRaster(), nullptr);
    // D = 2 x int(0.85 x 120) = 204 at zoom 1.
    EXPECT_EQ(b.tool->getCursorRaster()->width, 204);
    EXPECT_EQ(b.tool->getCursorImage().getWidth(), 204);

    // updateCursor follows each zoom change so that the raster is built for the new zoom: 2 x
    // int(0.85 x 120 x 0.5) = 102.
    b.canvas().setZoomAndOffsets(0.5f, 0.0f, 0.0f);
    b.tool->updateCursor();
    EXPECT_EQ(b.tool->getCursorRaster()->width, 102);
    b.canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
    b.tool->updateCursor();

    b.pointer->move(0, b.canvas(), { 200.0f, 150.0f });
    EXPECT_EQ(b.tool->getPointerPosition().x, 200.0f);
    juce::Image picture(juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
    {
        juce::Graphics g(picture);
        b.tool->drawBrushCursor(g, SxRect(0, 0, 399, 299));
    }
    // The box starts inverted, so a picture in which nothing was drawn fails the checks below.
    int left = 400, right = -1, top = 300, bottom = -1;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (picture.getPixelAt(x, y).getAlpha() > 0)
            {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // Drawn into the 102 x 102 square centred on the pointer.
    EXPECT_GE(left, 149);
    EXPECT_LE(right, 251);
    // The outline may stop up to 3 px inside the square, 149 + 3 = 152 and 251 - 3 = 248. Without
    // these two checks a tiny ring at the pointer would pass as well.
    EXPECT_LE(left, 152);
    EXPECT_GE(right, 248);
    EXPECT_GE(top, 99);
    EXPECT_LE(bottom, 201);
}

TEST(SxBrushToolCursor, StampCursorIsWhereTheStampIsStrongAndGreyAtItsEdge)
{
    SKIP_WITHOUT_DISPLAY();
    BrushCanvas b;
    b.tool->outlineCursor = false;
    b.tool->setBrushSize(15.0f);
    auto* raster = b.tool->getCursorRaster();
    ASSERT_NE(raster, nullptr);
    // The raster is built at twice the shown size here too, so a 15 px brush is compared with a
    // stamp of 30.
    SxBrush reference(30.0f, 1.0f, 0.5f);
    reference.buildStamp();
    ASSERT_EQ(raster->width, reference.stamp->width);
    int white = 0, grey = 0;
    for (int y = 0; y < raster->height; ++y)
        for (int x = 0; x < raster->width; ++x)
        {
            const uint8_t stampValue = reference.stamp->getValue(x, y);
            uint8_t px[4];
            raster->getPixelBytes(px, x, y);
            // Byte 0 carries the stamp value unchanged, while bytes 1 and 3 carry 255 where that
            // value is above 55 and 150 otherwise. A value of exactly 55 counts as the grey edge.
            ASSERT_EQ(px[0], stampValue) << x << "," << y;
            const uint8_t expectedGrey = stampValue > 55 ? 255 : 150;
            ASSERT_EQ(px[1], expectedGrey);
            ASSERT_EQ(px[3], expectedGrey);
            (expectedGrey == 255 ? white : grey)++;
        }
    // Both kinds have to occur, or the loop would have tested just one side of the threshold.
    EXPECT_GT(white, 0);
    EXPECT_GT(grey, 0);
}

TEST(SxBrushToolCursor, EnteringHidesTheSystemCursorAndLeavingForgetsThePointer)
{
    SKIP_WITHOUT_DISPLAY();
    BrushCanvas b;
    // Starts off the canvas, so that the next move really enters it.
    b.pointer->move(0, b.frame, { 900.0f, 20.0f });
    b.pointer->move(0, b.canvas(), { 100.0f, 100.0f });
    EXPECT_EQ(b.canvas().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor));
    EXPECT_EQ(b.tool->getPointerPosition().x, 100.0f);

    b.pointer->move(0, b.frame, { 900.0f, 20.0f });
    // -1000 on both axes is the parked position, well outside the 400 x 300 canvas.
    EXPECT_EQ(b.tool->getPointerPosition().x, -1000.0f);
    EXPECT_EQ(b.tool->getPointerPosition().y, -1000.0f);
    EXPECT_EQ(b.canvas().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST(SxBrushToolCursor, ZoomRelativeBrushIsRebuiltAtThePressForTheZoom)
{
    SKIP_WITHOUT_DISPLAY();
    BrushCanvas b;
    b.tool->zoomRelativeSize = true;
    b.tool->setBrushSize(100.0f);
    // The zoom changes after the size was set and only the press follows, so it is the press that
    // has to rebuild the brush. 100 / 2 = 50 image pixels still cover 100 pixels on screen.
    b.canvas().setZoomAndOffsets(2.0f, 0.0f, 0.0f);
    b.pointer->press(0, b.canvas(), { 100.0f, 100.0f }, 0.0f);
    EXPECT_FLOAT_EQ(b.tool->getBrush()->diameter, 50.0f);
    b.pointer->release(0, b.canvas(), { 100.0f, 100.0f }, 0.0f);
}

//==============================================================================
struct DabCase
{
    const char* name;
    int mode;
    uint8_t maskStart;
    // Index of the pointer to use: the cases send mouse input through 0 and pen input through 1.
    int source;
    float pressure;      // as the event reports it
    float paintPressure; // as the dab should use it
};

class SxBrushToolDabs : public ::testing::TestWithParam<DabCase>
{
};

TEST_P(SxBrushToolDabs, ClickPlacesTwoDabsAtOnePointWithThePressure)
{
    SKIP_WITHOUT_DISPLAY();
    const auto& c = GetParam();
    BrushCanvas b(c.mode, c.maskStart);
    const juce::Point<float> at { 120.0f, 90.0f };
    b.pointer->press(c.source, b.canvas(), at, c.pressure);
    const auto p = b.maskPointAt(at);
    // The press places the first dab and renders it at once; the release at the same point adds
    // the second dab and the second render.
    ASSERT_EQ(b.frame.regionRenders.size(), 1u);
    EXPECT_EQ(b.tool->getDirtyRect(), b.tool->dabRectangle(p)) << "starts from the first dab, not the empty value";
    b.pointer->release(c.source, b.canvas(), at, c.pressure);
    EXPECT_EQ(b.frame.regionRenders.size(), 2u);
    EXPECT_EQ(b.owner.strokesEnded, 1);

    // Built from paintPressure, not from the reported pressure. For the plain mouse the two
    // differ, 0 against 1. For the faint pen both stamps have opacity 0, so the mask has to stay
    // exactly as it started.
    const auto expected = twoDabs(c.maskStart, p, c.mode, 0.5f, c.paintPressure);
    EXPECT_TRUE(sameMask(*b.owner.mask, *expected));
}

INSTANTIATE_TEST_SUITE_P(
    Dabs, SxBrushToolDabs,
    ::testing::Values(DabCase { "RemoveWithPlainMouse", 0, 0, 0, 0.0f, 1.0f },
                      DabCase { "RestoreWithPlainMouse", 1, 255, 0, 0.0f, 1.0f },
                      DabCase { "RemoveWithHalfPen", 0, 0, 1, 0.5f, 0.5f },
                      DabCase { "RemoveWithFeatherPen", 0, 0, 1, 0.002f, 0.002f },
                      DabCase { "RestoreWithHalfPen", 1, 255, 1, 0.5f, 0.5f }),
    [](const ::testing::TestParamInfo<DabCase>& info) { return std::string(info.param.name); });

TEST(SxBrushToolDabsExtra, PlainMousePaintsAndAFeatherTouchPaintsNothing)
{
    SKIP_WITHOUT_DISPLAY();
    {
        BrushCanvas b(0, 0);
        b.pointer->press(0, b.canvas(), { 50.0f, 50.0f }, 0.0f);
        EXPECT_GT(b.owner.mask->getValue(50, 50), 0) << "a mouse without pressure paints at pressure 1";
        b.pointer->release(0, b.canvas(), { 50.0f, 50.0f }, 0.0f);
    }
    {
        // A new canvas with a fresh mask, so that the dab the mouse left at this same point cannot
        // be mistaken for one by the pen.
        BrushCanvas b(0, 0);
        b.pointer->press(1, b.canvas(), { 50.0f, 50.0f }, 0.002f);
        b.pointer->release(1, b.canvas(), { 50.0f, 50.0f }, 0.002f);
        EXPECT_EQ(b.owner.mask->getValue(50, 50), 0);
    }
}

//==============================================================================
TEST(SxBrushToolStroke, ShortMovesAccumulateAndEachDragRendersItsOwnSegment)
{
    SKIP_WITHOUT_DISPLAY();
    BrushCanvas b;
    // Stamp 40 wide: dabs 8 px apart, dab rectangles +- 21.
    b.pointer->press(0, b.canvas(), { 100.0f, 100.0f }, 0.0f);
    ASSERT_EQ(b.frame.regionRenders.size(), 1u);
    EXPECT_EQ(b.frame.regionRenders[0], SxRect(79, 79, 121, 121));

    b.pointer->drag(0, b.canvas(), { 105.0f, 100.0f }, 0.0f);
    EXPECT_EQ(b.frame.regionRenders.size(), 1u) << "5 px is below the spacing";
    // The last point stays at 100 so that short moves add up: the next drag is measured from here,
    // and 109 - 100 = 9 passes the spacing of 8.
    EXPECT_EQ(b.tool->getLastPoint().x, 100.0f);

    b.pointer->drag(0, b.canvas(), { 109.0f, 100.0f }, 0.0f);
    ASSERT_EQ(b.frame.regionRenders.size(), 2u);
    // One dab at 108; the segment starts as the dab rectangle of 109.
    EXPECT_EQ(b.frame.regionRenders[1], SxRect(87, 79, 130, 121));
    // The dab fell at 108, but the next distance counts from 109. The following dabs therefore lie
    // at 117, 125 and so on, not at 116.
    EXPECT_EQ(b.tool->getLastPoint().x, 109.0f) << "the remainder is dropped";

    b.pointer->drag(0, b.canvas(), { 150.0f, 100.0f }, 0.0f);
    ASSERT_EQ(b.frame.regionRenders.size(), 3u);
    // Five dabs at 117 ... 149; the segment reaches 150 + 21.
    EXPECT_EQ(b.frame.regionRenders[2], SxRect(96, 79, 171, 121));
    // The tool's own rectangle spans the whole stroke, the union of the three renders, while each
    // render received just its own segment.
    EXPECT_EQ(b.tool->getDirtyRect(), SxRect(79, 79, 171, 121));

    b.pointer->release(0, b.canvas(), { 150.0f, 100.0f }, 0.0f);
    EXPECT_EQ(b.frame.regionRenders.size(), 3u) << "a drawn stroke places no release dab";
    EXPECT_EQ(b.owner.strokesEnded, 1);
    EXPECT_GT(b.owner.mask->getValue(130, 100), 0);
    EXPECT_EQ(b.owner.mask->getValue(200, 100), 0);
}

TEST(SxBrushToolStroke, ZeroSpacingPlacesOneDabPerEvent)
{
    SKIP_WITHOUT_DISPLAY();
    BrushCanvas b;
    // With a spacing of 0 a walk along the segment would never advance, so this is a case of its
    // own: the drag places a single dab at its end, covering 160 - 21 = 139 to 181. The point at
    // 130 lies between that and the first dab, which ends at 121.
    b.owner.forcedSpacing = 0.0f;
    b.pointer->press(0, b.canvas(), { 100.0f, 100.0f }, 0.0f);
    b.pointer->drag(0, b.canvas(), { 160.0f, 100.0f }, 0.0f);
    ASSERT_EQ(b.frame.regionRenders.size(), 2u);
    EXPECT_EQ(b.frame.regionRenders[1], SxRect(139, 79, 181, 121));
    EXPECT_EQ(b.owner.mask->getValue(130, 100), 0) << "nothing between the two dabs";
    b.pointer->release(0, b.canvas(), { 160.0f, 100.0f }, 0.0f);
}

namespace
{
    // A stamping stroke, then an erasing stroke across its end (the order
    // shows in the mask), then a stamping stroke elsewhere.
    void paintThreeStrokes(BrushCanvas& b, SxBrushTool& eraser, const std::function<void()>& afterTwo)
    {
        // Gives 7 dabs: the press at 100, then 108, 116 and so on up to 148.
        b.pointer->press(0, b.canvas(), { 100.0f, 100.0f }, 0.0f);
        b.pointer->drag(0, b.canvas(), { 150.0f, 100.0f }, 0.0f);
        b.pointer->release(0, b.canvas(), { 150.0f, 100.0f }, 0.0f);

        // The tool changes while dabs of the first stroke may still be waiting. The queue belongs
        // to the shared owner, so it has to keep the dabs of both tools in one order.
        b.frame.setCurrentTool(&eraser);
        b.pointer->pause(800);
        b.pointer->press(0, b.canvas(), { 140.0f, 80.0f }, 0.0f);
        b.pointer->drag(0, b.canvas(), { 140.0f, 120.0f }, 0.0f);
        b.pointer->release(0, b.canvas(), { 140.0f, 120.0f }, 0.0f);
        b.frame.setCurrentTool(b.tool.get());

        // Runs between the second and the third stroke. A test that lets go of the lock here makes
        // the third press the first event able to place the waiting dabs.
        afterTwo();
        b.pointer->pause(800);
        b.pointer->press(0, b.canvas(), { 250.0f, 200.0f }, 0.0f);
        b.pointer->drag(0, b.canvas(), { 300.0f, 200.0f }, 0.0f);
        b.pointer->release(0, b.canvas(), { 300.0f, 200.0f }, 0.0f);
    }

    std::unique_ptr<SxBrushTool> makeEraser(BrushCanvas& b)
    {
        auto eraser = std::make_unique<SxBrushTool>("brushOnTool", juce::Image(), juce::Image(), juce::Image(), SxBrushMode::erase);
        eraser->setOpacity(1.0f);
        // Shares the mask, the waiting dabs and the stroke count with the paint tool.
        eraser->callback = &b.owner;
        return eraser;
    }
}

TEST(SxBrushToolStroke, MaskEditsWaitWhileARenderHoldsTheLockAndLandInOrderBeforeTheNextDabs)
{
    SKIP_WITHOUT_DISPLAY();
    // The same strokes with the lock free all along.
    BrushCanvas expected;
    auto expectedEraser = makeEraser(expected);
    paintThreeStrokes(expected, *expectedEraser, [] {});

    BrushCanvas b;
    auto eraser = makeEraser(b);
    std::atomic<bool> held { false }, done { false };
    // Plays the part of a render. The lock has to be taken on another thread, because a JUCE
    // critical section can be entered again by the thread that already holds it and would not hold
    // back the strokes.
    std::thread render([&] {
        const juce::ScopedLock lock(gpuRenderLock);
        held = true;
        while (! done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Waits until the lock is really held; otherwise the first dabs could reach the mask before
    // the thread has started.
    while (! held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    size_t waitingWhileHeld = 0;
    bool untouchedWhileHeld = false, noRenderWhileHeld = false;
    paintThreeStrokes(b, *eraser, [&] {
        // The values are stored here and checked after the join, so the thread is ended whatever
        // they turn out to be.
        waitingWhileHeld = b.owner.getWaitingDabs().size();
        untouchedWhileHeld = b.owner.mask->getValue(100, 100) == 0 && b.owner.mask->getValue(120, 100) == 0;
        noRenderWhileHeld = b.frame.regionRenders.empty();
        // The join has to finish before the third stroke, as it guarantees that the lock is free
        // by then.
        done = true;
        render.join();
    });

    // The first stroke queues 7 dabs and the erasing one 6, from 80 to 120 in steps of 8, which
    // makes 13.
    EXPECT_GT(waitingWhileHeld, 10u);
    EXPECT_TRUE(untouchedWhileHeld) << "the mask changed while the render held it";
    EXPECT_TRUE(noRenderWhileHeld);
    EXPECT_TRUE(b.owner.getWaitingDabs().isEmpty());
    EXPECT_TRUE(sameMask(*b.owner.mask, *expected.owner.mask)) << "the waiting dabs did not land as painted";
    EXPECT_GT(b.owner.mask->getValue(120, 100), 0);
    EXPECT_EQ(b.owner.strokesEnded, 3);
    // The first render after the lock came free covers the waiting dabs too.
    ASSERT_FALSE(b.frame.regionRenders.empty());
    const SxRect& first = b.frame.regionRenders.front();
    // Each edge is a stroke point with the dab reach of 21: 100 - 21 and 80 - 21 come from the
    // waiting strokes, 250 + 21 and 200 + 21 from the third press.
    EXPECT_LE(first.left, 79.0f);
    EXPECT_LE(first.top, 59.0f);
    EXPECT_GE(first.right, 271.0f);
    EXPECT_GE(first.bottom, 221.0f);
}

TEST(SxBrushToolStroke, WaitingDabsKeepTheBrushTheyWereMadeWithAndGoWithoutAMask)
{
    SKIP_WITHOUT_DISPLAY();
    BrushCanvas b;
    std::atomic<bool> held { false }, done { false };
    std::thread render([&] {
        const juce::ScopedLock lock(gpuRenderLock);
        held = true;
        while (! done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (! held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    b.pointer->click(0, b.canvas(), { 100.0f, 100.0f });
    // A smaller brush chosen while the dab waits does not shrink it.
    b.tool->setBrushSize(4.0f);
    done = true;
    render.join();

    // Returns the area in which dabs landed, 100 - 21 to 100 + 21, which fits the 40 px brush of
    // the click and not the later one of 4 px. The lock was freed by the join above.
    EXPECT_EQ(b.owner.placeWaitingDabs(), SxRect(79, 79, 121, 121));
    // 115 is 15 px from the centre: inside a radius of 20 but outside a radius of 2.
    EXPECT_GT(b.owner.mask->getValue(115, 100), 0) << "the dab was placed with the later, smaller brush";

    // Without a mask the waiting dabs go.
    b.owner.getWaitingDabs().add({ 10.0f, 10.0f }, SxWaitingMaskDabs::DabEffect::stamp, 255.0f,
                                 std::make_shared<SxBrush>(8.0f, 1.0f, 1.0f), SxRect(5, 5, 15, 15));
    MaskPtr kept = std::move(b.owner.mask);
    // The queue is emptied although nothing was placed, so these dabs cannot land on a mask that
    // arrives later.
    EXPECT_EQ(b.owner.placeWaitingDabs(), SxRect::emptyStart);
    EXPECT_TRUE(b.owner.getWaitingDabs().isEmpty());
    b.owner.mask = std::move(kept);
}

TEST(SxBrushToolStroke, MaskOverlayIsDrawnRedWhileTheButtonIsDownUnlessHidden)
{
    SKIP_WITHOUT_DISPLAY();
    BrushCanvas b;
    // With the mask full, the overlay is expected at (300, 250) too, far from the press at (100,
    // 100): it shows the whole mask and not just the fresh dab.
    std::memset(b.owner.mask->getRowPointer(0), 255, 400 * 300);
    // Paints onto a new transparent picture each time, so an alpha of 0 means that this very call
    // drew nothing there.
    auto redAt = [&b](int x, int y) {
        juce::Image picture(juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
        juce::Graphics g(picture);
        b.tool->paintOver(g, SxRect(0, 0, 399, 299));
        return picture.getPixelAt(x, y);
    };
    EXPECT_EQ(redAt(300, 250).getAlpha(), 0) << "no overlay before a press";
    b.pointer->press(0, b.canvas(), { 100.0f, 100.0f }, 0.0f);
    const auto red = redAt(300, 250);
    EXPECT_EQ(red.getAlpha(), 255);
    EXPECT_EQ(red.getRed(), 255);
    EXPECT_EQ(red.getGreen(), 0);
    b.tool->hideMaskOverlay = true;
    EXPECT_EQ(redAt(300, 250).getAlpha(), 0);
    b.pointer->release(0, b.canvas(), { 100.0f, 100.0f }, 0.0f);
}
