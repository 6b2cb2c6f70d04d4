// The colour brush on a real canvas: dabs along a drag at the owner's
// spacing, the rectangles it renders, paint and erase, the live preview and
// the stamp cursor.
#include "tools/SxColorBrushTool.h"

#include "imaging/strokes/SxBrush.h"
#include "imaging/strokes/SxBrushDabs.h"
#include "tests/tools/ToolCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace colourbrushtest
{
// A 200 x 200 paint image, transparent unless filled, painted at the canvas's
// own coordinates with dabs every 5 pixels.
class PaintOwner : public SxColorBrushToolCallback
{
public:
    // The image starts filled with the given packed colour, so a test can begin from transparent
    // (0) or from an opaque picture that erasing or overpainting must alter.
    explicit PaintOwner(uint32_t fill = 0) : paint(makeRaster(200, 200, fill)) {}

    SxPoint mapPoint(const SxPoint& point) override
    {
        // Counted before the early return, so a test can tell a tool that dropped a mapped point
        // from one that never asked for the mapping.
        ++mappings;
        // Only x turns into NaN while y stays valid, so the tool has to reject a point with a
        // single bad coordinate.
        if (mapsOutsideNumbers)
            return { std::numeric_limits<float>::quiet_NaN(), point.y, 1.0f };
        return point;
    }
    float getDabSpacing(float stampWidth) override
    {
        // The width is recorded on each call, but the answer does not depend on it: the spacing
        // stays what the test set, which keeps dab positions easy to work out by hand.
        widthsAsked.push_back(stampWidth);
        return spacing;
    }
    // The pointer is borrowed; the owner keeps the raster. A null answer stands for an owner with
    // nothing to paint on.
    SxImageRgbaBytes* getPaintImage() override { return answersImage ? paint.get() : nullptr; }

    RasterPtr paint;
    float spacing = 5.0f;
    bool answersImage = true;
    bool mapsOutsideNumbers = false;
    int mappings = 0;
    std::vector<float> widthsAsked;
};

struct BrushCanvas : toolcanvas::Canvas
{
    // The owner must be connected before the tool becomes current, as any event delivered after
    // use() may already ask it for points, spacing and the image.
    explicit BrushCanvas(bool erase = false, uint32_t fill = 0)
        : owner(fill), tool("colourBrush", {}, {}, {}, erase)
    {
        tool.callback = &owner;
        use(tool);
    }

    // The paint image stamped as the tool should have, with the tool's brush.
    RasterPtr expected(const std::vector<SxPoint>& dabs, uint32_t fill = 0)
    {
        // The reference is built from the tool's colour and brush at the time of this call, so a
        // test has to compare before it changes either of them. Dabs are stamped in list order at
        // full flow on a fresh image, and a repeated point is stamped again. An empty list gives
        // the untouched fill.
        auto image = makeRaster(200, 200, fill);
        for (const auto& p : dabs)
            stampBrushDabRgba(*image, nullptr, p, tool.getColour(), *tool.getBrush(), 1.0f);
        return image;
    }

    bool paintEquals(const SxImageRgbaBytes& other) const
    {
        // Compares the pixels as one block of 200 x 200 x 4 bytes, so both images must have that
        // size and rows without padding between them.
        return std::memcmp(owner.paint->getPixels(), other.getPixels(), (size_t) 200 * 200 * 4) == 0;
    }

    // The four bytes are alpha, red, green, blue, in that order. The pointer looks into the live
    // image, so a later dab shows through a pointer taken earlier.
    const uint8_t* paintPixel(int x, int y) const { return owner.paint->getRow(y) + (size_t) x * 4; }

    // Declared before the tool, so the owner exists when the tool gets its address and is
    // destroyed after the tool that points to it.
    PaintOwner owner;
    SxColorBrushTool tool;
};

// The region expected for one dab of the default brush: half of its 40 pixel stamp is 20, and 3
// more pixels on each side make 23. A dab at (50, 60) gives 27, 37 to 73, 83.
SxRect dabRect(float x, float y) { return { x - 23.0f, y - 23.0f, x + 23.0f, y + 23.0f }; }
//==============================================================================
TEST(SxColorBrushDabs, AClickWithoutMovementStampsAtThePressAndAtTheRelease)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c;
    c.click(50.0f, 60.0f);
    // The point is listed twice, once for the press and once for the release, because a stroke
    // that stamped no movement gets its closing dab on release.
    EXPECT_TRUE(c.paintEquals(*c.expected({ SxPoint(50.0f, 60.0f), SxPoint(50.0f, 60.0f) })));
    ASSERT_EQ(c.frame.renders.size(), 2u);
    for (const auto& render : c.frame.renders)
        EXPECT_TRUE(toolcanvas::sameRect(render.rect, dabRect(50.0f, 60.0f)));
    EXPECT_EQ(c.tool.getDirtyRect(), dabRect(50.0f, 60.0f));
}

