/*
 * Drives a drawing surface and the modal box that hosts it through simulated mouse input, then
 * checks three results: the stored strokes, the pixels of a mask owned by the fixture, and the
 * reports sent to an owner. The mask starts all 255 and drawing darkens it in place, so the tests
 * read it directly. Strokes are kept in surface coordinates and scaled to the mask when painted,
 * which lets them be replayed. Used alone, the surface reports each finished stroke; inside the
 * box, the owner hears only when the drawing is applied. A cancel restores the mask.
 */
#include "core/SxImageAlphaByte.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxInputCloseComponent.h"
#include "ui/panels/SxDrawCanvasDialogComponent.h"
#include "ui/panels/SxDrawOnCanvasComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Keeps every report in arrival order. The two lists grow together, so the same index in both
// gives one report's sender and its strokes.
struct RecordingDrawingOwner : SxDrawOnCanvasComponentCallback
{
    void drawingChanged(juce::Component* reporter, const SxDrawnStrokes& strokes) override
    {
        reporters.add(reporter);
        reported.push_back(strokes);
    }
    juce::Array<juce::Component*> reporters;
    std::vector<SxDrawnStrokes> reported;
};

// Builds the undrawn state: 255 is an untouched pixel and a stroke lowers it towards 0. The fill
// treats the pixels as one block of width times height bytes, with no padding between rows.
SxImageAlphaByte whiteMask(int width, int height)
{
    SxImageAlphaByte mask(width, height);
    std::fill(mask.pixels, mask.pixels + (size_t) width * (size_t) height, (uint8_t) 255);
    return mask;
}

bool allWhite(const SxImageAlphaByte& mask)
{
    return std::all_of(mask.pixels, mask.pixels + (size_t) mask.width * (size_t) mask.height,
                       [](uint8_t v) { return v == 255; });
}

// The darkest pixel's place: where a single dab was centred.
juce::Point<int> darkestOf(const SxImageAlphaByte& mask)
{
    const auto* first = mask.pixels;
    // min_element returns the first of equal values, so a tie goes to the topmost row, then the
    // leftmost pixel. An all-white mask therefore gives (0, 0).
    const auto* darkest = std::min_element(first, first + (size_t) mask.width * (size_t) mask.height);
    const auto index = (int) (darkest - first);
    return { index % mask.width, index / mask.width };
}

// Shows the surface alone at 700 by 250, whatever size the mask has, so the constructor's
// arguments set the scale between the two. The surface holds pointers to the owner and the mask;
// both are declared before it and so are destroyed after it.
struct SurfaceFixture
{
    SurfaceFixture(int maskWidth = 700, int maskHeight = 250) : mask(whiteMask(maskWidth, maskHeight))
    {
        frame.setSize(1000, 700);
        window = std::make_unique<TestMainWindow>(frame);
        frame.addAndMakeVisible(surface);
        surface.setBounds(20, 60, 700, 250);
        surface.setMask(&mask);
    }
    // Detaches the surface while both it and the frame are still alive; the members are destroyed
    // only after this body has run.
    ~SurfaceFixture() { frame.removeChildComponent(&surface); }

    TemporaryHome home;
    TestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RecordingDrawingOwner owner;
    SxImageAlphaByte mask;
    SxDrawOnCanvasComponent surface { "surface", &owner };
};
} // namespace

TEST(SxDrawOnCanvasComponent, AClickIsOneStrokeOfOneDabShownInTheDisplay)
{
    SurfaceFixture f;
    TestPeerMouse mouse(*f.window);
    mouse.click(f.surface, { 100.0f, 100.0f });
    ASSERT_EQ(f.surface.getStrokes().size(), 1u);
    ASSERT_EQ(f.surface.getStrokes()[0].size(), 1u);
    EXPECT_FLOAT_EQ(f.surface.getStrokes()[0][0].x, 100.0f);
    EXPECT_FLOAT_EQ(f.surface.getStrokes()[0][0].weight, 1.0f);
    // With a mask of the surface's own size, surface and mask coordinates coincide. The centre
    // must be nearly black while pixels nine to the right and nine above stay untouched, which
    // bounds how far one dab reaches.
    EXPECT_LT(f.mask.getValue(100, 100), 30);
    EXPECT_EQ(f.mask.getValue(109, 100), 255);
    EXPECT_EQ(f.mask.getValue(100, 91), 255);
    const auto shown = f.surface.getDisplayImage().getPixelAt(100, 100);
    EXPECT_EQ(shown.getRed(), f.mask.getValue(100, 100));
    EXPECT_EQ(shown.getGreen(), shown.getRed());
    ASSERT_EQ(f.owner.reported.size(), 1u);
    EXPECT_EQ(f.owner.reporters[0], &f.surface);
    EXPECT_EQ(f.owner.reported[0].size(), 1u);
}

