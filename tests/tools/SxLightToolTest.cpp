// The light tool on a real canvas in a real window: the bulb mapping, presses,
// drags and releases on bulbs and buttons, duplicates, deletes and resets,
// and the call-out editor.
#include "tools/SxLightTool.h"

#include "imaging/relief/SxLight.h"
#include "imaging/relief/SxShading.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorChipSelectionSlider.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxLayoutController.h"
#include "ui/kit/SxSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// How far from the image's centre a light at elevation 0 has its bulb, counted in half widths of
// the image.
constexpr float lightK = SxLightTool::horizonReach;
// Elevation counts from 0 at the horizon to 1 overhead, so an angle in radians is divided by a
// quarter turn. A bulb placed at the horizon comes back as this small value, about 0.00285, and
// not as 0.
const float horizonElevation = std::acos(0.99999f) / (juce::MathConstants<float>::pi / 2.0f);

// Records every region render and lets nothing else happen.
class LightRenderFrame : public BrushTestFrame
{
public:
    void renderRegion(const SxRect& rect, bool quick) override
    {
        ++renders;
        BrushTestFrame::renderRegion(rect, quick);
    }
    // Set back to 0 once the canvas is set up, so a test that expects 0 shows that the tool itself
    // asked for no region render.
    int renders = 0;
};

// The owner of the lights: records every call.
class LightOwner : public SxLightToolCallback
{
public:
    void lightChanged(SxLight* light) override { changed.push_back(light); }
    // A null light is recorded like the others, so a test can tell a report of no selection from
    // no report.
    void lightSelected(SxLight* light) override { selected.push_back(light); }
    void clear()
    {
        changed.clear();
        selected.clear();
    }
    // Plain pointers, kept for comparison in the order of the calls. A light in these lists may
    // have been deleted since.
    std::vector<SxLight*> changed, selected;
};

// A 1000 x 1000 image at zoom 1 with the view at the image origin, so that
// the image's view rectangle is (0, 0, 999, 999), and the tool current.
struct LightCanvas
{
    // The document gets its image and view before the tool exists, and the tool becomes current
    // once its lights are in place. Making it current reports the selection to the owner, so the
    // posted messages are run and the records emptied at the end; a test then counts just what it
    // does itself.
    explicit LightCanvas(int lightCount = 1)
    {
        window = std::make_unique<TestMainWindow>(frame);
        image = makeRaster(1000, 1000, packColour(60, 60, 60, 255));
        frame.getDocument().setImage(image.get());
        frame.getDocument().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
        // A new shading brings a light of its own.
        shading.lights.clear();
        for (int i = 0; i < lightCount; ++i)
            shading.lights.add(new SxLight());
        tool = std::make_unique<SxLightTool>("lightTool", juce::Image(), juce::Image(), juce::Image(), &owner,
                                             &shading);
        frame.setCurrentTool(tool.get());
        pointers = std::make_unique<CanvasPointers>(*window);
        testloop::runPostedMessages();
        owner.clear();
        frame.renders = 0;
    }
    // The frame lets go of the tool before the tool is destroyed, and the pointers go before the
    // window they were built on. A test may already have taken the tool away; both steps can be
    // repeated.
    ~LightCanvas()
    {
        frame.setCurrentTool(nullptr);
        tool.reset();
        pointers.reset();
        window.reset();
    }

    GenericAppDocument& canvas() { return frame.getDocument(); }
    SxLight* light(int i) { return shading.lights[i]; }
    // Places a light's bulb at a view point.
    void placeAt(SxLight* l, float x, float y) { tool->setLightFromPoint(l, SxPoint(x, y)); }
    void press(juce::Point<float> p) { pointers->press(0, canvas(), p); }
    void drag(juce::Point<float> p) { pointers->drag(0, canvas(), p); }
    // The pause after the release keeps two clicks in a row apart in time, so they arrive as
    // separate clicks.
    void release(juce::Point<float> p)
    {
        pointers->release(0, canvas(), p);
        pointers->pause(700);
    }
    void click(juce::Point<float> p)
    {
        press(p);
        release(p);
    }
    // Asks the tool for the position and so follows its own mapping. The answer holds for the
    // light's present angles: fetch it again after the light has moved.
    juce::Point<float> bulb(SxLight* l)
    {
        const SxPoint p = tool->getLightHandlePosition(l);
        return { p.x, p.y };
    }
    // The buttons hang on the bulb, so their rectangles are worked out from its current position.
    juce::Point<float> buttonCentre(SxLight* l, int kind)
    {
        return tool->getButtonRect(tool->getLightHandlePosition(l), kind).getCentre();
    }