TEST(SxColorBrushDabs, AStepShorterThanTheSpacingStampsNothingALongerOneStampsWholeSpacings)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c;
    c.press(50.0f, 60.0f);
    // Four pixels are less than the spacing of 5, so the last point must stay at 50. Were it moved
    // to 54, many short steps would never add up to a dab.
    c.drag(54.0f, 60.0f);
    EXPECT_EQ(c.tool.getLastPoint().x, 50.0f);
    EXPECT_EQ(c.frame.renders.size(), 1u);
    // Guards the back() below, which must not be called on an empty vector.
    ASSERT_FALSE(c.owner.widthsAsked.empty());
    EXPECT_EQ(c.owner.widthsAsked.back(), 40.0f);

    // The distance counts from 50, not from 54: 12 pixels hold two whole spacings, giving dabs at
    // 55 and 60. The last point then becomes the pointer's 62, so the 2 pixels left over are not
    // carried into the next step.
    c.drag(62.0f, 60.0f);
    EXPECT_EQ(c.tool.getLastPoint().x, 62.0f);
    EXPECT_TRUE(c.paintEquals(*c.expected({ SxPoint(50.0f, 60.0f), SxPoint(55.0f, 60.0f), SxPoint(60.0f, 60.0f) })));
    ASSERT_EQ(c.frame.renders.size(), 2u);
    // The pointer's dab rectangle grown by both dabs'.
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders[1].rect, SxRect(32.0f, 37.0f, 85.0f, 83.0f)));

    // Movement was stamped: the release stamps nothing more.
    c.release(62.0f, 60.0f);
    EXPECT_EQ(c.frame.renders.size(), 2u);
    // The dirty rectangle covers the whole stroke, so its left edge is 50 - 23 = 27 from the
    // press, while the drag's own render began at 55 - 23 = 32.
    EXPECT_TRUE(toolcanvas::sameRect(c.tool.getDirtyRect(), SxRect(27.0f, 37.0f, 85.0f, 83.0f)));
}

TEST(SxColorBrushDabs, SpacingsBelowOnePixelOrNotFiniteStampEveryPixel)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    // Each of these values would give an endless loop, a division by zero, far too many dabs or
    // none if used as it is. With a step of one pixel instead, the drag from 50 to 53 adds dabs at
    // 51, 52 and 53.
    for (float spacing : { 0.0f, -3.0f, 0.25f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity() })
    {
        BrushCanvas c;
        c.owner.spacing = spacing;
        c.press(50.0f, 60.0f);
        c.drag(53.0f, 60.0f);
        EXPECT_EQ(c.tool.getLastPoint().x, 53.0f) << spacing;
        EXPECT_TRUE(c.paintEquals(*c.expected({ SxPoint(50.0f, 60.0f), SxPoint(51.0f, 60.0f), SxPoint(52.0f, 60.0f),
                                                SxPoint(53.0f, 60.0f) })))
            << spacing;
        c.release(53.0f, 60.0f);
    }
}