TEST(SxDrawOnCanvasComponent, DragsAddPointsASeventhOfTheStampApartFromTheLastStoredPoint)
{
    SurfaceFixture f;
    TestPeerMouse mouse(*f.window);
    mouse.moveTo(f.surface, { 100.0f, 100.0f });
    mouse.press(f.surface, { 100.0f, 100.0f });
    mouse.dragTo(f.surface, { 121.0f, 100.0f });
    // One jump of the mouse is filled with evenly spaced points. Nine fit into 21 pixels and a
    // tenth does not, so the spacing lies above 2.1 and is at most 2.33 pixels.
    EXPECT_EQ(f.surface.getStrokes().back().size(), 1u + 9u);
    mouse.release(f.surface, { 121.0f, 100.0f });

    mouse.press(f.surface, { 121.0f, 100.0f });
    mouse.dragTo(f.surface, { 122.0f, 100.0f });
    EXPECT_EQ(f.surface.getStrokes().back().size(), 1u);
    // The earlier move to 122 stored nothing, so distance still counts from 121. Those 5 pixels
    // hold two spacings, giving three points; counting from 122 would leave 4 pixels, room for
    // only one more.
    mouse.dragTo(f.surface, { 126.0f, 100.0f });
    EXPECT_EQ(f.surface.getStrokes().back().size(), 3u);
    mouse.release(f.surface, { 126.0f, 100.0f });

    f.surface.clearDrawing();
    EXPECT_TRUE(f.surface.getStrokes().empty());
    EXPECT_TRUE(allWhite(f.mask));

    SxDrawnStrokes replayed(1);
    replayed[0].push_back(SxPoint(10.0f, 10.0f));
    // Setting strokes only stores them. The mask stays white until redrawStrokes paints them.
    f.surface.setStrokes(replayed);
    EXPECT_EQ(f.surface.getStrokes().size(), 1u);
    EXPECT_TRUE(allWhite(f.mask));
}

TEST(SxDrawOnCanvasComponent, PointsMapOntoMasksOfAnySizeAndReplayWhereTheyWereDrawn)
{
    struct Case
    {
        int width, height;
        juce::Point<int> dab;
    };
    // The masks are 2, 1.5 and 0.5 times the surface's size, so the click at 100 belongs at 200,
    // 150 and 50. The checks allow one pixel either way for rounding.
    for (const auto& c : { Case { 1400, 500, { 200, 200 } }, Case { 1050, 375, { 150, 150 } }, Case { 350, 125, { 50, 50 } } })
    {
        SurfaceFixture f(c.width, c.height);
        TestPeerMouse mouse(*f.window);
        mouse.click(f.surface, { 100.0f, 100.0f });
        const auto darkest = darkestOf(f.mask);
        EXPECT_LE(std::abs(darkest.x - c.dab.x), 1) << c.width;
        EXPECT_LE(std::abs(darkest.y - c.dab.y), 1) << c.width;
        EXPECT_EQ(f.surface.getDisplayImage().getPixelAt(c.dab.x, c.dab.y).getRed(), f.mask.getValue(c.dab.x, c.dab.y));

        // A straight stroke replayed from its points lands where it was drawn.
        f.surface.clearDrawing();
        mouse.moveTo(f.surface, { 100.0f, 120.0f });
        mouse.press(f.surface, { 100.0f, 120.0f });
        mouse.dragTo(f.surface, { 300.0f, 120.0f });
        mouse.release(f.surface, { 300.0f, 120.0f });
        // Taken before the redraw, because redrawStrokes paints into f.mask itself and the
        // comparison needs the pixels the mouse left there.
        const SxImageAlphaByte drawn(f.mask);
        f.surface.redrawStrokes();
        int largestDifference = 0;
        for (int i = 0; i < c.width * c.height; ++i)
            largestDifference = std::max(largestDifference, std::abs((int) drawn.pixels[i] - (int) f.mask.pixels[i]));
        EXPECT_LE(largestDifference, 2) << c.width;
    }
}