    // The first member, so it exists before the frame and the window are built and goes after
    // both.
    TemporaryHome home;
    LightRenderFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr image;
    // Declared before the tool, which keeps a pointer to it, and so destroyed after it.
    SxShading shading;
    LightOwner owner;
    std::unique_ptr<SxLightTool> tool;
    std::unique_ptr<CanvasPointers> pointers;
};

// Has to stand in the test body itself, since GTEST_SKIP returns from the function it is in. It
// comes before the canvas, so no window is made without a display.
#define SKIP_LIGHT_TEST_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"

// Collects every selected light in list order instead of stopping at the first, so a second light
// left selected by mistake shows up in the comparison.
std::vector<SxLight*> selectedLightsOf(SxShading& shading)
{
    std::vector<SxLight*> found;
    for (auto* l : shading.lights)
        if (l->selected)
            found.push_back(l);
    return found;
}

// Searches depth first, the root included, and gives the first component with that name. A null
// root gives null, so an absent editor can be searched without a check.
juce::Component* findLightControl(juce::Component* root, const juce::String& name)
{
    if (root == nullptr)
        return nullptr;
    if (root->getName() == name)
        return root;
    for (auto* child : root->getChildren())
        if (auto* found = findLightControl(child, name))
            return found;
    return nullptr;
}

// Keeps the order of the tool's own list and skips empty slots. The tests compare that order as
// well as the names.
juce::StringArray lightControlNames(const SxLightTool& tool)
{
    juce::StringArray names;
    for (auto& c : tool.getEditorControls())
        if (c != nullptr)
            names.add(c->getName());
    return names;
}
} // namespace

//==============================================================================
TEST(SxLightToolMapping, BulbsStandWhereTheirAnglesPointAndMapBack)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c;
    SxLight* l = c.light(0);

    struct Case
    {
        float azimuth, elevation, x, y;
    };
    // Overhead, at elevation 1, the bulb stands on the centre whatever the azimuth is. At
    // elevation 0 it stands lightK half widths out: to the right for azimuth 0 and downwards for
    // 0.25, so azimuth counts whole turns, clockwise on the screen.
    for (const Case& k : { Case { 0.3f, 1.0f, 499.5f, 499.5f }, Case { 0.0f, 0.0f, 500.0f * lightK + 499.5f, 499.5f },
                           Case { 0.25f, 0.0f, 499.5f, 500.0f * lightK + 499.5f } })
    {
        l->azimuth = k.azimuth;
        l->elevation = k.elevation;
        const SxPoint p = c.tool->getLightHandlePosition(l);
        EXPECT_NEAR(p.x, k.x, 1e-3f) << k.azimuth << ", " << k.elevation;
        EXPECT_NEAR(p.y, k.y, 1e-3f) << k.azimuth << ", " << k.elevation;
    }

    l->azimuth = 0.125f;
    l->elevation = 0.5f;
    // Position and angles must undo each other: the light is set from the very point its own
    // angles gave.
    c.tool->setLightFromPoint(l, c.tool->getLightHandlePosition(l));
    EXPECT_NEAR(l->azimuth, 0.125f, 1e-4f);
    EXPECT_NEAR(l->elevation, 0.5f, 1e-4f);

    // k half-widths out, on either axis.
    c.placeAt(l, 500.0f * lightK + 499.5f, 499.5f);
    EXPECT_NEAR(l->elevation, horizonElevation, 1e-5f);
    // Pins the number itself, so that a change of the constant at the top of the file does not go
    // unnoticed.
    EXPECT_NEAR(horizonElevation, 0.00285f, 1e-5f);
    c.placeAt(l, 499.5f, 499.5f - 500.0f * lightK);
    EXPECT_NEAR(l->elevation, horizonElevation, 1e-5f);
    // Straight above the centre is a quarter turn the other way, -0.25 rather than 0.75.
    EXPECT_NEAR(l->azimuth, -0.25f, 1e-5f);
}

TEST(SxLightToolMapping, TheCentreKeepsTheAzimuthAndAViewWithoutAnImageChangesNothing)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c;
    SxLight* l = c.light(0);
    l->azimuth = 0.2f;
    l->elevation = 0.3f;
    // On the centre there is no direction to take an azimuth from, so the one the light had stays,
    // and a drag across the middle does not throw it away.
    c.placeAt(l, 499.5f, 499.5f);
    EXPECT_EQ(l->elevation, 1.0f);
    EXPECT_EQ(l->azimuth, 0.2f);
    EXPECT_TRUE(std::isfinite(l->azimuth));

    // Images of one pixel have a half width of 0; no image leaves all zero.
    auto tiny = makeRaster(1, 1, packColour(1, 2, 3, 255));
    for (SxImageRgbaBytes* shown : { tiny.get(), (SxImageRgbaBytes*) nullptr })
    {
        c.canvas().setImage(shown);
        c.canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
        l->azimuth = 0.2f;
        l->elevation = 0.3f;
        // With no half width to divide by, the light must keep both angles. Otherwise they would
        // become infinite or not a number.
        c.placeAt(l, 700.0f, 100.0f);
        EXPECT_EQ(l->azimuth, 0.2f);
        EXPECT_EQ(l->elevation, 0.3f);
    }
    // The loop ends with no image shown. The fixture's own image goes back in before the canvas is
    // torn down.
    c.canvas().setImage(c.image.get());
}