TEST(SxColorBrushDabs, PressureChangesNothing)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    auto paintWith = [](float pressure)
    {
        BrushCanvas c;
        c.press(50.0f, 60.0f, 0, 1, pressure);
        c.drag(70.0f, 60.0f, 0, 1, pressure);
        c.release(70.0f, 60.0f, 0, 1);
        // The pixels are copied because the canvas and its owner end with this lambda.
        RasterPtr copy(new SxImageRgbaBytes(*c.owner.paint));
        return copy;
    };
    const auto light = paintWith(0.2f);
    const auto full = paintWith(1.0f);
    EXPECT_EQ(std::memcmp(light->getPixels(), full->getPixels(), (size_t) 200 * 200 * 4), 0);
    // Two blank images would also compare equal, so this checks that the stroke left paint at (60,
    // 60), halfway along it.
    EXPECT_GT(light->getRow(60)[60 * 4], 0);
}

//==============================================================================
TEST(SxColorBrushColour, TheDefaultColourPaintsOpaqueRedAtTheDabCentre)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c;
    EXPECT_EQ(c.tool.getColour(), packColour(255, 0, 0, 255));
    c.click(100.0f, 100.0f);
    const uint8_t* px = c.paintPixel(100, 100);
    // Alpha need only be positive, since it depends on the default opacity, while the colour bytes
    // must be exact.
    EXPECT_GT(px[0], 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 0);
}

TEST(SxColorBrushColour, AFullStrengthOpaqueDabReplacesThePixelUnderItsCentre)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c(false, packColour(0, 0, 255, 255));
    c.tool.setOpacity(1.0f);
    c.tool.setColour(packColour(0, 200, 0, 255));
    // Checked between press and release, so the result comes from a single dab. At full opacity
    // nothing of the blue below may remain.
    c.press(100.0f, 100.0f);
    const uint8_t* px = c.paintPixel(100, 100);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(px[3], 0);
    c.release(100.0f, 100.0f);
}

TEST(SxColorBrushColour, EraseIgnoresTheColourAndLowersOnlyAlphaNeverBelowZero)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c(true, packColour(10, 20, 30, 255));
    c.tool.setColour(packColour(0, 255, 0, 255));
    c.click(100.0f, 100.0f);
    const uint8_t* px = c.paintPixel(100, 100);
    EXPECT_LT(px[0], 255);
    // Seven clicks in all, with a dab at each press and release, drive alpha down to its floor. A
    // byte that wrapped below zero would show up as a large value here.
    for (int i = 0; i < 6; ++i)
        c.click(100.0f, 100.0f);
    EXPECT_EQ(px[0], 0);
    // The colour bytes survive even at alpha 0, so erasing must not clear or rescale them.
    EXPECT_EQ(px[1], 10);
    EXPECT_EQ(px[2], 20);
    EXPECT_EQ(px[3], 30);
    // Far from the dabs nothing changed.
    EXPECT_EQ(c.paintPixel(10, 10)[0], 255);
}

TEST(SxColorBrushColour, ADabOutsideThePaintImageChangesNothingAndStillRendersItsRegion)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c;
    c.click(500.0f, 400.0f);
    EXPECT_TRUE(c.paintEquals(*c.expected({})));
    // The tool reports the region from the dab's position without clipping it to the paint image,
    // so both dabs of the click render.
    ASSERT_EQ(c.frame.renders.size(), 2u);
    EXPECT_TRUE(toolcanvas::sameRect(c.frame.renders[0].rect, dabRect(500.0f, 400.0f)));
}