TEST(SxDrawOnCanvasComponent, AOnePixelMaskTakesEveryDabInItsOnePixel)
{
    SurfaceFixture f(1, 1);
    TestPeerMouse mouse(*f.window);
    // Scaled down, this position is about 0.99 across and 0.96 down. Rounding to the nearest index
    // would give 1, past the only pixel, so the result has to stay at 0.
    mouse.click(f.surface, { 690.0f, 240.0f });
    ASSERT_EQ(f.surface.getStrokes().size(), 1u);
    EXPECT_LT(f.mask.getValue(0, 0), 255);
    EXPECT_EQ(f.surface.getDisplayImage().getWidth(), 1);
    EXPECT_EQ(f.surface.getDisplayImage().getPixelAt(0, 0).getRed(), f.mask.getValue(0, 0));

    mouse.moveTo(f.surface, { 10.0f, 10.0f });
    mouse.press(f.surface, { 10.0f, 10.0f });
    mouse.dragTo(f.surface, { 680.0f, 230.0f });
    mouse.release(f.surface, { 680.0f, 230.0f });
    // The click made the first report and the whole drag only one more: reports come per stroke,
    // not per point.
    EXPECT_EQ(f.owner.reported.size(), 2u);
    f.surface.redrawStrokes();
    EXPECT_EQ(f.mask.getValue(0, 0), 0);
    EXPECT_EQ(f.surface.getDisplayImage().getPixelAt(0, 0).getRed(), 0);
    f.surface.createComponentSnapshot(f.surface.getLocalBounds());
}

TEST(SxDrawOnCanvasComponent, StrokesOutsideTheDrawingAreaEraseOnlyWhereTheyCrossTheMask)
{
    SurfaceFixture f(1400, 500);
    SxDrawnStrokes outside(3);
    // A straight line from the first point to the second would cross the surface, entering at the
    // top near x = 11 and leaving at the bottom near x = 567. The mask must stay white all the
    // same, so a replay stamps the stored points and does not join them.
    for (const auto& point : { SxPoint(-100.0f, -50.0f), SxPoint(900.0f, 400.0f), SxPoint(1.0e6f, -1.0e6f) })
        outside[0].push_back(point);
    for (float x = 760.0f; x <= 900.0f; x += 5.0f)
        outside[1].push_back(SxPoint(x, 125.0f));
    outside[2].push_back(SxPoint(350.0f, -300.0f));
    f.surface.setStrokes(outside);
    f.surface.redrawStrokes();
    EXPECT_TRUE(allWhite(f.mask));

    // A stroke running off the right edge erases up to the edge.
    SxDrawnStrokes crossing(1);
    for (float x = 680.0f; x <= 760.0f; x += 5.0f)
        crossing[0].push_back(SxPoint(x, 125.0f));
    f.surface.setStrokes(crossing);
    f.surface.redrawStrokes();
    // At twice the scale, mask column 1399 is surface x 699.5 and row 250 is the stroke's y of
    // 125. The two white checks lie 30 surface pixels left of the stroke's start and 25 above it.
    EXPECT_LT(f.mask.getValue(1399, 250), 30);
    EXPECT_EQ(f.mask.getValue(1300, 250), 255);
    EXPECT_EQ(f.mask.getValue(1399, 200), 255);
}

TEST(SxDrawOnCanvasComponent, WithoutAMaskTheSurfaceIsRedAndIgnoresTheMouse)
{
    SurfaceFixture f;
    f.surface.setMask(nullptr);
    f.surface.refreshImage();
    const auto snapshot = f.surface.createComponentSnapshot(f.surface.getLocalBounds());
    EXPECT_EQ(snapshot.getPixelAt(10, 10), juce::Colour(255, 0, 0));
    TestPeerMouse mouse(*f.window);
    mouse.click(f.surface, { 100.0f, 100.0f });
    EXPECT_TRUE(f.surface.getStrokes().empty());
    EXPECT_TRUE(f.owner.reported.empty());

    // A brush below one pixel keeps a diameter of one; drawing still ends.
    f.surface.setMask(&f.mask);
    f.surface.setBrushSize(0.2f);
    EXPECT_EQ(f.surface.getBrushDiameter(), 1);
    mouse.moveTo(f.surface, { 10.0f, 10.0f });
    mouse.press(f.surface, { 10.0f, 10.0f });
    mouse.dragTo(f.surface, { 60.0f, 10.0f });
    mouse.release(f.surface, { 60.0f, 10.0f });
    // The drag covers 50 pixels. One point per pixel would give 51, and a seventh of a pixel about
    // 350, so the bound only rules out a much wider spacing.
    EXPECT_GT(f.surface.getStrokes().back().size(), 40u);
}