TEST(SxLightToolMapping, SnappingBringsTheFirstLightIntoTheBulbsRange)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c;
    SxLight* l = c.light(0);
    // One whole turn more than 0.125. The direction is the same, and snapping brings the number
    // back into the range a bulb position gives.
    l->azimuth = 1.125f;
    l->elevation = 0.5f;
    c.tool->snapFirstLightToHandle();
    EXPECT_NEAR(l->azimuth, 0.125f, 1e-4f);
    EXPECT_NEAR(l->elevation, 0.5f, 1e-4f);
}

//==============================================================================
TEST(SxLightToolPointer, APressNearAnUnselectedBulbSelectsItAlone)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c(2);
    c.placeAt(c.light(0), 200.0f, 300.0f);
    c.placeAt(c.light(1), 600.0f, 300.0f);
    c.light(0)->selected = true;

    const auto target = c.bulb(c.light(1));
    // Pressed 24 px beside the bulb, which is still within reach. The other light is 400 px away
    // and must lose its selection.
    c.press(target + juce::Point<float>(24.0f, 0.0f));
    EXPECT_EQ(selectedLightsOf(c.shading), std::vector<SxLight*>({ c.light(1) }));
    EXPECT_EQ(c.owner.selected, std::vector<SxLight*>({ c.light(1) }));
    EXPECT_EQ(c.tool->getDragMode(), SxLightTool::dragBulb);
    // Released where it was pressed, so the drag that the press began has length 0 and sets
    // nothing.
    c.release(target + juce::Point<float>(24.0f, 0.0f));
    EXPECT_TRUE(c.owner.changed.empty()) << "a release where it was pressed changes nothing";
}

TEST(SxLightToolPointer, ADragRepaintsOnlyAndTheReleaseSetsTheLight)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c;
    SxLight* l = c.light(0);
    l->selected = true;
    c.placeAt(l, 300.0f, 300.0f);
    const float azimuth = l->azimuth, elevation = l->elevation;
    const auto start = c.bulb(l);
    // Grabbed 5 px off the bulb's centre, 3 across and 4 down, so the test can tell whether the
    // tool keeps the grab offset.
    const juce::Point<float> grab = start + juce::Point<float>(3.0f, 4.0f);

    c.press(grab);
    for (float step : { 10.0f, 40.0f, 90.0f })
        c.drag(grab + juce::Point<float>(step, 0.0f));
    // Compared exactly: during the drag the light's own values must not be touched, since the
    // release is what sets them.
    EXPECT_EQ(l->azimuth, azimuth);
    EXPECT_EQ(l->elevation, elevation);
    EXPECT_EQ(c.frame.renders, 0);
    EXPECT_TRUE(c.owner.changed.empty());

    c.release(grab + juce::Point<float>(90.0f, 0.0f));
    ASSERT_EQ(c.owner.changed, std::vector<SxLight*>({ l }));
    SxLight expected;
    // The bulb ends 90 px from where it started, not under the pointer, which is another (3, 4)
    // away. The expected angles come from a second light put there through the same mapping.
    c.tool->setLightFromPoint(&expected, SxPoint(start.x + 90.0f, start.y));
    EXPECT_FLOAT_EQ(l->azimuth, expected.azimuth);
    EXPECT_FLOAT_EQ(l->elevation, expected.elevation);
    EXPECT_EQ(c.frame.renders, 0) << "the owner renders, not the tool";
}

TEST(SxLightToolPointer, AReleaseUnderFivePixelsFromThePressChangesNothing)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        float step;
        size_t reports;
    };
    // The two cases stand on both sides of the limit: 4.9 px is still a click, while exactly 5.0
    // px already counts as a drag.
    for (const Case& k : { Case { 4.9f, 0 }, Case { 5.0f, 1 } })
    {
        LightCanvas c;
        SxLight* l = c.light(0);
        l->selected = true;
        c.placeAt(l, 300.0f, 300.0f);
        const float azimuth = l->azimuth;
        const auto start = c.bulb(l);
        c.press(start);
        c.drag(start + juce::Point<float>(0.0f, k.step));
        c.release(start + juce::Point<float>(0.0f, k.step));
        EXPECT_EQ(c.owner.changed.size(), k.reports) << k.step;
        // The step goes straight down from (300, 300), which is not along the line to the image's
        // centre, so a light that was really moved must have a different azimuth.
        EXPECT_EQ(l->azimuth != azimuth, k.reports == 1) << k.step;
    }
}

