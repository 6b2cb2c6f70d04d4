/*
 * Exercises the line brush through pointer events on a real canvas, through scripted begin, extend
 * and end calls, and through hand-built mouse events. The tool reports dabs and finished point
 * lists to a StrokeRecorder, while the frame records the region renders asked for; the tests
 * compare both with positions worked out from the spacing. LineCanvas holds window, image, tool
 * and owner together and clears the frame's records once set up, so the renders a test counts
 * begin with its own gestures. The set-up tests use the tool without a canvas.
 */
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxBrush.h"
#include "layers/effect/SxBrushLineToolCallback.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/TemporaryHome.h"
#include "tools/SxBrushLineTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace brushLineToolTest
{
struct Segment
{
    SxPoint newPoint, previousPoint;
    bool erasing = false;
};

// The owner the tool reports to: keeps every dab and every finished list.
class StrokeRecorder : public SxBrushLineToolCallback
{
public:
    void drawLineSegment(SxTool*, const SxPoint& p, const SxPoint& previous, SxBrush* brush, bool erasing) override
    {
        segments.push_back({ p, previous, erasing });
        brushes.push_back(brush);
    }
    void strokeCompleted(SxTool*, const SxPointList& points) override { completed.push_back(points); }
    bool wantsStrokeRender() override { return wantsRender; }
    void paintOverlay(SxTool*, juce::Graphics&, SxCanvasView* canvas) override
    {
        ++overlays;
        overlayCanvas = canvas;
    }

    std::vector<Segment> segments;
    std::vector<SxBrush*> brushes;
    std::vector<SxPointList> completed;
    bool wantsRender = true;
    int overlays = 0;
    SxCanvasView* overlayCanvas = nullptr;
};

// A line brush on a real canvas in a real window: a 400 x 300 image at zoom 1
// without offset, so view and image points agree; the stamp is 40 px wide,
// so dabs lie 8 px apart and a dab's rectangle reaches 23 px out.
struct LineCanvas
{
    explicit LineCanvas(int mode = 0)
    {
        window = std::make_unique<TestMainWindow>(frame);
        image.reset(new SxImageRgbaBytes(400, 300));
        image->fill(0xff808080u);
        canvas().setImage(image.get());
        canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
        tool = std::make_unique<SxBrushLineTool>(mode == 0 ? "brushOnTool" : "brushOffTool", juce::Image(),
                                                 juce::Image(), juce::Image(), (SxBrushMode) mode);
        tool->lineCallback = &owner;
        frame.setCurrentTool(tool.get());
        pointer = std::make_unique<CanvasPointers>(*window, 600000, 700);
        // Handles what the set-up posted for 10 ms before the records are cleared, so that late
        // set-up renders are not counted as a gesture's.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        frame.clearRecords();
    }
    // Left to themselves, members go in reverse order of declaration, so tool and image would be
    // freed ahead of the window. Letting go of the tool and closing the window here means that
    // both are still alive while the window goes.
    ~LineCanvas()
    {
        frame.setCurrentTool(nullptr);
        pointer.reset();
        window.reset();
    }

    GenericAppDocument& canvas() { return frame.getDocument(); }

    TemporaryHome home;
    BrushTestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr image;
    StrokeRecorder owner;
    std::unique_ptr<SxBrushLineTool> tool;
    std::unique_ptr<CanvasPointers> pointer;
};

// GTEST_SKIP returns from the function it stands in, so the macro has to sit in the test body
// itself, ahead of any LineCanvas, whose constructor builds a real window.
#define SKIP_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"

// Half the 40 px stamp is 20 and the rectangle reaches 3 px further, so a dab at (100, 100) covers
// 77 to 123 both ways.
SxRect dabRect(float x, float y) { return { x - 23.0f, y - 23.0f, x + 23.0f, y + 23.0f }; }

struct ReportCase
{
    const char* name;
    std::function<void(LineCanvas&)> drive;
    // Expected dabs as (x, y, previous x, previous y); a one-element list of
    // strokes holds the expected points, none means no stroke completed.
    std::vector<std::array<float, 4>> dabs;
    std::vector<std::vector<std::array<float, 2>>> strokes;
    float firstWeight = 1.0f;
};

// Gives the dabs for a drag from 100 to 210: one at 100, twelve from 108 to 196 and one at 204,
// fourteen in all. The last 6 px are shorter than the spacing and add none.
std::vector<std::array<float, 4>> dragDabs()
{
    std::vector<std::array<float, 4>> dabs { { 100, 100, 100, 100 } };
    for (float x = 108.0f; x <= 196.0f; x += 8.0f)
        dabs.push_back({ x, 100, x - 8.0f, 100 });
    dabs.push_back({ 204, 100, 196, 100 });   // the 4 px left over, plus 6
    return dabs;
}

std::vector<std::array<float, 2>> pointsOf(const std::vector<std::array<float, 4>>& dabs)
{
    std::vector<std::array<float, 2>> points;
    for (const auto& d : dabs)
        points.push_back({ d[0], d[1] });
    return points;
}

class SxBrushLineToolReports : public ::testing::TestWithParam<ReportCase>
{
};
} // namespace brushLineToolTest