namespace
{
// Creates the dialog without opening it; each test calls showDialog itself. The dialog is declared
// last, so it is destroyed first, while the owner, mask and window it works with still exist.
struct DialogFixture
{
    DialogFixture() : mask(whiteMask(700, 250))
    {
        frame.setSize(1000, 700);
        window = std::make_unique<TestMainWindow>(frame);
        dialog = std::make_unique<SxDrawCanvasDialogComponent>("dialog", &owner);
    }
    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
    juce::Component* findInBox(const juce::String& name) const
    {
        auto* box = dialog->getBox();
        return box != nullptr ? find(*box, name) : nullptr;
    }
    // Searches depth first, testing a child before its descendants, and returns the first match or
    // null. Callers use the result without a check, so a renamed part crashes the test instead of
    // failing an expectation.
    static juce::Component* find(juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;
            if (auto* found = find(*child, name))
                return found;
        }
        return nullptr;
    }
    // Needs an open box, since the drawing surface is reached through the dialog. The click leaves
    // one stroke of one dab at (100, 100).
    void drawOneDab()
    {
        TestPeerMouse mouse(*window);
        mouse.click(*dialog->getDrawing(), { 100.0f, 100.0f });
    }

    TemporaryHome home;
    TestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RecordingDrawingOwner owner;
    SxImageAlphaByte mask;
    std::unique_ptr<SxDrawCanvasDialogComponent> dialog;
};
} // namespace

TEST(SxDrawCanvasDialogComponent, ShowsTheSurfaceInAModalBoxOverTheCanvasArea)
{
    DialogFixture f;
    f.dialog->showDialog({}, &f.mask, "Sign");
    auto* box = f.dialog->getBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "sxDrawCanvasDialogComponent");
    // Subtracting 400 and 198, half of the box's 800 by 396, centres it on the area left of the
    // effect controls and above the preset strip. The halves use integer division, as the expected
    // bounds must match exactly.
    const int left = f.frame.getEffectControlComponent()->getX() / 2 - 400;
    const int top = f.frame.getPresetStrip().getY() / 2 - 198;
    EXPECT_EQ(box->getBounds(), juce::Rectangle<int>(left, top, 800, 396));
    EXPECT_TRUE(box->isCurrentlyModal(false));
    EXPECT_FALSE(f.frame.areMainControlsEnabled());
    EXPECT_EQ(dynamic_cast<juce::Label*>(f.findInBox("editorLabel"))->getText(), "Sign");
    EXPECT_EQ(f.findInBox("signatureDrawnComponent")->getBounds(), juce::Rectangle<int>(50, 70, 700, 250));
    struct Place
    {
        const char* name;
        int x;
    };
    for (const auto& place : { Place { "SxDrawCanvasDialogComponentApplyButton", 550 },
                               Place { "SxDrawCanvasDialogComponentCancelButton", 458 },
                               Place { "SxDrawCanvasDialogComponentClearButton", 258 } })
        EXPECT_EQ(f.findInBox(place.name)->getBounds(), juce::Rectangle<int>(place.x, 330, 72, 26)) << place.name;
    EXPECT_EQ(dynamic_cast<juce::Button*>(f.findInBox("SxDrawCanvasDialogComponentApplyButton"))->getTooltip(),
              "Updates the text on-document.");

    f.drawOneDab();
    // Passes the button straight to the handler, without a mouse click. Clearing empties both
    // strokes and mask but, unlike apply and cancel, leaves the box open.
    f.dialog->controlChanged(f.findInBox("SxDrawCanvasDialogComponentClearButton"));
    EXPECT_TRUE(f.dialog->getDrawing()->getStrokes().empty());
    EXPECT_TRUE(allWhite(f.mask));
    EXPECT_NE(f.dialog->getBox(), nullptr);
}