TEST(SxLightToolPointer, AClickOnEmptyCanvasHidesTheBulbsAndTheNextShowsThem)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c;
    c.placeAt(c.light(0), 300.0f, 300.0f);
    // Painted before the click as the picture to compare with.
    const auto shown = paintCanvas(c.canvas());

    c.click({ 700.0f, 500.0f });
    EXPECT_TRUE(c.tool->isHidden());
    const auto hidden = paintCanvas(c.canvas());
    const auto at = c.bulb(c.light(0)).toInt();
    EXPECT_NE(shown.getPixelAt(at.x, at.y), hidden.getPixelAt(at.x, at.y));
    // The image has one colour throughout, so the place of the hidden bulb must look like a point
    // far from it.
    EXPECT_EQ(hidden.getPixelAt(at.x, at.y), hidden.getPixelAt(700, 100)) << "only the image is painted";

    c.click({ 700.0f, 500.0f });
    EXPECT_FALSE(c.tool->isHidden());
    // Hiding and showing change the view, not the selection, so the owner hears nothing.
    EXPECT_TRUE(c.owner.selected.empty());

    // Activation shows them too and tells the owner the selection.
    c.light(0)->selected = true;
    c.click({ 700.0f, 500.0f });
    ASSERT_TRUE(c.tool->isHidden());
    // Taking the tool off and putting it back counts as a new activation, which must undo the
    // hiding.
    c.frame.setCurrentTool(nullptr);
    c.frame.setCurrentTool(c.tool.get());
    EXPECT_FALSE(c.tool->isHidden());
    EXPECT_EQ(c.owner.selected, std::vector<SxLight*>({ c.light(0) }));
}

TEST(SxLightToolPointer, WithoutAShadingOrLightsNothingIsDrawnOrPressed)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c;
    c.tool->setShading(nullptr);
    c.frame.setCurrentTool(nullptr);
    c.frame.setCurrentTool(c.tool.get());
    // Activation reports a selection even without a shading: one call, with null.
    EXPECT_EQ(c.owner.selected, std::vector<SxLight*>({ nullptr }));
    c.owner.clear();
    const auto withNone = paintCanvas(c.canvas());
    c.click({ 499.5f, 499.5f });
    // With no bulbs to hide, the click must not switch the hidden state, or lights added later
    // would start out invisible.
    EXPECT_FALSE(c.tool->isHidden());

    SxShading empty;
    empty.lights.clear();
    c.tool->setShading(&empty);
    c.click({ 499.5f, 499.5f });
    EXPECT_FALSE(c.tool->isHidden());
    const auto withEmpty = paintCanvas(c.canvas());
    EXPECT_EQ(withNone.getPixelAt(500, 500), withEmpty.getPixelAt(500, 500));
    // The middle, where a light straight overhead would have its bulb, looks like an ordinary
    // point of the image.
    EXPECT_EQ(withEmpty.getPixelAt(500, 500), withEmpty.getPixelAt(100, 100));
    EXPECT_TRUE(c.owner.changed.empty());
    EXPECT_TRUE(c.owner.selected.empty());

    // Both calls find no selected light and must leave the empty list as it is.
    c.tool->duplicateSelectedLight();
    c.tool->deleteSelectedLight();
    EXPECT_EQ(empty.lights.size(), 0);
}

//==============================================================================
TEST(SxLightToolButtons, DeleteNeedsASecondLightAndSelectsTheFirst)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    {
        LightCanvas c;
        c.light(0)->selected = true;
        c.placeAt(c.light(0), 300.0f, 300.0f);
        // The edit-button flag is set, so delete sits above the bulb.
        c.click(c.buttonCentre(c.light(0), SxLightTool::deleteButton));
        // The last light cannot be deleted, and a refused delete is not reported as a change.
        EXPECT_EQ(c.shading.lights.size(), 1);
        EXPECT_TRUE(c.owner.changed.empty());
    }
    {
        LightCanvas c(2);
        c.placeAt(c.light(0), 200.0f, 300.0f);
        c.placeAt(c.light(1), 600.0f, 300.0f);
        c.light(1)->selected = true;
        SxLight* first = c.light(0);
        // Press and release are given separately so that the drag mode can be read in between.
        c.press(c.buttonCentre(c.light(1), SxLightTool::deleteButton));
        EXPECT_EQ(c.tool->getDragMode(), SxLightTool::dragDeleteButton);
        c.release(c.buttonCentre(c.light(1), SxLightTool::deleteButton));
        ASSERT_EQ(c.shading.lights.size(), 1);
        EXPECT_EQ(c.light(0), first);
        EXPECT_TRUE(first->selected);
        // The owner is told of the light that remains and is now selected, not of the one that was
        // deleted and whose pointer is no longer valid.
        EXPECT_EQ(c.owner.changed, std::vector<SxLight*>({ first }));
        EXPECT_EQ(c.owner.selected, std::vector<SxLight*>({ first }));
    }
}