using namespace brushLineToolTest;

TEST_P(SxBrushLineToolReports, PointerAndScriptedStrokesReportTheirDabsAndTheirList)
{
    SKIP_WITHOUT_DISPLAY();
    const auto& c = GetParam();
    LineCanvas l;
    c.drive(l);

    ASSERT_EQ(l.owner.segments.size(), c.dabs.size());
    for (size_t i = 0; i < c.dabs.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& s = l.owner.segments[i];
        EXPECT_FLOAT_EQ(s.newPoint.x, c.dabs[i][0]);
        EXPECT_FLOAT_EQ(s.newPoint.y, c.dabs[i][1]);
        EXPECT_FLOAT_EQ(s.previousPoint.x, c.dabs[i][2]);
        EXPECT_FLOAT_EQ(s.previousPoint.y, c.dabs[i][3]);
        EXPECT_FALSE(s.erasing);
        EXPECT_EQ(l.owner.brushes[i], l.tool->getBrush());
    }
    if (! c.dabs.empty())
    {
        EXPECT_FLOAT_EQ(l.owner.segments[0].newPoint.weight, c.firstWeight);
    }

    ASSERT_EQ(l.owner.completed.size(), c.strokes.size());
    // No case expects more than one stroke, so comparing the first list covers them.
    if (! c.strokes.empty())
    {
        const auto& list = l.owner.completed[0];
        ASSERT_EQ(list.size(), c.strokes[0].size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_FLOAT_EQ(list[i].x, c.strokes[0][i][0]) << i;
            EXPECT_FLOAT_EQ(list[i].y, c.strokes[0][i][1]) << i;
        }
    }
    EXPECT_FALSE(l.tool->isStrokeStarted());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SxBrushLineToolReports,
    ::testing::Values(
        ReportCase { "ClickIsOneDotAtTheRelease",
                     [](LineCanvas& l) {
                         l.pointer->press(0, l.canvas(), { 120.0f, 90.0f });
                         l.pointer->release(0, l.canvas(), { 120.0f, 90.0f });
                     },
                     { { 120, 90, 120, 90 } }, { { { 120, 90 } } } },
        ReportCase { "DragDrawsTheFirstDabAtThePressAndCarriesTheRemainder",
                     [](LineCanvas& l) {
                         // The drags stop at 110, 200 and 210, off the 8 px grid that starts at
                         // 100, so the dabs only fit if each drag continues from the last dab and
                         // not from the last pointer position.
                         l.pointer->press(0, l.canvas(), { 100.0f, 100.0f });
                         l.pointer->drag(0, l.canvas(), { 110.0f, 100.0f });
                         l.pointer->drag(0, l.canvas(), { 200.0f, 100.0f });
                         l.pointer->drag(0, l.canvas(), { 210.0f, 100.0f });
                         l.pointer->release(0, l.canvas(), { 210.0f, 100.0f });
                     },
                     dragDabs(), { pointsOf(dragDabs()) } },
        ReportCase { "WiggleShorterThanTheSpacingIsOneDotAsHeavyAsTheStrongestPressure",
                     [](LineCanvas& l) {
                         // The path is about 3.2 px and then 4.5 px, 7.6 px in all and so under
                         // the 8 px spacing. The dot lands at the last point, while its weight is
                         // the 0.9 of the middle event, not the 0.5 of the release.
                         l.pointer->press(1, l.canvas(), { 150.0f, 150.0f }, 0.3f);
                         l.pointer->drag(1, l.canvas(), { 153.0f, 151.0f }, 0.9f);
                         l.pointer->drag(1, l.canvas(), { 149.0f, 153.0f }, 0.5f);
                         l.pointer->release(1, l.canvas(), { 149.0f, 153.0f }, 0.5f);
                     },
                     { { 149, 153, 149, 153 } }, { { { 149, 153 } } }, 0.9f },
        ReportCase { "BeginThenEndIsOneDot",
                     [](LineCanvas& l) {
                         l.tool->beginStroke(60, 70);
                         EXPECT_TRUE(l.tool->isStrokeStarted());
                         l.tool->endStroke(60, 70);
                     },
                     { { 60, 70, 60, 70 } }, { { { 60, 70 } } } },
        ReportCase { "ScriptedStrokeDabsASpacingApartFromTheBegin",
                     [](LineCanvas& l) {
                         // 20 px hold two full spacings, giving dabs at 58 and 66; the 4 px left
                         // at the end draw nothing.
                         l.tool->beginStroke(50, 50);
                         l.tool->extendStroke(70, 50);
                         l.tool->endStroke(70, 50);
                     },
                     { { 50, 50, 50, 50 }, { 58, 50, 50, 50 }, { 66, 50, 58, 50 } },
                     { { { 50, 50 }, { 58, 50 }, { 66, 50 } } } },
        ReportCase { "TwoPointersReportNothing",
                     [](LineCanvas& l) {
                         // Pointer 0 is down alone before pointer 1 joins, so the empty lists also
                         // mean that a press by itself reports no dab; the dab waits for a drag or
                         // release.
                         l.pointer->press(0, l.canvas(), { 100.0f, 100.0f });
                         l.pointer->press(1, l.canvas(), { 200.0f, 200.0f }, 0.5f);
                         l.pointer->drag(0, l.canvas(), { 140.0f, 100.0f });
                         l.pointer->drag(1, l.canvas(), { 240.0f, 200.0f }, 0.5f);
                         l.pointer->release(0, l.canvas(), { 140.0f, 100.0f });
                         l.pointer->release(1, l.canvas(), { 240.0f, 200.0f }, 0.5f);
                     },
                     {}, {} }),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST(SxBrushLineToolRender, EveryPointerEventAsksForExactlyItsRegion)
{
    SKIP_WITHOUT_DISPLAY();
    LineCanvas l;
    auto renders = [&l] { return l.frame.regionRenders.size(); };

    l.pointer->press(0, l.canvas(), { 100.0f, 100.0f });
    ASSERT_EQ(renders(), 1u);
    EXPECT_EQ(l.frame.regionRenders[0], dabRect(100, 100));

    l.pointer->drag(0, l.canvas(), { 105.0f, 100.0f });
    ASSERT_EQ(renders(), 2u) << "a drag shorter than the spacing still asks";
    EXPECT_EQ(l.frame.regionRenders[1], dabRect(105, 100));

    // The first dab at the press joins the pointer's rectangle.
    l.pointer->drag(0, l.canvas(), { 160.0f, 100.0f });
    ASSERT_EQ(renders(), 3u);
    // 77 is 100 - 23 for the first dab and 183 is 160 + 23 for the pointer.
    EXPECT_EQ(l.frame.regionRenders[2], SxRect(77, 77, 183, 123));

    // Dabs at 108 ... 196 and the pointer at 200.
    l.pointer->drag(0, l.canvas(), { 200.0f, 100.0f });
    ASSERT_EQ(renders(), 4u);
    // 85 is 108 - 23: the rectangle starts at the second dab, though the drag before had already
    // reached 160. On the right, 223 is 200 + 23.
    EXPECT_EQ(l.frame.regionRenders[3], SxRect(85, 77, 223, 123));

    l.pointer->release(0, l.canvas(), { 200.0f, 100.0f });
    ASSERT_EQ(renders(), 5u);
    // The release draws no further dab, as 200 is only 4 px past 196, yet it still asks for the
    // pointer's rectangle.
    EXPECT_EQ(l.frame.regionRenders[4], dabRect(200, 100));
    // The dirty rectangle spans the whole stroke, from 100 - 23 to 200 + 23, and not just the last
    // event.
    EXPECT_EQ(l.tool->getDirtyRect(), SxRect(77, 77, 223, 123));
}

TEST(SxBrushLineToolRender, AnOwnerThatRendersItselfGetsEveryDabButNoRegionRender)
{
    SKIP_WITHOUT_DISPLAY();
    LineCanvas l;
    l.owner.wantsRender = false;
    l.pointer->press(0, l.canvas(), { 100.0f, 100.0f });
    l.pointer->drag(0, l.canvas(), { 150.0f, 100.0f });
    l.pointer->drag(0, l.canvas(), { 200.0f, 100.0f });
    l.pointer->release(0, l.canvas(), { 200.0f, 100.0f });
    // The scripted calls must respect the setting too; from 10 to 60 they dab at 10, 18 and so on
    // to 58, leaving 2 px undrawn.
    l.tool->beginStroke(10, 10);
    l.tool->extendStroke(60, 10);
    l.tool->endStroke(60, 10);

    EXPECT_TRUE(l.frame.regionRenders.empty());
    // 1 first dab + 12 dabs to 196, then 1 + 6 scripted dabs.
    EXPECT_EQ(l.owner.segments.size(), 20u);
    ASSERT_EQ(l.owner.completed.size(), 2u);
    EXPECT_EQ(l.owner.completed[0].size(), 13u);
    EXPECT_EQ(l.owner.completed[1].size(), 7u);
}

TEST(SxBrushLineToolSetUp, DefaultsSpacingAndTheOwnerlessTool)
{
    SxBrushLineTool tool("brushOffTool", {}, {}, {}, SxBrushMode::erase);
    ASSERT_NE(tool.getBrush(), nullptr);
    EXPECT_FLOAT_EQ(tool.getBrushSize(), 40.0f);
    EXPECT_FLOAT_EQ(tool.getOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(tool.getSoftness(), 1.0f);
    EXPECT_EQ(tool.getBrush()->getStamp(1.0f)->width, 40);
    EXPECT_FLOAT_EQ(tool.dabSpacing(), 8.0f) << "a fifth of the stamp without an owner";
    EXPECT_EQ(tool.lineDabRectangle(SxPoint(10, 20)), SxRect(-13, -3, 33, 43));

    // Without an owner a scripted stroke reports nothing and lists its dabs.
    tool.beginStroke(0, 0);
    // 16 px are exactly two spacings, so the dabs lie at 0, 8 and 16, the last on the end point
    // itself.
    tool.extendStroke(16, 0);
    tool.endStroke(16, 0);
    EXPECT_EQ(tool.getPoints().size(), 3u);

    // The owner's spacing counts; one that is no distance falls back to a fifth.
    StrokeRecorder owner;
    tool.lineCallback = &owner;
    // StrokeRecorder leaves getDabSpacing alone, so this is the callback's default: 40 / 5 = 8,
    // and 100 / 5 = 20 after the resize.
    EXPECT_FLOAT_EQ(tool.dabSpacing(), 8.0f);
    tool.setBrushSize(100.0f);
    EXPECT_FLOAT_EQ(tool.dabSpacing(), 20.0f);

    struct ZeroSpacing : StrokeRecorder
    {
        float getDabSpacing(float) override { return value; }
        float value = 0.0f;
    } broken;
    tool.lineCallback = &broken;
    // NaN needs its own round: it compares false with every number, so a test for zero or less
    // alone would let it through.
    for (float bad : { 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        broken.value = bad;
        EXPECT_FLOAT_EQ(tool.dabSpacing(), 20.0f) << bad;
    }
    // The owner still returns NaN from the loop's last round. With the fallback of 20 px the dabs
    // lie at 0, 20 and so on to 100, six in all.
    tool.beginStroke(0, 0);
    tool.extendStroke(100, 0);
    tool.endStroke(100, 0);
    EXPECT_EQ(broken.segments.size(), 6u);
}

TEST(SxBrushLineToolSetUp, APressureThatIsNoFractionWeighsAsAFullPress)
{
    // A plain mouse reports 0, which is no pressure at all; values that are
    // not a number or lie outside 0..1 are not pressures either.
    juce::Component target;
    target.setSize(100, 100);
    for (float reported : { 0.0f, 1.0f, 1.7f, -0.2f, std::numeric_limits<float>::quiet_NaN(), 0.25f })
    {
        SxBrushLineTool tool("brushOnTool", {}, {}, {}, SxBrushMode::paint);
        StrokeRecorder owner;
        tool.lineCallback = &owner;
        // Built by hand to set the pressure directly; with a bare component as target, no window
        // is needed.
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {},
                                     reported, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time(),
                                     { 10.0f, 10.0f }, juce::Time(), 1, false);
        tool.documentMouseDown(event);
        tool.documentMouseUp(event);
        ASSERT_EQ(owner.segments.size(), 1u) << reported;
        // 0.25 is exact in binary, so the equality holds for that value alone; NaN compares false
        // and expects 1.
        EXPECT_FLOAT_EQ(owner.segments[0].newPoint.weight, reported == 0.25f ? 0.25f : 1.0f) << reported;
    }
}

TEST(SxBrushLineToolPainting, TheOwnersOverlayComesFirstAndTheToolErasesInMode1)
{
    SKIP_WITHOUT_DISPLAY();
    LineCanvas l(1);
    // The canvas paints through the tool as well; this call adds one.
    const int overlaysBefore = l.owner.overlays;
    juce::Image picture(juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
    {
        juce::Graphics g(picture);
        l.tool->paintOver(g, SxRect(0, 0, 399, 299));
    }
    EXPECT_EQ(l.owner.overlays, overlaysBefore + 1);
    EXPECT_EQ(l.owner.overlayCanvas, static_cast<SxCanvasView*>(&l.canvas()));

    l.pointer->press(0, l.canvas(), { 30.0f, 30.0f });
    l.pointer->release(0, l.canvas(), { 30.0f, 30.0f });
    ASSERT_EQ(l.owner.segments.size(), 1u);
    // Mode 1 makes the tool an eraser; the cases above run in mode 0 and expect false for each
    // dab.
    EXPECT_TRUE(l.owner.segments[0].erasing);
}