TEST(SxDrawCanvasDialogComponent, ApplyReportsTheStrokesOnceAndTheBoxGoesOnALaterTurn)
{
    DialogFixture f;
    f.dialog->showDialog({}, &f.mask, "Sign");
    f.drawOneDab();
    // A SafePointer turns null when its component is deleted, so the test can watch the box after
    // the dialog has let go of it.
    juce::Component::SafePointer<juce::Component> box(f.dialog->getBox());
    TestPeerMouse mouse(*f.window);
    mouse.click(*f.findInBox("SxDrawCanvasDialogComponentApplyButton"), { 30.0f, 13.0f });
    ASSERT_EQ(f.owner.reported.size(), 1u);
    EXPECT_EQ(f.owner.reporters[0], f.dialog.get());
    EXPECT_EQ(f.owner.reported[0].size(), 1u);
    // Modality ends and the main controls return within the click itself. Only the deletion of the
    // box waits for the message loop, hence the wait below.
    EXPECT_EQ(DialogFixture::modalCount(), 0);
    EXPECT_TRUE(f.frame.areMainControlsEnabled());
    ASSERT_TRUE(testloop::runUntil([&] { return box == nullptr; }));
    EXPECT_LT(f.mask.getValue(100, 100), 30);

    // Set while no box is open, this size has to be remembered and given to the surface that the
    // next showDialog creates.
    f.dialog->setBrushSize(30.0f);
    f.dialog->showDialog(f.owner.reported[0], &f.mask, "Again");
    EXPECT_NE(f.dialog->getBox(), nullptr);
    EXPECT_EQ(f.dialog->getDrawing()->getBrushDiameter(), 30);
    EXPECT_EQ(f.dialog->getDrawing()->getStrokes().size(), 1u);
}

TEST(SxDrawCanvasDialogComponent, CancelAndAnOutsideClickReportNothingAndPutTheMaskBack)
{
    for (const bool outside : { false, true })
    {
        DialogFixture f;
        // A value other than 255 tells restoring from clearing: a cancel that merely whitened the
        // mask would fail the comparison. The pixel is in the top row, far from the dab at (100,
        // 100).
        f.mask.pixels[5] = 17; // the owner's drawing before the box opened
        const SxImageAlphaByte before(f.mask);
        f.dialog->showDialog({}, &f.mask, "Sign");
        f.drawOneDab();
        ASSERT_LT(f.mask.getValue(100, 100), 30);
        juce::Component::SafePointer<juce::Component> box(f.dialog->getBox());
        // JUCE makes this call on a modal component when the user clicks something it blocks, so
        // it stands for a click outside the box.
        if (outside)
            f.dialog->getBox()->inputAttemptWhenModal();
        else
            f.dialog->controlChanged(f.findInBox("SxDrawCanvasDialogComponentCancelButton"));
        EXPECT_TRUE(f.owner.reported.empty()) << outside;
        // Compared before the message loop runs, so the mask must be restored at once and not when
        // the box is deleted.
        EXPECT_TRUE(std::equal(before.pixels, before.pixels + 700 * 250, f.mask.pixels)) << outside;
        ASSERT_TRUE(testloop::runUntil([&] { return box == nullptr; })) << outside;
        EXPECT_EQ(DialogFixture::modalCount(), 0) << outside;
        EXPECT_FALSE(f.dialog->isShowing()) << outside;

        // The box's parts are gone: a size set now waits for the next box.
        f.dialog->setBrushSize(0.0f);
        f.dialog->showDialog({}, &f.mask, "Next");
        EXPECT_EQ(f.dialog->getDrawing()->getBrushDiameter(), 1);
    }
}

TEST(SxDrawCanvasDialogComponent, ADialogDeletedWithItsBoxOpenClosesTheBox)
{
    DialogFixture f;
    f.dialog->showDialog({}, &f.mask, "Sign");
    juce::Component::SafePointer<juce::Component> box(f.dialog->getBox());
    // Unlike apply and cancel, this has to delete the box immediately: the checks follow with no
    // turn of the message loop between.
    f.dialog.reset();
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(DialogFixture::modalCount(), 0);
    EXPECT_TRUE(f.frame.areMainControlsEnabled());
}