TEST(SxLightToolButtons, CloneMovesTheCopyByTheSeededOffsetsAndSelectsIt)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        float elevation;
    };
    // Both bulbs lie on the 800 x 600 canvas.
    for (const Case& k : { Case { 0.7f }, Case { 1.0f } })
    {
        LightCanvas c;
        // Two generators with the same seed give the same numbers. The tool draws from one and the
        // test repeats the draws on the other, azimuth first and elevation second; another order
        // in the tool would swap the shifts.
        juce::Random seeded(88), expected(88);
        c.tool->duplicateRandom = &seeded;
        SxLight* source = c.light(0);
        source->selected = true;
        source->azimuth = -0.1f;
        source->elevation = k.elevation;
        // A value unlike the default of 10, so the check below shows that the copy takes over more
        // than the angles.
        source->shadowHeight = 7.0f;
        c.click(c.buttonCentre(source, SxLightTool::cloneButton));

        ASSERT_EQ(c.shading.lights.size(), 2);
        SxLight* copy = c.light(1);
        // nextFloat gives 0 up to but not including 1, so a shift lies between -0.0025 and just
        // under 0.0475.
        const float azimuthShift = expected.nextFloat() * 0.05f - 0.0025f;
        const float elevationShift = expected.nextFloat() * 0.05f - 0.0025f;
        if (k.elevation == 1.0f)
        {
            // With a negative shift the copy would stay below 1 and the limit would not be tested,
            // so the test stops if the seed does not suit.
            ASSERT_GT(elevationShift, 0.0f) << "the seed must move the copy past overhead";
        }
        EXPECT_FLOAT_EQ(copy->azimuth, -0.1f + azimuthShift);
        // At 1.0 the positive shift would lift the copy past overhead and is cut off at 1. At 0.7
        // the largest shift gives less than 0.75, so the sum stands as it is.
        EXPECT_FLOAT_EQ(copy->elevation, juce::jmin(1.0f, k.elevation + elevationShift)) << k.elevation;
        EXPECT_LE(copy->elevation, 1.0f);
        EXPECT_EQ(copy->shadowHeight, 7.0f);
        EXPECT_EQ(selectedLightsOf(c.shading), std::vector<SxLight*>({ copy }));
        EXPECT_EQ(c.owner.changed, std::vector<SxLight*>({ copy }));
        EXPECT_EQ(c.owner.selected, std::vector<SxLight*>({ copy }));
    }
}

TEST(SxLightToolButtons, ResetLeavesOneSelectedDefaultLight)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c(3);
    c.light(2)->selected = true;
    // Changed from the default, so that a reset which just kept this light would be noticed.
    c.light(2)->azimuth = 0.4f;
    // Kit panels own their children, as the tool's panel would.
    SxComponent panel("lightToolPanel");
    c.frame.addAndMakeVisible(panel);
    panel.setBounds(850, 100, 100, 40);
    c.tool->createResetButton(&panel);
    auto* reset = c.tool->getResetButton();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->getName(), "resetLightButton");
    EXPECT_EQ(reset->getBounds(), juce::Rectangle<int>(0, 3, 38, 21));

    c.pointers->click(0, *reset, reset->getLocalBounds().toFloat().getCentre());
    // The click takes effect through the message loop, so the test runs the loop until the owner
    // has been told.
    ASSERT_TRUE(testloop::runUntil([&] { return ! c.owner.changed.empty(); }));

    ASSERT_EQ(c.shading.lights.size(), 1);
    // Fetched after the reset, since pointers taken before it may belong to lights that are gone.
    const SxLight* l = c.light(0);
    EXPECT_EQ(c.owner.changed, std::vector<SxLight*>({ c.light(0) }));
    EXPECT_TRUE(l->selected);
    EXPECT_EQ(l->lightType, 0);
    EXPECT_EQ(l->azimuth, -0.375f);
    EXPECT_EQ(l->elevation, 0.5f);
    // Colours are packed with alpha in the lowest byte: 0x7f is 127.
    EXPECT_EQ(l->lightColor, 0xffffff7fu) << "white at alpha 127";
    EXPECT_EQ(l->lightStrength, 0.5f);
    EXPECT_EQ(l->shadowColor, 0x000000ffu) << "opaque black";
    EXPECT_EQ(l->shadowStrength, 0.6f);
    EXPECT_EQ(l->shadowHeight, 10.0f);
    EXPECT_EQ(l->shadowRadius, 10.0f);
    EXPECT_EQ(l->featherDistance, 0.375f);
    EXPECT_EQ(l->lightElevationLowerModifier, 0.0f);
    EXPECT_EQ(l->lightElevationUpperModifier, 1.0f);
    // The direction is stored beside the angles it follows from. A reset that set the angles alone
    // would leave the two apart.
    EXPECT_EQ(l->direction, l->getDirection());
}