TEST(SxColorBrushColour, PointsTheOwnerMapsToNoNumberAreDropped)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c;
    c.owner.mapsOutsideNumbers = true;
    c.dragThrough(50.0f, 60.0f, { { 80.0f, 60.0f } });
    // Proves that the tool did ask for the mapping; without this the two checks below would also
    // pass for a tool that ignored the drag.
    EXPECT_GT(c.owner.mappings, 0);
    EXPECT_TRUE(c.paintEquals(*c.expected({})));
    EXPECT_TRUE(c.frame.renders.empty());

    // A stroke that starts well and then maps to no number stops stamping.
    c.owner.mapsOutsideNumbers = false;
    c.press(50.0f, 60.0f);
    c.owner.mapsOutsideNumbers = true;
    c.drag(80.0f, 60.0f);
    // No movement was stamped, so this release would normally add a closing dab. Its point maps to
    // NaN as well, which leaves the press as the only dab.
    c.release(80.0f, 60.0f);
    EXPECT_TRUE(c.paintEquals(*c.expected({ SxPoint(50.0f, 60.0f) })));
    // The NaN must not be stored as the last point, because any distance measured from it would be
    // NaN too.
    EXPECT_EQ(c.tool.getLastPoint().x, 50.0f);
}

TEST(SxColorBrushColour, WithoutAPaintImageOrACallbackNothingIsStamped)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c;
    c.owner.answersImage = false;
    c.dragThrough(50.0f, 60.0f, { { 80.0f, 60.0f } });
    EXPECT_TRUE(c.paintEquals(*c.expected({})));

    c.owner.answersImage = true;
    c.tool.callback = nullptr;
    // Cleared so that the final check sees just the stroke made without a callback, whatever the
    // stroke before it rendered.
    c.frame.renders.clear();
    c.dragThrough(50.0f, 60.0f, { { 80.0f, 60.0f } });
    EXPECT_TRUE(c.paintEquals(*c.expected({})));
    EXPECT_TRUE(c.frame.renders.empty());
    c.tool.callback = &c.owner;
}

//==============================================================================
TEST(SxColorBrushPreview, ThePaintImageShowsOverTheCanvasOnlyWhileThePointerIsDown)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        bool hide, image, down;
        bool red;
    };
    const Case cases[] = { { "down", false, true, true, true },
                           { "hidden", true, true, true, false },
                           { "no image", false, false, true, false },
                           { "released", false, true, false, false } };
    // A fresh canvas for each case keeps one stroke's paint and flags out of the next.
    for (const Case& k : cases)
    {
        BrushCanvas c;
        c.tool.setOpacity(1.0f);
        c.tool.hidePreview = k.hide;
        c.owner.answersImage = k.image;
        c.press(100.0f, 100.0f);
        // Painted after the press, so the preview's picture follows the dabs.
        c.drag(120.0f, 100.0f);
        if (! k.down)
            c.release(120.0f, 100.0f);
        // At 110 a dab falls from the drag, 10 pixels on from the press, so the sampled colour
        // tests the paint added after the preview first appeared.
        const auto shown = c.shownAt(110.0f, 100.0f);
        EXPECT_EQ(shown.getRed() > 200 && shown.getGreen() < 40, k.red) << k.what;
        if (! k.red)
        {
            // 60 is the canvas's own grey, so nothing of the paint image may be mixed in.
            EXPECT_EQ(shown.getRed(), 60) << k.what;
        }
        // Ends the gesture that the "released" case has already ended, so no canvas is destroyed
        // with the pointer still down.
        if (k.down)
            c.release(120.0f, 100.0f);
    }
}