TEST(SxLightToolButtons, InSimpleModeNoButtonIsHit)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c(2);
    c.placeAt(c.light(0), 300.0f, 300.0f);
    c.placeAt(c.light(1), 700.0f, 300.0f);
    c.light(0)->selected = true;
    c.tool->simpleMode = true;
    for (int kind : { SxLightTool::deleteButton, SxLightTool::cloneButton, SxLightTool::editButton })
    {
        // Each of these clicks would show if it reached its button: delete and clone change the
        // number of lights, edit opens the box.
        c.click(c.buttonCentre(c.light(0), kind));
        EXPECT_EQ(c.shading.lights.size(), 2) << kind;
        EXPECT_EQ(c.tool->getCallOutBox(), nullptr) << kind;
    }
}

//==============================================================================
TEST(SxLightToolEditor, SizesAndControlsFollowTheSections)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        bool lightRow, shadow, softness;
        int height;
        juce::StringArray controls;
    };
    // Without the light row the editor is 30 px lower, without the softness row 40 px, and without
    // the shadow section 100 px. The third case also shows that the softness switch has no effect
    // of its own: with the shadow section off, its slider is missing too.
    const Case cases[] = {
        { true, true, true, 165,
          { "lightColorSlider", "shadowColorStrengthSlider", "shadowHeightSlider", "shadowRadiusSlider" } },
        { false, true, true, 135, { "shadowColorStrengthSlider", "shadowHeightSlider", "shadowRadiusSlider" } },
        { true, false, true, 65, { "lightColorSlider" } },
        { true, true, false, 125, { "lightColorSlider", "shadowColorStrengthSlider", "shadowHeightSlider" } },
    };
    for (const auto& k : cases)
    {
        LightCanvas c;
        SxLight* l = c.light(0);
        l->selected = true;
        c.placeAt(l, 300.0f, 300.0f);
        // The switches are set before the click, as they are read when the editor is built.
        c.tool->showLightStrengthSection = k.lightRow;
        c.tool->showShadowSection = k.shadow;
        c.tool->showShadowSoftnessSection = k.softness;
        c.click(c.buttonCentre(l, SxLightTool::editButton));

        auto* box = c.tool->getCallOutBox();
        ASSERT_NE(box, nullptr) << k.height;
        EXPECT_EQ(box->getName(), "LightEditCalloutBox");
        // The argument false asks whether the box is modal at all, not whether it is the foremost
        // modal component.
        EXPECT_TRUE(box->isCurrentlyModal(false));
        EXPECT_EQ(box->getBackgroundOpacity(), 0.75f);
        ASSERT_NE(c.tool->getEditorContent(), nullptr);
        EXPECT_EQ(c.tool->getEditorContent()->getWidth(), 250);
        EXPECT_EQ(c.tool->getEditorContent()->getHeight(), k.height);
        EXPECT_EQ(lightControlNames(*c.tool), k.controls) << k.height;
    }
}

TEST(SxLightToolEditor, SlidersHaveTheirRangesAndEachChangeReportsOnce)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c;
    SxLight* l = c.light(0);
    l->selected = true;
    c.tool->openEditor(l);
    auto* content = c.tool->getEditorContent();

    struct Case
    {
        const char* name;
        double maximum, interval, value;
        // Points into the light itself, so the check below sees whether the slider writes to the
        // light the editor was opened for.
        float* field;
    };
    const Case cases[] = {
        { "shadowHeightSlider", 15.0, 1.0, 12.0, &l->shadowHeight },
        { "shadowRadiusSlider", 25.0, 1.0, 3.0, &l->shadowRadius },
        { "lightColorSlider", 1.0, 0.01, 0.7, &l->lightStrength },
        { "shadowColorStrengthSlider", 1.0, 0.01, 0.2, &l->shadowStrength },
    };
    for (const auto& k : cases)
    {
        // The name belongs to the kit's row; the JUCE slider with the range sits inside it.
        auto* row = dynamic_cast<SxSlider*>(findLightControl(content, k.name));
        ASSERT_NE(row, nullptr) << k.name;
        auto* slider = row->getSlider();
        EXPECT_EQ(slider->getMinimum(), 0.0) << k.name;
        EXPECT_EQ(slider->getMaximum(), k.maximum) << k.name;
        EXPECT_DOUBLE_EQ(slider->getInterval(), k.interval) << k.name;
        c.owner.clear();
        // The synchronous notification runs the listeners before setValue returns, so no message
        // loop is needed. The new value has to differ from the present one, because a JUCE slider
        // sends no change for a value it already has.
        slider->setValue(k.value, juce::sendNotificationSync);
        EXPECT_EQ(c.owner.changed, std::vector<SxLight*>({ l })) << k.name;
        EXPECT_FLOAT_EQ(*k.field, (float) k.value) << k.name;
    }
}

TEST(SxLightToolEditor, OwnerContentPairsTheControlsUnlessTall)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    struct Case
    {
        int height;
        bool paired;
    };
    // The two heights are neighbours and pin the limit: content of 399 px still gets paired
    // controls, from 400 px on each control stands by itself.
    for (const Case& k : { Case { 399, true }, Case { 400, false } })
    {
        LightCanvas c;
        SxLight* l = c.light(0);
        l->selected = true;
        // The sections do not apply to the owner's content.
        c.tool->showShadowSection = false;
        SxLayoutComponent content(false, false);
        content.setSize(250, k.height);
        // From here the controls go into the owner's component and not into a call-out box of the
        // tool's.
        c.tool->setEditorContent(&content);
        EXPECT_TRUE(c.tool->hasExternalContent());
        c.tool->buildEditorControls(l);

        const auto names = lightControlNames(*c.tool);
        // All four controls appear although the shadow section is switched off.
        EXPECT_EQ(names, juce::StringArray({ "lightColorSlider", "shadowColorStrengthSlider", "shadowHeightSlider",
                                             "shadowRadiusSlider" }));
        for (auto& control : c.tool->getEditorControls())
        {
            // A paired control has the combined component as its direct parent, so the parent's
            // type tells the two layouts apart.
            const bool inPair = dynamic_cast<SxLayoutControllerCombinedComponent*>(control->getParentComponent())
                                != nullptr;
            EXPECT_EQ(inPair, k.paired) << control->getName() << " at " << k.height;
        }
        auto* chip = dynamic_cast<SxColorChipSelectionSlider*>(findLightControl(&content, "lightColorSlider"));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->getPicker()->getTooltip(),
                  k.paired ? "Change light color." : "Changes light temperature and colorcast.");
        c.frame.setCurrentTool(nullptr);
        // The tool is destroyed while the content still exists. It has to take its controls out of
        // the content, and the content itself must survive that.
        c.tool.reset();
        EXPECT_EQ(findLightControl(&content, "lightColorSlider"), nullptr) << "the tool's controls go with it";
        EXPECT_NE(content.getController(), nullptr) << "the owner's content stays";
    }
}

TEST(SxLightToolEditor, OwnerContentNeverKeepsControlsBoundToAFreedLight)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    enum class Step
    {
        deleteLight,
        resetLights,
        newShading,
        ownEditor
    };
    struct Case
    {
        const char* name;
        Step step;
        // Says what the owner's content must hold afterwards: new controls for the light now
        // selected, or none of the tool's controls at all.
        bool rebuiltForTheSelection;
    };
    for (const Case& k : { Case { "delete", Step::deleteLight, true }, Case { "reset", Step::resetLights, true },
                           Case { "another shading", Step::newShading, false },
                           Case { "the tool's own editor", Step::ownEditor, false } })
    {
        SCOPED_TRACE(k.name);
        // Declared before the canvas, so it outlives the tool that is given a pointer to it.
        SxShading otherShading;
        LightCanvas c(2);
        c.light(1)->selected = true;
        SxLayoutComponent content(false, false);
        content.setSize(250, 300);
        c.tool->setEditorContent(&content);
        // Binds the controls to the second light, the one that the delete and the reset then free.
        c.tool->buildEditorControls(c.light(1));
        ASSERT_NE(findLightControl(&content, "lightColorSlider"), nullptr);

        switch (k.step)
        {
            case Step::deleteLight: c.tool->deleteSelectedLight(); break;
            case Step::resetLights:
            {
                SxComponent panel("lightToolPanel");
                c.tool->createResetButton(&panel);
                // Called directly rather than through a click, so the reset is finished when the
                // call returns.
                c.tool->buttonClicked(c.tool->getResetButton());
                break;
            }
            case Step::newShading: c.tool->setShading(&otherShading); break;
            // The tool has one set of controls, so opening its own editor has to take them out of
            // the owner's content first.
            case Step::ownEditor: c.tool->openEditor(c.light(0)); break;
        }

        auto* chip = dynamic_cast<SxColorChipSelectionSlider*>(findLightControl(&content, "lightColorSlider"));
        if (! k.rebuiltForTheSelection)
        {
            EXPECT_EQ(chip, nullptr) << "no control of the tool's is left in the owner's content";
            EXPECT_EQ(findLightControl(&content, "shadowHeightSlider"), nullptr);
        }
        else
        {
            ASSERT_NE(chip, nullptr);
            SxLight* selected = c.tool->getSelectedLight();
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(lightControlNames(*c.tool).size(), 4);
            // A control still bound to the freed light would write into freed memory here, instead
            // of into the selected one.
            chip->getSlider()->setValue(0.9, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ(selected->lightStrength, 0.9f) << "the controls write into the light now selected";
        }
        // The tool goes before the local content does, since it still refers to that content.
        c.frame.setCurrentTool(nullptr);
        c.tool.reset();
    }
}