TEST(SxColorBrushPreview, ThePreviewFollowsEveryStepOfTheStroke)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c;
    c.tool.setOpacity(1.0f);
    c.press(40.0f, 100.0f);
    EXPECT_GT(c.shownAt(40.0f, 100.0f).getRed(), 200);
    // This spot is 110 pixels from the press and not yet painted, which makes the same reading
    // after the drag meaningful.
    EXPECT_EQ(c.shownAt(150.0f, 100.0f).getRed(), 60);
    c.drag(150.0f, 100.0f);
    EXPECT_GT(c.shownAt(150.0f, 100.0f).getRed(), 200);
    c.release(150.0f, 100.0f);

    // What the owner changed between strokes shows with the next one.
    c.owner.paint->setPixel(packColour(0, 0, 255, 255), 180, 150);
    c.press(40.0f, 100.0f);
    // The edited pixel lies 50 pixels below the stroke, beyond the reach of its dabs, so its blue
    // can come only from the owner's change.
    const auto edited = c.shownAt(180.0f, 150.0f);
    EXPECT_EQ(edited.getBlue(), 255);
    EXPECT_EQ(edited.getRed(), 0);
    c.release(40.0f, 100.0f);
}

//==============================================================================
TEST(SxColorBrushCursor, TheCursorIsTheStampAtTheZoomWhiteInsideAndGreyAtTheRim)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    for (float zoom : { 1.0f, 2.0f })
    {
        BrushCanvas c;
        c.document().setZoomAndOffsets(zoom, 0.0f, 0.0f);
        c.tool.setBrushSize(30.0f);
        auto* cursor = c.tool.getCursorRaster();
        ASSERT_NE(cursor, nullptr);
        auto* stamp = c.tool.getBrush()->getStamp(zoom);
        ASSERT_EQ(cursor->width, stamp->width) << zoom;
        ASSERT_EQ(cursor->height, stamp->height) << zoom;
        // The raster grows with the zoom: 30 pixels at zoom 1 and 60 at zoom 2.
        EXPECT_EQ(cursor->width, (int) (30.0f * zoom)) << zoom;
        int white = 0, grey = 0;
        for (int y = 0; y < cursor->height; ++y)
            for (int x = 0; x < cursor->width; ++x)
            {
                const uint8_t* px = cursor->getRow(y) + (size_t) x * 4;
                const uint8_t value = stamp->getRowPointer(y)[x];
                ASSERT_EQ(px[0], value);
                // The stamp's value becomes the alpha and also picks the shade: 26 gives white, 25
                // gives grey 150. Pixels of value 0 are invisible and stay out of both counts.
                const uint8_t expectedGrey = value > 25 ? 255 : 150;
                ASSERT_EQ(px[1], expectedGrey);
                ASSERT_EQ(px[2], expectedGrey);
                ASSERT_EQ(px[3], expectedGrey);
                (value > 25 ? white : grey) += value > 0 ? 1 : 0;
            }
        EXPECT_GT(white, 0) << zoom;
        EXPECT_GT(grey, 0) << zoom;
    }
}

TEST(SxColorBrushCursor, TheSettersRebuildTheBrushAndTheLinkedControlsFollowActivation)
{
    SKIP_TOOL_TEST_WITHOUT_DISPLAY();
    BrushCanvas c;
    juce::Component first, second;
    c.tool.firstCompanion = &first;
    c.tool.secondCompanion = &second;
    c.tool.setBrushSize(20.6f);
    c.tool.setSoftness(0.25f);
    c.tool.setOpacity(0.75f);
    ASSERT_NE(c.tool.getBrush(), nullptr);
    // The brush takes whole diameters, so 20.6 is cut to 20, while getBrushSize() below still
    // returns the 20.6 that was set.
    EXPECT_EQ(c.tool.getBrush()->diameter, 20.0f);
    EXPECT_EQ(c.tool.getBrush()->softness, 0.25f);
    EXPECT_EQ(c.tool.getBrush()->strength, 0.75f);
    // A size that is not a number must leave the earlier one in place.
    c.tool.setBrushSize(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(c.tool.getBrushSize(), 20.6f);

    c.frame.setCurrentTool(nullptr);
    EXPECT_FALSE(first.isEnabled());
    EXPECT_FALSE(second.isEnabled());
    c.use(c.tool);
    EXPECT_TRUE(first.isEnabled());
    EXPECT_TRUE(second.isEnabled());
}
} // namespace colourbrushtest