TEST(SxLightToolEditor, DismissalAndDestructionFreeTheEditor)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    {
        LightCanvas c;
        SxLight* l = c.light(0);
        l->selected = true;
        c.tool->openEditor(l);
        // A SafePointer turns null when its component is deleted, so it shows the freeing without
        // touching the freed component.
        juce::Component::SafePointer<juce::Component> content(c.tool->getEditorContent());
        auto* box = c.tool->getCallOutBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(c.frame.isPanelModal() || box->isCurrentlyModal(false));
        // Hiding the box is how it gets dismissed. The editor is freed within this call, with no
        // message loop run in between, so the plain box pointer must not be used after it.
        box->setVisible(false);
        EXPECT_EQ(c.tool->getCallOutBox(), nullptr);
        EXPECT_EQ(content.getComponent(), nullptr);
        EXPECT_TRUE(c.tool->getEditorControls().empty());
        EXPECT_EQ(l->lightStrength, 0.5f) << "dismissal changes no light";
    }
    {
        LightCanvas c;
        SxLight* l = c.light(0);
        l->selected = true;
        c.tool->openEditor(l);
        juce::Component::SafePointer<juce::Component> box(c.tool->getCallOutBox());
        juce::Component::SafePointer<juce::Component> content(c.tool->getEditorContent());
        c.frame.setCurrentTool(nullptr);
        // The editor is still open when the tool goes. The box, its content and the modal state
        // must all end with it, or the window would stay blocked.
        c.tool.reset();
        EXPECT_EQ(box.getComponent(), nullptr);
        EXPECT_EQ(content.getComponent(), nullptr);
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

TEST(SxLightToolEditor, HidingTheWindowClosesTheEditorAndEndsItsModalState)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c;
    c.light(0)->selected = true;
    c.tool->openEditor(c.light(0));
    juce::Component::SafePointer<juce::Component> box(c.tool->getCallOutBox());
    juce::Component::SafePointer<juce::Component> content(c.tool->getEditorContent());
    ASSERT_NE(box.getComponent(), nullptr);
    // Hiding the window dismisses the box from inside the visibility report
    // of the window, which goes on to its other listeners once the box is
    // freed (the sanitized pass sees any touch of the freed box).
    c.window->setVisible(false);
    EXPECT_EQ(c.tool->getCallOutBox(), nullptr);
    EXPECT_TRUE(c.tool->getEditorControls().empty());
    EXPECT_EQ(box.getComponent(), nullptr);
    EXPECT_EQ(content.getComponent(), nullptr);
    // A modal entry left behind would keep blocking input after the window is shown again.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    c.window->setVisible(true);
}

TEST(SxLightToolEditor, NearTheFramesBottomTheEditorOpensAbove)
{
    SKIP_LIGHT_TEST_WITHOUT_DISPLAY();
    LightCanvas c;
    SxLight* l = c.light(0);
    l->selected = true;
    struct Case
    {
        float viewY;
        bool above;
    };
    for (const Case& k : { Case { 300.0f, false }, Case { 590.0f, true } })
    {
        c.placeAt(l, 400.0f, k.viewY);
        // In the second case the box of the first is still open, so opening the editor again has
        // to put it in the new place.
        c.tool->openEditor(l);
        ASSERT_NE(c.tool->getCallOutBox(), nullptr);
        // The canvas lies 40 px down the frame; the anchor is 25 px below the bulb.
        const auto p = c.bulb(l);
        const int anchorY = (int) (p.y + 40.0f + 25.0f);
        // Checks the case against the frame's real height. A bulb at 300 gives an anchor at 365
        // and a lower end at 365 + 10 + 165 = 540; one at 590 gives 655 and 830. The 165 is the
        // height of the editor with its sections all shown.
        EXPECT_EQ(anchorY + 10 + 165 >= c.frame.getHeight(), k.above) << k.viewY;
        // Below the bulb the box points 10 px under the anchor, at y 375 in the first case. Above,
        // it points 60 px over it, at about 595, which clears the bulb.
        const int targetY = k.above ? anchorY - 60 : anchorY + 10;
        EXPECT_EQ(c.tool->getCallOutBox()->getTargetArea(), juce::Rectangle<int>((int) p.x, targetY, 5, 5))
            << k.viewY;
    }
}
